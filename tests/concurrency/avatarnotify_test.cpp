// A contact's presence and photo changes raised on another thread reach the row's avatar on the UI
// thread, and nothing of them runs once the row is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/services/contactdirectory.h"
#include "client/services/objects.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"
#include "tests/support/photos.h"

namespace chtest {
namespace {

class AvatarNotifyTest : public PanelFixture {
protected:
    std::shared_ptr<client::ContactData> addPerson() {
        auto record = makeRecord({.id = 1, .name = "Ada", .uri = "sip:ada@example.org"});
        auto contact = std::static_pointer_cast<client::ContactData>(record->contacts->front());
        contact->presence = std::make_shared<client::PresenceData>();
        contact->presence->state = 2;
        contact->photo = makePhoto(0x224466);
        add({record});
        return contact;
    }
    LumCroppedImage* image() const {
        const auto all = rows();
        return all.empty() ? nullptr : LumCroppedImage::fromWindow(lumGetDlgItem(all.front(), res::kIdRowAvatar));
    }
};

TEST_F(AvatarNotifyTest, ChangesFromAnotherThreadAreDrawnOnTheUiThread) {
    auto contact = addPerson();
    ASSERT_NE(image(), nullptr);
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        for (int i = 0; i < 200; ++i) {
            contact->presence->changed->raise();
            contact->photoChanged->raise();
        }
        client::ContactDirectory::instance().rename("sip:ada@example.org", "Ada Park");
        done = true;
    });
    while (!done) client().pump();
    raiser.join();
    client().pump();
    ASSERT_NE(image(), nullptr);
    EXPECT_TRUE(image()->hasImage());
    ASSERT_TRUE(image()->presenceDecoration());
    EXPECT_EQ(image()->presenceDecoration()->id, static_cast<UINT>(res::kPicPresenceBusy));
    EXPECT_EQ(names(), std::vector<std::wstring>{L"Ada Park"});
}

TEST_F(AvatarNotifyTest, NotificationsRacingTheRowsRemovalRunNothingAfterIt) {
    auto contact = addPerson();
    // A bounded run of changes, so that pumping the UI queue until it is idle always ends; the row
    // goes while they still arrive.
    constexpr int kRounds = 2000;
    std::atomic<int> raised{0};
    std::thread raiser([&] {
        for (int i = 0; i < kRounds; ++i) {
            contact->presence->changed->raise();
            contact->photoChanged->raise();
            contact->displayNameChanged->raise();
            ++raised;
        }
    });
    while (raised < kRounds / 10) client().pump();
    remove({1});
    while (raised < kRounds) client().pump();
    raiser.join();
    client().pump();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(contact->presence->changed->connectedCount(), 0u);
    EXPECT_EQ(contact->photoChanged->connectedCount(), 0u);
    EXPECT_EQ(contact->displayNameChanged->connectedCount(), 0u);
}

}  // namespace
}  // namespace chtest
