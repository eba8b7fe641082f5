// The detail view's avatar: the selected contact's photo with its presence decoration, the presence
// line under the name, and the Vistrel button that follows the contact's Vistrel text.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "client/services/objects.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"
#include "tests/support/photos.h"

namespace chtest {
namespace {

using client::ContactData;
using client::PresenceData;

// Returns the record's own contact, not a copy, so changes made through it are what the view sees.
// The list must not be empty, and the cast is unchecked.
std::shared_ptr<ContactData> contactOf(const std::shared_ptr<client::HistoryRecord>& record) {
    return std::static_pointer_cast<ContactData>(record->contacts->front());
}

// State 0 is available. Presence is always filled in, while `photo` false leaves the contact
// without a picture.
std::shared_ptr<client::HistoryRecord> personRecord(std::int32_t id, const std::string& uri, std::int32_t state = 0,
                                                    bool photo = true) {
    auto record = makeRecord({.id = id, .name = "Person " + std::to_string(id), .uri = uri});
    auto contact = contactOf(record);
    contact->presence = std::make_shared<PresenceData>();
    contact->presence->state = state;
    if (photo) contact->photo = makePhoto(0x3366CC);
    return record;
}

class DetailAvatarTest : public PanelFixture {
protected:
    DetailAvatarTest() { m_withDetailArea = true; }

    // The client runs the newer presence style from the start.
    void bootNewStyle() {
        // gtest has already run `SetUp` with the classic style when a test calls this, so that
        // client is shut down and a second one started with the hook in place. Call it before
        // adding records, since the first session ends here.
        TearDown();
        m_beforeBoot = [](Session& s) { s.services().system->setNewPresenceStyle(true); };
        PanelFixture::SetUp();
    }

    HWND detail(unsigned id) const { return lumGetDlgItem(detailParent(), id); }
    LumCroppedImage* avatar() const { return LumCroppedImage::fromWindow(detail(res::kIdDetailAvatar)); }
    // 0 covers both a missing avatar and one without a decoration, so the tables can use 0 for
    // "nothing drawn".
    UINT presenceDecoration() const {
        return avatar() && avatar()->presenceDecoration() ? avatar()->presenceDecoration()->id : 0;
    }
    UINT outOfOfficeDecoration() const {
        return avatar() && avatar()->outOfOfficeDecoration() ? avatar()->outOfOfficeDecoration()->id : 0;
    }
    // A missing control also reads as empty text, so an empty line alone does not prove that the
    // control exists.
    std::wstring presenceLine() const {
        auto info = client::lum::inspect(detail(res::kIdDetailPresence));
        return info ? info->text : std::wstring();
    }
    UINT presenceIcon() const {
        auto info = client::lum::inspect(detail(res::kIdDetailPresence));
        return info ? info->forePic : 0;
    }
    bool vistrelShown() const {
        auto info = client::lum::inspect(detail(res::kIdDetailVistrel));
        return info && info->ownVisible;
    }
    void select(HWND row) {
        client::lum::click(lumGetDlgItem(row, res::kIdRowButton));
        client().pump();
    }
    // The row of record `id`.
    HWND rowOf(std::int32_t id) const {
        const auto all = rows();
        // The newest record is on top: with three rows, id 1 is at index 2 and id 3 at index 0.
        // This holds while ids run from 1 without gaps in the order of adding; `at` throws for one
        // beyond the rows.
        return all.at(all.size() - static_cast<std::size_t>(id));
    }
    std::size_t photoRequests(const std::string& representation) {
        std::size_t n = 0;
        // Adds 1 for each match. The count covers all requests of the session, so tests compare
        // running totals.
        for (const auto& r : services().contacts->photoRequests()) n += r.representation == representation;
        return n;
    }
};

TEST_F(DetailAvatarTest, ShowsTheSelectedContactsPhotoLarge) {
    add({personRecord(1, "sip:ada@example.org")});
    select(rows().front());
    ASSERT_NE(avatar(), nullptr);
    ASSERT_TRUE(avatar()->hasImage());
    EXPECT_EQ(avatar()->photo()->bitmap->width, 100);
    // The size in the request sets the view's large photo apart from other sizes, and one
    // selection must ask for it once.
    EXPECT_EQ(photoRequests("100x100"), 1u);
}

TEST_F(DetailAvatarTest, PresenceLineInTheClassicStyle) {
    struct Case {
        const char* label;
        std::int32_t state;
        // Adjusts the presence beyond its state; null leaves it as `personRecord` made it.
        void (*details)(PresenceData&);
        const wchar_t* text;
        UINT icon;
    };
    // The text and the icon are chosen separately: a meeting changes the words but keeps the away
    // icon, and out of office has words without an icon.
    const Case kCases[] = {
        {"available", 0, nullptr, L"Available", res::kPicPresenceAvailable},
        {"away", 1, nullptr, L"Away", res::kPicPresenceAway},
        {"away in a meeting", 1, [](PresenceData& p) { p.inMeeting = true; }, L"In a meeting", res::kPicPresenceAway},
        {"busy", 2, nullptr, L"Busy", res::kPicPresenceBusy},
        {"offline", 3, nullptr, L"Offline", res::kPicPresenceOffline},
        {"be right back", 4, nullptr, L"Be right back", res::kPicPresenceAway},
        {"out of office", 5, nullptr, L"Out of office", 0},
        {"unknown", 6, nullptr, L"", 0},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // A new id gives each case its own URI, so the view sees another person and the new record
        // becomes the front row.
        ++id;
        auto record = personRecord(id, "sip:p" + std::to_string(id) + "@example.org", c.state);
        // Set before the record is added, so no change event is needed for the view to read it.
        if (c.details) c.details(*contactOf(record)->presence);
        add({record});
        select(rows().front());
        EXPECT_EQ(presenceLine(), c.text);
        EXPECT_EQ(presenceIcon(), c.icon);
        EXPECT_EQ(presenceDecoration(), 0u) << "the classic style draws no presence over the avatar";
    }
}

TEST_F(DetailAvatarTest, OutOfOfficeIsDrawnOverTheAvatarInEitherStyle) {
    for (bool newStyle : {false, true}) {
        SCOPED_TRACE(newStyle ? "new style" : "classic style");
        // The restart also drops the row of the classic round, which is why id 1 can be used
        // again.
        if (newStyle) bootNewStyle();
        auto record = personRecord(1, "sip:ada@example.org", 0);
        // The state stays available: the text alone must bring up the decoration.
        contactOf(record)->presence->outOfOfficeText = "Back on Monday";
        add({record});
        select(rows().front());
        EXPECT_EQ(outOfOfficeDecoration(), static_cast<UINT>(res::kPicPresenceOutOfOffice100));
    }
}

TEST_F(DetailAvatarTest, TheNewerStyleDrawsThePresenceOverTheAvatar) {
    bootNewStyle();
    struct Case {
        const char* label;
        std::int32_t state;
        bool photo;
        void (*details)(PresenceData&);
        UINT picture;
    };
    // State 1 draws nothing by itself and gets a picture from what the person is doing. State 2 is
    // do not disturb unless the person is presenting, and available picks its picture by whether
    // there is a photo.
    const Case kCases[] = {
        {"available with photo", 0, true, nullptr, res::kPicSelfAvatarOutline100},
        {"available without photo", 0, false, nullptr, res::kPicSelfAvatar100},
        {"away", 1, true, nullptr, 0},
        {"in a meeting", 1, true, [](PresenceData& p) { p.inMeeting = true; }, res::kPicPresenceInAMeeting100},
        {"in a calendar event", 1, true, [](PresenceData& p) { p.inCalendarEvent = true; },
         res::kPicPresenceInAMeeting100},
        {"on a call", 1, true, [](PresenceData& p) { p.onCall = true; }, res::kPicPresenceOnACall100},
        {"presenting", 2, true, [](PresenceData& p) { p.presenting = true; }, res::kPicPresencePresenting100},
        {"do not disturb", 2, true, nullptr, res::kPicPresenceDoNotDisturb100},
        {"offline", 3, true, nullptr, 0},
        {"be right back", 4, true, nullptr, 0},
        {"out of office", 5, true, nullptr, res::kPicPresenceOutOfOffice100},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ++id;
        auto record = personRecord(id, "sip:p" + std::to_string(id) + "@example.org", c.state, c.photo);
        if (c.details) c.details(*contactOf(record)->presence);
        add({record});
        select(rows().front());
        EXPECT_EQ(presenceDecoration(), c.picture);
        EXPECT_EQ(presenceIcon(), 0u) << "the newer style has no icon on the presence line";
    }
}

TEST_F(DetailAvatarTest, APresenceChangeRewritesTheLineAndTheDecoration) {
    bootNewStyle();
    auto record = personRecord(1, "sip:ada@example.org", 0);
    add({record});
    select(rows().front());
    EXPECT_EQ(presenceLine(), L"Available");
    auto presence = contactOf(record)->presence;
    presence->state = 2;
    // Changing the data is silent; this event is what makes the view read it again.
    presence->changed->raise();
    client().pump();
    EXPECT_EQ(presenceLine(), L"Busy");
    // One state, two wordings: the line says busy while the picture is the one for do not disturb.
    EXPECT_EQ(presenceDecoration(), static_cast<UINT>(res::kPicPresenceDoNotDisturb100));
}

TEST_F(DetailAvatarTest, TheAvatarIsReboundOnlyForAnotherPerson) {
    auto first = personRecord(1, "sip:ada@example.org");
    auto again = personRecord(2, "sip:ada@example.org");  // another object of the same person
    auto other = personRecord(3, "sip:ben@example.org");
    add({first, again, other});
    // The first selection binds the avatar and makes the first large request.
    select(rowOf(1));
    EXPECT_EQ(photoRequests("100x100"), 1u);
    select(rowOf(2));
    EXPECT_EQ(photoRequests("100x100"), 1u) << "the same URI: the binding stays";
    select(rowOf(3));
    EXPECT_EQ(photoRequests("100x100"), 2u);
    select(rowOf(1));
    // Going back asks once more: the view compares with the person shown last and keeps no earlier
    // ones.
    EXPECT_EQ(photoRequests("100x100"), 3u);
}

TEST_F(DetailAvatarTest, TwoCallersWithoutUriAreTwoPeople) {
    // Equal URIs normally mean the same person, but two empty ones must not, or the second
    // selection would keep the first binding.
    auto withPhoto = personRecord(1, "");
    auto withoutPhoto = personRecord(2, "", 0, false);
    add({withPhoto, withoutPhoto});
    select(rowOf(1));
    EXPECT_TRUE(avatar()->hasImage());
    select(rowOf(2));
    EXPECT_FALSE(avatar()->hasImage()) << "the second caller's avatar, not the first one's photo";
}

TEST_F(DetailAvatarTest, ARecordWithoutContactLetsGoOfTheShownContact) {
    auto person = personRecord(1, "sip:ada@example.org");
    auto nobody = makeRecord({.id = 2, .name = ""});
    nobody->contacts->clear();
    // The list keeps one entry and that entry is null, so the view has to check the contact itself
    // and not just the length of the list.
    nobody->contacts->push_back(nullptr);
    add({person, nobody});
    select(rowOf(1));
    ASSERT_TRUE(avatar()->hasImage());
    // Counted while the first person is selected, so that the final check can show exactly one
    // follower fewer.
    const auto followers = contactOf(person)->photoChanged->connectedCount();  // the row and the view
    select(rowOf(2));
    EXPECT_FALSE(avatar()->hasImage());
    // The placeholder must take the photo's place, so that the avatar is not left blank.
    ASSERT_TRUE(avatar()->defaultAvatarImage());
    EXPECT_EQ(avatar()->defaultAvatarImage()->id, static_cast<UINT>(res::kPicAvatar100));
    EXPECT_EQ(presenceLine(), L"");

    // The first person's changes no longer reach the view.
    auto contact = contactOf(person);
    // Uses a state with a visible text, "Busy", so a subscription left behind would show up in the
    // empty line.
    contact->presence->state = 2;
    contact->presence->changed->raise();
    contact->photoChanged->raise();
    client().pump();
    EXPECT_FALSE(avatar()->hasImage());
    EXPECT_EQ(presenceLine(), L"");
    EXPECT_EQ(contact->photoChanged->connectedCount(), followers - 1) << "only the row follows it now";
}

TEST_F(DetailAvatarTest, TheVistrelButtonFollowsTheContactsVistrelText) {
    bootNewStyle();
    auto ada = personRecord(1, "sip:ada@example.org");
    contactOf(ada)->vistrelText = "Ada's profile";
    auto ben = personRecord(2, "sip:ben@example.org");
    add({ada, ben});
    // Records alone do not show the button; it waits for a selection.
    EXPECT_FALSE(vistrelShown());

    select(rowOf(1));
    EXPECT_TRUE(vistrelShown());
    // Selecting asks the contact for its text once.
    EXPECT_EQ(contactOf(ada)->vistrelRequests, 1);

    // Emptied and then filled again while the same row stays selected, so the event alone must
    // hide and show the button.
    contactOf(ada)->vistrelText.clear();
    contactOf(ada)->vistrelChanged->raise();
    client().pump();
    EXPECT_FALSE(vistrelShown());
    contactOf(ada)->vistrelText = "Ada again";
    contactOf(ada)->vistrelChanged->raise();
    client().pump();
    EXPECT_TRUE(vistrelShown());

    select(rowOf(2));
    EXPECT_FALSE(vistrelShown()) << "Ben has no Vistrel text";
    // Reaches zero, unlike the photo event, because the rows do not follow this one.
    EXPECT_EQ(contactOf(ada)->vistrelChanged->connectedCount(), 0u) << "Ada's subscription was cancelled";
    // Ada's text is set at this point, so a leftover subscription would make the button appear for
    // Ben.
    contactOf(ada)->vistrelChanged->raise();
    client().pump();
    EXPECT_FALSE(vistrelShown());
}

TEST_F(DetailAvatarTest, TheClassicStyleLeavesTheVistrelButtonHidden) {
    auto ada = personRecord(1, "sip:ada@example.org");
    contactOf(ada)->vistrelText = "Ada's profile";
    add({ada});
    select(rows().front());
    EXPECT_FALSE(vistrelShown());
    // The text is neither requested nor followed in this style, so a contact that has one makes no
    // difference.
    EXPECT_EQ(contactOf(ada)->vistrelRequests, 0);
    EXPECT_EQ(contactOf(ada)->vistrelChanged->connectedCount(), 0u);
}

TEST_F(DetailAvatarTest, NothingStaysSubscribedOnceTheViewIsGone) {
    bootNewStyle();
    auto ada = personRecord(1, "sip:ada@example.org");
    contactOf(ada)->vistrelText = "Ada's profile";
    add({ada});
    select(rows().front());
    // Holds the contact beyond the end of the client, so its events can still be inspected and
    // raised.
    auto contact = contactOf(ada);
    // Proves that there were subscriptions to lose; zeros after the stop would otherwise say
    // nothing.
    EXPECT_GT(contact->vistrelChanged->connectedCount(), 0u);
    EXPECT_GT(contact->photoChanged->connectedCount(), 0u);
    client().stop();
    EXPECT_EQ(contact->vistrelChanged->connectedCount(), 0u);
    EXPECT_EQ(contact->photoChanged->connectedCount(), 0u);
    EXPECT_EQ(contact->presence->changed->connectedCount(), 0u);
    // With the view gone, a handler left connected would be called on a dead object, so raising
    // all three must pass quietly.
    contact->vistrelChanged->raise();
    contact->photoChanged->raise();
    contact->presence->changed->raise();
    // Runs whatever the events may have queued, so late work would surface within this test.
    client().pump();
}

}  // namespace
}  // namespace chtest
