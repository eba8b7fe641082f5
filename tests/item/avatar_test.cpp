// The row's avatar and alert marker: made only for rows brought into view, kept current by the
// contact's change notifications while the row lives.
#include <gtest/gtest.h>

#include "client/utils/imagebindings.h"
#include "lum/lumcroppedimage.h"
#include "tests/item/rowfixture.h"

namespace chtest {
namespace {

// Follows a row from its creation through the refresh that makes its avatar to its removal. The
// refresh is also what connects the row to its contact's notifications, so most tests add a
// record, refresh, change the contact, raise the matching event and pump the client before they
// look. Changing a contact's field alone tells the row nothing. Connection counts and the number
// of live image bindings show whether a removed row let go of everything.
class RowAvatarTest : public RowFixture {
protected:
    // Gives null for a row that has not been refreshed yet, so a test has to check the result
    // before using it.
    static LumCroppedImage* avatarOf(HWND row) {
        return LumCroppedImage::fromWindow(client::lum::findByControlId(row, res::kIdRowAvatar));
    }
    // Gives 0 both without an avatar and without a default picture, so a comparison with a real
    // picture id fails cleanly and does not dereference null.
    static UINT defaultPicture(HWND row) {
        LumCroppedImage* image = avatarOf(row);
        return image && image->defaultAvatarImage() ? image->defaultAvatarImage()->id : 0;
    }
};

TEST_F(RowAvatarTest, AvatarIsMadeOnlyWhenTheRowIsBroughtUpToDate) {
    add(makeRecord(1, makeContact("Alice")));
    HWND row = onlyRow();
    EXPECT_EQ(avatarOf(row), nullptr);
    refreshRows();
    ASSERT_NE(avatarOf(row), nullptr);
    EXPECT_TRUE(avatarOf(row)->isRound());
}

TEST_F(RowAvatarTest, DefaultPictureDependsOnTheContact) {
    const struct {
        const char* name;
        bool withContact;
        int picture;
    } kCases[] = {{"contact", true, res::kPicAvatarSpace32}, {"no contact", false, res::kPicAvatarPlaceholder}};
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto record = makeRecord(++id, c.withContact ? makeContact("Alice") : nullptr);
        // Puts a null entry into the list, so the case is a contact list whose entry points to
        // nothing.
        if (!c.withContact) record->contacts->push_back(nullptr);
        add(record);
        refreshRows();
        // The newest record, with the highest id, is the front row, so each pass looks at the row
        // it has just added.
        EXPECT_EQ(defaultPicture(rows().front()), static_cast<UINT>(c.picture));
    }
}

TEST_F(RowAvatarTest, DisplayNameChangeRewritesTheNameLine) {
    auto contact = makeContact("Alice");
    add(makeRecord(1, contact));
    refreshRows();
    contact->displayName = "Alice Married-Name";
    contact->displayNameChanged->raise();
    client().pump();
    EXPECT_EQ(text(onlyRow(), res::kIdRowName), L"Alice Married-Name");
}

TEST_F(RowAvatarTest, NotificationsAfterTheRowWentChangeNothing) {
    auto contact = makeContact("Alice");
    contact->uri = "sip:alice@example.org";
    contact->presence = std::make_shared<client::PresenceData>();
    add(makeRecord(1, contact));
    // The count covers bindings made elsewhere too, so the test works with differences. Taking it
    // after the add and before the refresh shows that the refresh makes the binding.
    const long bindings = client::utils::liveImageBindings();
    refreshRows();
    EXPECT_EQ(client::utils::liveImageBindings(), bindings + 1);
    EXPECT_EQ(contact->photoChanged->connectedCount(), 1u);
    remove(1);
    // Removing the row must drop all three connections. One left behind would call into a row that
    // no longer exists when the events are raised below.
    EXPECT_EQ(contact->displayNameChanged->connectedCount(), 0u);
    EXPECT_EQ(contact->presence->changed->connectedCount(), 0u);
    EXPECT_EQ(contact->photoChanged->connectedCount(), 0u);
    EXPECT_EQ(client::utils::liveImageBindings(), bindings);
    contact->displayNameChanged->raise();
    contact->presence->changed->raise();
    contact->photoChanged->raise();
    client().pump();
    EXPECT_TRUE(rows().empty());
}

TEST_F(RowAvatarTest, APresenceChangeWhileHoveredKeepsTheAlertMarkerHidden) {
    auto contact = makeContact("Alice");
    contact->uri = "sip:alice@example.org";
    contact->presence = std::make_shared<client::PresenceData>();
    add(makeRecord(1, contact));
    HWND row = onlyRow();
    refreshRows();
    // The click and the reported call button come before the hover, so that the hover shows the
    // call button in the place where the marker would be.
    client::lum::click(row);
    client().pump();
    reportCallButton(1);
    client::lum::hover(row);
    client().pump();

    contact->presence->alert = true;
    contact->presence->changed->raise();
    client().pump();
    EXPECT_FALSE(element(row, res::kIdRowAlertBox).ownVisible) << "the call button has the marker's place";

    // The alert arrived while the marker had to stay hidden. Leaving the row must now show it
    // without a second notification.
    client::lum::leave();
    client().pump();
    EXPECT_TRUE(element(row, res::kIdRowAlertBox).ownVisible);

    // No event is raised for this change, so the marker can stay hidden only if hovering or
    // leaving reads the contact's current value and not a remembered one.
    contact->presence->alert = false;
    client::lum::hover(row);
    client().pump();
    client::lum::leave();
    client().pump();
    EXPECT_FALSE(element(row, res::kIdRowAlertBox).ownVisible) << "no alert any more: it stays hidden";
}

TEST_F(RowAvatarTest, AlertMarkerFollowsThePresence) {
    auto contact = makeContact("Alice");
    contact->presence = std::make_shared<client::PresenceData>();
    contact->presence->alert = true;
    auto quiet = makeContact("Bob");
    add(makeRecord(1, contact));
    HWND row = onlyRow();
    // The alert was set before the row was made, so it shows without a refresh; only later changes
    // depend on the connection that the refresh sets up.
    EXPECT_TRUE(element(row, res::kIdRowAlertBox).ownVisible);

    refreshRows();
    contact->presence->alert = false;
    contact->presence->changed->raise();
    client().pump();
    EXPECT_FALSE(element(row, res::kIdRowAlertBox).ownVisible);

    contact->presence->alert = true;
    contact->presence->changed->raise();
    client().pump();
    EXPECT_TRUE(element(row, res::kIdRowAlertBox).ownVisible);

    add(makeRecord(2, quiet));
    EXPECT_FALSE(element(rows().front(), res::kIdRowAlertBox).ownVisible) << "no presence, no alert";
}

TEST_F(RowAvatarTest, AlertMarkerWaitsForALoadedAvatarToFollowChanges) {
    auto contact = makeContact("Alice");
    contact->presence = std::make_shared<client::PresenceData>();
    add(makeRecord(1, contact));
    // Unlike the test above, the alert changes after the row was built and before any refresh, so
    // neither the first reading nor a notification can show it.
    contact->presence->alert = true;
    contact->presence->changed->raise();
    client().pump();
    EXPECT_FALSE(element(onlyRow(), res::kIdRowAlertBox).ownVisible) << "nothing subscribed before the avatar";
}

}  // namespace
}  // namespace chtest
