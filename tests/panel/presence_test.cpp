// Presence is subscribed only for the contacts of rows on screen, and dropped when the tab is left.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Fills the list with one contact per row and reads the presence subscriptions and cancellations
// from the session transcript while the list is scrolled, changed or left. The two readers return
// contact names gathered since the last clear, so tests clear the transcript after filling when
// they want a later step's changes alone. How many rows fit on screen is not fixed here, so the
// tests check rows far from the edge of the view.
class PresenceTest : public PanelFixture {
protected:
    // Twenty rows with a contact each ("C0" on top ... "C19").
    void fill(int count = 20) {
        std::vector<std::shared_ptr<client::HistoryRecord>> records;
        // Goes from the highest index down, because the row added last ends up on top. C0 gets id
        // 1 and C1 id 2, the id that the removal test uses.
        for (int i = count - 1; i >= 0; --i) records.push_back(makeRecord({.id = 1 + i, .name = "C" + std::to_string(i)}));
        add(records);
    }
    std::vector<std::string> subscribed() const {
        std::vector<std::string> names;
        for (const auto& e : Session::events("presence.subscribe")) names.push_back(e.field("contact"));
        return names;
    }
    std::vector<std::string> unsubscribed() const {
        std::vector<std::string> names;
        for (const auto& e : Session::events("presence.unsubscribe")) names.push_back(e.field("contact"));
        return names;
    }
    HWND scrollBox() const { return control(res::kIdScrollBox); }
};

TEST_F(PresenceTest, OnlyVisibleRowsAreSubscribed) {
    fill();
    const auto names = subscribed();
    ASSERT_FALSE(names.empty());
    EXPECT_LT(names.size(), 20u) << "rows below the fold are not subscribed";
    EXPECT_EQ(std::count(names.begin(), names.end(), "C0"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "C19"), 0);
}

TEST_F(PresenceTest, ScrollingSubscribesWhatEntersAndDropsWhatLeaves) {
    fill();
    Session::clearTranscript();
    client::lum::scrollTo(scrollBox(), 4);  // no row comes into view or leaves it
    client().pump();
    EXPECT_TRUE(subscribed().empty());
    EXPECT_TRUE(unsubscribed().empty());

    // An offset of 560 is far enough to push C0 out and bring C15 in.
    client::lum::scrollTo(scrollBox(), 56 * 10);
    client().pump();
    auto in = subscribed();
    auto out = unsubscribed();
    EXPECT_NE(std::find(out.begin(), out.end(), "C0"), out.end());
    EXPECT_NE(std::find(in.begin(), in.end(), "C15"), in.end());
}

TEST_F(PresenceTest, LeavingTheTabDropsEverythingAndComingBackSubscribesAgain) {
    fill(3);
    Session::clearTranscript();
    // Nothing is scrolled or removed here, so the three cancellations come from leaving the tab
    // alone.
    client().tabDeselected();
    EXPECT_EQ(unsubscribed().size(), 3u);
    Session::clearTranscript();
    client().tabSelected();
    EXPECT_EQ(subscribed().size(), 3u);
}

TEST_F(PresenceTest, TheSameContactOnTwoRowsIsSubscribedOnce) {
    auto shared = makeRecord({.id = 1, .name = "Shared"});
    auto again = makeRecord({.id = 2, .name = "Other"});
    // Both rows now lead to the contact named "Shared", so a subscription made per row would count
    // 2.
    again->contacts = shared->contacts;  // the same contact object
    add({shared, again});
    const auto names = subscribed();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Shared"), 1);
}

TEST_F(PresenceTest, RemovedRowsAreUnsubscribedAndNewOnesSubscribed) {
    fill(3);
    Session::clearTranscript();
    remove({2});  // "C1"
    add({makeRecord({.id = 50, .name = "New"})});
    auto in = subscribed();
    auto out = unsubscribed();
    EXPECT_NE(std::find(out.begin(), out.end(), "C1"), out.end());
    EXPECT_NE(std::find(in.begin(), in.end(), "New"), in.end());
}

}  // namespace
}  // namespace chtest
