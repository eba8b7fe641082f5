// Rows on screen show their contact's photo, cut round, with the presence and out-of-office
// decorations the panel's pictures give; rows that never came into view cost nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "client/lum/toolkit.h"
#include "client/services/contactdirectory.h"
#include "client/services/objects.h"
#include "client/utils/imagebindings.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"
#include "tests/support/photos.h"

namespace chtest {
namespace {

using client::ContactData;
using client::PresenceData;

// Puts records into a real panel and reads the pictures that the on-screen rows ended up with: the
// photo, the presence decoration and the out-of-office decoration. A row is loaded when it first
// comes into view, which makes its image, its binding and its photo request, and it keeps them
// when it scrolls away. Contact and presence changes are made on the shared objects and reach the
// row through an event and a pump of the client. The row height below is used to turn scroll
// positions into numbers of rows.
constexpr float kRowHeight = 56;

// Takes the first contact without any check, so the record must have one and it must really be a
// ContactData.
std::shared_ptr<ContactData> contactOf(const std::shared_ptr<client::HistoryRecord>& record) {
    return std::static_pointer_cast<ContactData>(record->contacts->front());
}

// A record whose contact has a URI, a presence and (unless told otherwise) a photo.
std::shared_ptr<client::HistoryRecord> personRecord(std::int32_t id, std::int32_t state = 0,
                                                    std::uint32_t photoColor = 0x3366CC) {
    auto record = makeRecord({.id = id, .name = "Person " + std::to_string(id),
                              .uri = "sip:person" + std::to_string(id) + "@example.org"});
    auto contact = contactOf(record);
    contact->presence = std::make_shared<PresenceData>();
    contact->presence->state = state;
    // A colour of 0 stands for no photo, so a black photo cannot be asked for through this helper.
    if (photoColor) contact->photo = makePhoto(photoColor);
    return record;
}

class AvatarOnScreenTest : public PanelFixture {
protected:
    // The client has the photos setting, so the plug-in follows it.
    AvatarOnScreenTest() { m_beforeBoot = [](Session& s) { s.services().config->set("ShowContactPhotos", "FullView"); }; }

    // Gives null for a row that was never loaded. The tests use this to tell loaded rows from the
    // others.
    static LumCroppedImage* imageOf(HWND row) {
        return LumCroppedImage::fromWindow(lumGetDlgItem(row, res::kIdRowAvatar));
    }
    // A result of 0 can mean no image as well as no decoration, so a test that expects 0 proves
    // more if it also checks that the image exists.
    static UINT presenceOf(HWND row) {
        LumCroppedImage* image = imageOf(row);
        return image && image->presenceDecoration() ? image->presenceDecoration()->id : 0;
    }
    static UINT outOfOfficeOf(HWND row) {
        LumCroppedImage* image = imageOf(row);
        return image && image->outOfOfficeDecoration() ? image->outOfOfficeDecoration()->id : 0;
    }
    // Width in pixels of the prepared photo, or 0 as soon as one link of the chain is absent.
    static int photoPixels(HWND row) {
        LumCroppedImage* image = imageOf(row);
        return image && image->photo() && image->photo()->bitmap ? image->photo()->bitmap->width : 0;
    }
    std::size_t rowsWithImage() const {
        std::size_t n = 0;
        // The comparison counts as 0 or 1, so the sum is the number of loaded rows.
        for (HWND row : rows()) n += imageOf(row) != nullptr;
        return n;
    }
    void scrollTo(float position) {
        client::lum::scrollTo(control(res::kIdScrollBox), position);
        // The pump lets the rows that came into view load before the test looks at them.
        client().pump();
    }
    // Rows whose top lies inside the list's visible height.
    std::size_t rowsOnScreen() const {
        auto box = client::lum::inspect(control(res::kIdScrollBox));
        // Rounds up because a partly visible row counts as on screen: a page height of 400 is 7.14
        // rows and gives 8. Without a scroll box the result is 0, which the caller has to rule
        // out.
        return box ? static_cast<std::size_t>(std::ceil(box->scroll.page / kRowHeight)) : 0;
    }
    std::vector<client::ContactServiceImpl::PhotoRequest> photoRequests() { return services().contacts->photoRequests(); }
};

TEST_F(AvatarOnScreenTest, OnlyRowsThatWereOnScreenHaveAnImageAndABinding) {
    const long before = client::utils::liveImageBindings();
    std::vector<std::shared_ptr<client::HistoryRecord>> records;
    // Ids run downwards because the highest id is shown at the top, so the records are added in
    // the order in which they appear.
    for (int i = 10'000; i >= 1; --i) records.push_back(makeRecord({.id = i, .name = "C" + std::to_string(i)}));
    add(records);
    const std::size_t page = rowsOnScreen();
    // Rules out a scroll box that was not found or is nearly empty, since the row indexes below
    // are worked out from the page.
    ASSERT_GT(page, 3u);
    ASSERT_EQ(rows().size(), 10'000u);
    EXPECT_EQ(rowsWithImage(), page);
    EXPECT_EQ(client::utils::liveImageBindings() - before, static_cast<long>(page));
    // Looks one row beyond the first hidden one, which keeps the check away from the edge of the
    // page.
    EXPECT_EQ(imageOf(rows()[page + 1]), nullptr);
    EXPECT_EQ(imageOf(rows().back()), nullptr);

    // One page down: the rows that came into view are loaded, the ones above keep theirs.
    scrollTo(static_cast<float>(page) * kRowHeight);
    EXPECT_NE(imageOf(rows()[page + 1]), nullptr);
    EXPECT_NE(imageOf(rows()[0]), nullptr);
    EXPECT_EQ(imageOf(rows()[3 * page]), nullptr);
    // Loaded rows stay loaded, so the total is the first page plus the rows that have come into
    // view since. With a page of 8 that is more than 8 and at most 17; the extra one allows for a
    // row cut by the edge.
    const long afterScroll = client::utils::liveImageBindings() - before;
    EXPECT_GT(afterScroll, static_cast<long>(page));
    EXPECT_LE(afterScroll, static_cast<long>(2 * page + 1));
    // Ties the two counts together: one binding for each row with an image.
    EXPECT_EQ(rowsWithImage(), static_cast<std::size_t>(afterScroll));
}

TEST_F(AvatarOnScreenTest, ARowIsLoadedOnceWhateverBringsItBack) {
    std::vector<std::shared_ptr<client::HistoryRecord>> records;
    for (int i = 40; i >= 1; --i) records.push_back(personRecord(i));
    add(records);
    HWND top = rows().front();
    LumCroppedImage* first = imageOf(top);
    ASSERT_NE(first, nullptr);
    // These first counts serve only to prove, at the end, that scrolling loaded something. Without
    // that, the equal counts after the return would say nothing.
    const auto requests = photoRequests().size();
    const long bindings = client::utils::liveImageBindings();

    scrollTo(20 * kRowHeight);
    // The counts to hold on to are taken after the scroll, because the rows reached by it are
    // loaded for the first time. Going back and selecting the tab again must add nothing to them.
    const auto requestsAfterScroll = photoRequests().size();
    const long bindingsAfterScroll = client::utils::liveImageBindings();
    scrollTo(0);  // back into view
    client().tabDeselected();
    client().tabSelected();  // every visible row counts as entered again
    client().pump();
    // Compares addresses: an equal-looking image made anew would still be a second load.
    EXPECT_EQ(imageOf(top), first) << "the same image, not a second one";
    EXPECT_EQ(photoRequests().size(), requestsAfterScroll);
    EXPECT_EQ(client::utils::liveImageBindings(), bindingsAfterScroll);
    EXPECT_GT(requestsAfterScroll, requests) << "the rows that came into view were loaded";
    EXPECT_GT(bindingsAfterScroll, bindings);
}

TEST_F(AvatarOnScreenTest, ShowsThePhotoCutRoundAtTheRowsSize) {
    add({personRecord(1)});
    HWND row = rows().front();
    LumCroppedImage* image = imageOf(row);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->hasImage());
    const auto& bitmap = *image->photo()->bitmap;
    EXPECT_EQ(bitmap.width, 32);
    // The top byte of a pixel is its alpha, so 0 here means that the corner is fully transparent.
    EXPECT_EQ(bitmap.pixels.front() >> 24, 0u) << "a corner lies outside the circle";
    // Index 16 * 32 + 16 = 528 is column 16 of row 16, the middle of the 32 by 32 picture. The
    // expected value is the helper's default colour 0x3366CC with full alpha in front.
    EXPECT_EQ(bitmap.pixels[16 * 32 + 16], 0xFF3366CCu) << "the middle is the photo";
    // back() on an empty vector is undefined, so the test stops here if nothing was requested.
    ASSERT_FALSE(photoRequests().empty());
    EXPECT_EQ(photoRequests().back().uri, "sip:person1@example.org");
    EXPECT_EQ(photoRequests().back().representation, "32x32");
}

TEST_F(AvatarOnScreenTest, PhotosThatDoNotDecodeLeaveTheDefaultAvatar) {
    struct Case {
        const char* label;
        std::shared_ptr<const std::vector<unsigned char>> photo;
        bool shown;
    };
    // Source for the cut-off case, which takes its first 40 bytes. The encoded photo must be at
    // least that long, or the range would run past its end.
    const auto png = makePhoto(0x102030);
    const Case kCases[] = {
        {"png", makePhoto(0x102030, 80, 40, PhotoFormat::Png), true},
        {"jpeg", makePhoto(0x802020, 40, 90, PhotoFormat::Jpeg), true},
        {"not an image", std::make_shared<const std::vector<unsigned char>>(100, 'x'), false},
        {"a cut-off png", std::make_shared<const std::vector<unsigned char>>(png->begin(), png->begin() + 40), false},
        {"empty", std::make_shared<const std::vector<unsigned char>>(), false},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        auto record = personRecord(++id);
        contactOf(record)->photo = c.photo;
        add({record});
        LumCroppedImage* image = imageOf(rows().front());
        // The image object must exist even when the photo cannot be decoded; only its photo is
        // absent.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->hasImage(), c.shown);
        // Checked in the rows with a good photo too: the default avatar is set in either case and
        // does not depend on whether decoding failed.
        ASSERT_TRUE(image->defaultAvatarImage());
        EXPECT_EQ(image->defaultAvatarImage()->id, static_cast<UINT>(res::kPicAvatarSpace32));
    }
}

TEST_F(AvatarOnScreenTest, APhotoChangeRedrawsTheAvatar) {
    // The colour 0 leaves the contact without a photo, so the row starts on its default avatar and
    // the change below is the first photo it gets.
    auto record = personRecord(1, 0, 0);
    add({record});
    HWND row = rows().front();
    EXPECT_FALSE(imageOf(row)->hasImage());
    auto contact = contactOf(record);
    contact->photo = makePhoto(0x00FF00);
    contact->photoChanged->raise();
    client().pump();
    ASSERT_TRUE(imageOf(row)->hasImage());
    // The new colour 0x00FF00 with full alpha at the centre pixel shows that this very photo was
    // drawn.
    EXPECT_EQ(imageOf(row)->photo()->bitmap->pixels[16 * 32 + 16], 0xFF00FF00u);
}

TEST_F(AvatarOnScreenTest, PresencePictureFollowsThePresenceState) {
    struct Case {
        const char* label;
        std::int32_t state;  // -1: no presence object
        UINT picture;
    };
    // Away and be right back share one picture. An unknown state and a contact without a presence
    // object both give 0, no decoration.
    const Case kCases[] = {
        {"available", 0, res::kPicPresenceAvailable}, {"away", 1, res::kPicPresenceAway},
        {"busy", 2, res::kPicPresenceBusy},           {"offline", 3, res::kPicPresenceOffline},
        {"be right back", 4, res::kPicPresenceAway},  {"out of office", 5, res::kPicSprellOutOfOffice},
        {"unknown", 6, 0},                            {"no presence object", -1, 0},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        auto record = personRecord(++id, c.state);
        // The helper always creates a presence, so it is removed again here, before the row is
        // made, to leave the contact with a null pointer.
        if (c.state < 0) contactOf(record)->presence.reset();
        add({record});
        EXPECT_EQ(presenceOf(rows().front()), c.picture);
    }
}

TEST_F(AvatarOnScreenTest, AContactWithoutUriShowsItsPhotoButNoPresence) {
    auto record = personRecord(1, 0);
    // Without a URI the row still has the contact's own photo to draw, but the presence picture is
    // left out even though the presence object says available.
    contactOf(record)->uri.clear();
    add({record});
    EXPECT_TRUE(imageOf(rows().front())->hasImage());
    EXPECT_EQ(presenceOf(rows().front()), 0u);
}

TEST_F(AvatarOnScreenTest, APresenceChangeRedrawsTheDecorations) {
    auto record = personRecord(1, 0);
    add({record});
    HWND row = rows().front();
    EXPECT_EQ(presenceOf(row), static_cast<UINT>(res::kPicPresenceAvailable));
    EXPECT_EQ(outOfOfficeOf(row), 0u);
    auto presence = contactOf(record)->presence;
    // Both fields change before the single event, so one notification has to redraw both
    // decorations. The state is busy, so the out-of-office picture comes from the text and not
    // from the state.
    presence->state = 2;
    presence->outOfOfficeText = "Back on Monday";
    presence->changed->raise();
    client().pump();
    EXPECT_EQ(presenceOf(row), static_cast<UINT>(res::kPicPresenceBusy));
    EXPECT_EQ(outOfOfficeOf(row), static_cast<UINT>(res::kPicSprellOutOfOffice));
}

TEST_F(AvatarOnScreenTest, OutOfOfficeIsDrawnForAnyStateAndContactWithoutUri) {
    // State 6 and a contact without a URI give no presence picture in the tests above. The text
    // alone must be enough for the out-of-office picture.
    const struct {
        const char* label;
        std::int32_t state;
        bool uri;
    } kCases[] = {{"unknown state", 6, true}, {"available", 0, true}, {"no uri", 2, false}};
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        auto record = personRecord(++id, c.state);
        if (!c.uri) contactOf(record)->uri.clear();
        contactOf(record)->presence->outOfOfficeText = "On leave";
        add({record});
        EXPECT_EQ(outOfOfficeOf(rows().front()), static_cast<UINT>(res::kPicSprellOutOfOffice));
    }
}

TEST_F(AvatarOnScreenTest, ADpiChangeBeforeTheLoadChangesNothingAfterItFetchesTheNewSize) {
    std::vector<std::shared_ptr<client::HistoryRecord>> records;
    for (int i = 30; i >= 1; --i) records.push_back(personRecord(i));
    add(records);
    HWND loaded = rows().front();
    HWND notLoaded = rows().back();
    // Makes sure that the last of the 30 rows lies outside the first page, as the test needs one
    // loaded and one unloaded row.
    ASSERT_EQ(imageOf(notLoaded), nullptr);
    const long bindings = client::utils::liveImageBindings();

    client::lum::setDpi(tabParent(), 144);
    client().pump();
    EXPECT_EQ(imageOf(notLoaded), nullptr) << "a DPI change loads nothing";
    EXPECT_EQ(client::utils::liveImageBindings(), bindings);
    // 144 DPI is 1.5 times the usual 96, so the 32 pixel avatar becomes 48 pixels wide.
    EXPECT_EQ(photoPixels(loaded), 48) << "the loaded row redrew at the new DPI";
    ASSERT_FALSE(photoRequests().empty());
    // The photo is asked for again at the new size, not stretched from the 32 pixel one.
    EXPECT_EQ(photoRequests().back().representation, "48x48");
    EXPECT_EQ(presenceOf(loaded), static_cast<UINT>(res::kPicPresenceAvailable));
    // Stops before the next line would dereference a null decoration.
    ASSERT_NE(imageOf(loaded)->presenceDecoration(), nullptr);
    EXPECT_EQ(imageOf(loaded)->presenceDecoration()->dpi, 144u) << "the panel's pictures at the new DPI";

    scrollTo(30 * kRowHeight);  // to the end
    ASSERT_NE(imageOf(notLoaded), nullptr);
    // This row was not loaded when the DPI changed, so it must take the size from its window at
    // load time and not from an earlier value.
    EXPECT_EQ(photoPixels(notLoaded), 48) << "loaded later, at the DPI of its window";
}

TEST_F(AvatarOnScreenTest, APersonsPhotoReachesEveryRowOfThatPerson) {
    // The client's directory knows the person; the records' contacts carry no photo of their own.
    auto first = personRecord(1, 0, 0);
    auto second = personRecord(2, 0, 0);
    // The same URI in different upper and lower case on a separate contact object. Both rows must
    // be recognised as the same person.
    contactOf(second)->uri = "SIP:Person1@example.org";
    add({first, second});
    // Shows that neither row has a photo at first, so the ones seen afterwards can only come from
    // the directory.
    for (HWND row : rows()) EXPECT_FALSE(imageOf(row)->hasImage());
    // The test raises no event on the contacts; setting the photo in the directory has to reach
    // the rows by itself.
    client::ContactDirectory::instance().setPhoto("sip:person1@example.org", makePhoto(0xAA0000));
    client().pump();
    for (HWND row : rows()) EXPECT_TRUE(imageOf(row)->hasImage());
}

TEST_F(AvatarOnScreenTest, PhotosOffHidesTheAvatarsAndOnShowsThePhotosAgain) {
    add({personRecord(1), personRecord(2)});
    // Off comes first, after the rows have loaded their photos, so the second pass shows that the
    // avatars return after having been hidden.
    for (const auto& [setting, shown] : {std::pair{"CompactView", false}, std::pair{"FullView", true}}) {
        SCOPED_TRACE(setting);
        services().config->set("ShowContactPhotos", setting);
        client().pump();
        for (HWND row : rows()) {
            // The setting acts on the box around the avatar. The image inside keeps its photo,
            // which the next check confirms in both passes.
            EXPECT_EQ(isVisible(lumGetDlgItem(row, res::kIdRowAvatarBox)), shown);
            EXPECT_TRUE(imageOf(row)->hasImage()) << "the photo stays, hidden or not";
        }
    }
}

// Product mode 2 and the newer presence style are the client's from the start.
class AvatarModeTest : public AvatarOnScreenTest {
protected:
    // Must be the first call in a test, as it starts the session. It replaces the hook set by the
    // base constructor, so the photo setting made there is not applied in these tests.
    void boot(bool productMode2, bool newStyle) {
        m_beforeBoot = [=](Session& s) {
            if (productMode2) s.services().config->set("ProductMode", "2");
            s.services().system->setNewPresenceStyle(newStyle);
        };
        PanelFixture::SetUp();
    }
    // Empty on purpose: the test framework calls SetUp before the test body, when the mode is not
    // yet chosen. boot() runs the panel's own SetUp once the options are in place.
    void SetUp() override {}
};

TEST_F(AvatarModeTest, ProductMode2ShowsOutOfOfficeButNoPresence) {
    boot(true, false);
    // State 5 would give a presence picture in the usual mode, and so would the second person's
    // state 0, so both rows show that this mode suppresses it.
    auto record = personRecord(1, 5);
    contactOf(record)->presence->outOfOfficeText = "Away until the 12th";
    add({record, personRecord(2, 0)});
    for (HWND row : rows()) {
        EXPECT_EQ(presenceOf(row), 0u);
        // Shows that the rows are loaded, so the 0 above means no decoration and not an image that
        // was never made.
        EXPECT_TRUE(imageOf(row)->hasImage());
    }
    // The higher id is shown first, so the person with the out-of-office text is the last row.
    EXPECT_EQ(outOfOfficeOf(rows().back()), static_cast<UINT>(res::kPicSprellOutOfOffice));
    EXPECT_EQ(outOfOfficeOf(rows().front()), 0u);
}

TEST_F(AvatarModeTest, TheNewerStyleDrawsItsOwnPictures) {
    boot(false, true);
    struct Case {
        const char* label;
        std::int32_t state;
        bool photo;
        // Optional change to the presence before the row is made. A plain function pointer is
        // enough because the lambdas capture nothing; null means that the state alone decides.
        void (*details)(PresenceData&);
        UINT picture;
    };
    // The state is only part of the choice here. Available depends on whether there is a photo;
    // away changes with a meeting, a calendar event or a call, the first two giving the same
    // picture; busy changes when presenting. Offline gives no picture at all.
    const Case kCases[] = {
        {"available with photo", 0, true, nullptr, res::kPicSprellAvailable},
        {"available without photo", 0, false, nullptr, res::kPicAvatarInitialActiveBg},
        {"away", 1, true, nullptr, res::kPicSprellPresenting},
        {"away in a meeting", 1, true, [](PresenceData& p) { p.inMeeting = true; }, res::kPicSprellInAMeeting},
        {"away in a calendar event", 1, true, [](PresenceData& p) { p.inCalendarEvent = true; },
         res::kPicSprellInAMeeting},
        {"away on a call", 1, true, [](PresenceData& p) { p.onCall = true; }, res::kPicSprellOnACall},
        {"busy", 2, true, nullptr, res::kPicSprellDnd},
        {"busy presenting", 2, true, [](PresenceData& p) { p.presenting = true; }, res::kPicSprellPresenting},
        {"offline", 3, true, nullptr, 0},
        {"out of office", 5, true, nullptr, res::kPicSprellOutOfOffice},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        auto record = personRecord(++id, c.state, c.photo ? 0x336699 : 0);
        // Applied before the add, so the row sees the details on its first load and no event is
        // needed.
        if (c.details) c.details(*contactOf(record)->presence);
        add({record});
        EXPECT_EQ(presenceOf(rows().front()), c.picture);
    }
}

}  // namespace
}  // namespace chtest
