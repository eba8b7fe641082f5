// The missed-call badge: counts, texts, the viewed mark and marking read when the tab is left.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Reads the badge's results from the events recorded by Session. The helpers return the newest
// event of their kind, or an empty string when none was recorded, so a missing event cannot pass
// for a count of "0".
class BadgeTest : public PanelFixture {
protected:
    std::string lastBadgeText() const {
        auto events = Session::events("badge.text");
        return events.empty() ? "" : events.back().field("text");
    }
    std::string lastBadgeCount() const {
        auto events = Session::events("badge.count");
        return events.empty() ? "" : events.back().field("count");
    }
    std::string lastTaskbar() const {
        auto events = Session::events("taskbar.counter");
        return events.empty() ? "" : events.back().field("count");
    }
};

TEST_F(BadgeTest, CountsAndTexts) {
    // A single read record gives a count of zero, and the text is then the bare tab name without a
    // number.
    add({makeRecord({.id = 1, .read = true})});
    EXPECT_EQ(lastBadgeCount(), "0");
    EXPECT_EQ(lastBadgeText(), "Calls");

    std::vector<std::shared_ptr<client::HistoryRecord>> many;
    // Distinct ids from 100 to 249, all unread. The spoken text stops at "99+", while the badge
    // count and the taskbar get the full 150.
    for (int i = 0; i < 150; ++i) many.push_back(makeRecord({.id = 100 + i, .callType = 1, .read = false}));
    add(many);
    EXPECT_EQ(lastBadgeCount(), "150");
    EXPECT_EQ(lastTaskbar(), "150");
    EXPECT_EQ(lastBadgeText(), "Calls tab 99+ new missed calls");
    EXPECT_TRUE(Session::hasLog(5, "Updating Taskbar counter for: 90 end value: 150"));
}

TEST_F(BadgeTest, ASelectedRowNoLongerCountsAndHiddenRowsDo) {
    // The third record has a different call type and is counted all the same, so the start is 3.
    add({makeRecord({.id = 1, .callType = 1, .read = false}), makeRecord({.id = 2, .callType = 1, .read = false}),
         makeRecord({.id = 3, .callType = 3, .read = false})});
    EXPECT_EQ(lastBadgeCount(), "3");
    // Selecting a row counts it as seen although its record is still unread, which takes the badge
    // from 3 to 2.
    client::lum::click(lumGetDlgItem(rows().front(), res::kIdRowButton));
    client().pump();
    EXPECT_EQ(lastBadgeCount(), "2");
    EXPECT_EQ(lastBadgeText(), "Calls tab 2 new missed calls");

    client::lum::click(control(res::kIdKindFilterButton));
    client::lum::choosePopupItem(res::kIdKindItemOutgoing);
    client().pump();
    EXPECT_EQ(lastBadgeCount(), "2") << "rows hidden by a filter still count";
}

TEST_F(BadgeTest, AClickOnOneRowCountsOnlyThatRowAsSeen) {
    add({makeRecord({.id = 1, .callType = 1, .read = false}), makeRecord({.id = 2, .callType = 1, .read = false}),
         makeRecord({.id = 3, .callType = 1, .read = false})});
    ASSERT_EQ(lastBadgeCount(), "3");
    ASSERT_EQ(client::lum::focusedWindow(), nullptr) << "the list has no focus yet: the click brings it";
    // The handles are taken before the click, so the loop below checks the same rows that were
    // there when it happened.
    const std::vector<HWND> all = rows();
    client::lum::click(lumGetDlgItem(all[1], res::kIdRowButton));
    client().pump();
    // Focus arriving in the list with nothing selected selects the first row, as the next test
    // shows. If the click's own focus did that as well, two rows would be seen and the count would
    // be 1.
    EXPECT_EQ(lastBadgeCount(), "2");
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        auto info = client::lum::inspect(all[i]);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->selected, i == 1);
    }
}

TEST_F(BadgeTest, KeyboardFocusWithNothingSelectedSelectsAndCountsTheFirstRow) {
    add({makeRecord({.id = 1, .callType = 1, .read = false}), makeRecord({.id = 2, .callType = 1, .read = false}),
         makeRecord({.id = 3, .callType = 1, .read = false})});
    ASSERT_EQ(lastBadgeCount(), "3");
    HWND list = control(res::kIdListContainer);
    // Starts from a control outside the list, so the focus enters it by keyboard and no click
    // selects anything.
    client::lum::setFocus(control(res::kIdKindFilterButton));
    constexpr UINT kTab = 0x09;
    // Limited to eight presses, so a Tab order that never reaches the list fails at the check
    // below instead of looping for ever.
    for (int i = 0; i < 8 && !client::lum::isAncestorOrSelf(list, client::lum::focusedWindow()); ++i)
        client::lum::pressKey(kTab);
    client().pump();
    ASSERT_TRUE(client::lum::isAncestorOrSelf(list, client::lum::focusedWindow())) << "Tab reaches the list";
    EXPECT_EQ(lastBadgeCount(), "2");
    const std::vector<HWND> all = rows();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        auto info = client::lum::inspect(all[i]);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->selected, i == 0);
    }
}

TEST_F(BadgeTest, LeavingTheTabMarksUnreadRecordsReadOnce) {
    client().tabSelected();
    add({makeRecord({.id = 1, .read = false}), makeRecord({.id = 2, .read = true}),
         makeRecord({.id = 3, .read = false})});
    // Drops the events from adding the records, so what is counted next comes from leaving the
    // tab.
    Session::clearTranscript();
    client().tabDeselected();
    auto marks = Session::events("history.markRead");
    ASSERT_EQ(marks.size(), 1u);
    // Newest first, so 3 comes before 1. Record 2 was already read and is left out, and the two
    // ids share one request.
    EXPECT_EQ(marks[0].field("ids"), "3,1") << "in list order";
    // The count falls only when the service's answer has been pumped through, not at the moment of
    // the request.
    client().pump();
    EXPECT_EQ(lastBadgeCount(), "0") << "the service reported them back as read";

    Session::clearTranscript();
    client().tabSelected();
    client().tabDeselected();
    EXPECT_EQ(Session::count("history.markRead"), 0u) << "nothing unread: no request";
}

}  // namespace
}  // namespace chtest
