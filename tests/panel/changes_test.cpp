// History changes of many records at once: the rows that stay keep their order, deleting selected
// rows tells the selection about each one, and the missed-call badge always equals a recount.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "client/lum/toolkit.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

using Names = std::vector<std::wstring>;

// Helpers for lists of numbered records. Clicks and changes run through the client's loop, and the
// badge is judged by the events this leaves behind.
class ChangesTest : public PanelFixture {
public:
    // The newest record is shown on top, so with `count` records row i holds id count - i: of
    // eight, row 0 is R8 and row 7 is R1.
    void addNumbered(int count) {
        std::vector<std::shared_ptr<client::HistoryRecord>> records;
        for (int i = 1; i <= count; ++i)
            records.push_back(makeRecord({.id = i, .name = "R" + std::to_string(i), .callType = 1, .read = false}));
        add(records);
    }
    // Pumps after the click, so the selection and the badge are up to date when it returns. An
    // index past the end throws from `at`.
    void click(std::size_t index, unsigned modifiers = client::lum::kNone) {
        client::lum::click(lumGetDlgItem(rows().at(index), res::kIdRowButton), modifiers);
        client().pump();
    }
    // All counts since the transcript was last cleared, oldest first. A repeated value stays in
    // the list, which lets a test check how often the badge was updated.
    std::vector<std::string> badgeCounts() const {
        std::vector<std::string> counts;
        for (const auto& e : Session::events("badge.count")) counts.push_back(e.field("count"));
        return counts;
    }
};

TEST_F(ChangesTest, RemovingManyRecordsInOneChangeKeepsTheOrderOfTheRest) {
    addNumbered(8);
    ASSERT_EQ(names(), (Names{L"R8", L"R7", L"R6", L"R5", L"R4", L"R3", L"R2", L"R1"}));
    // The ids are out of order and 42 belongs to no record, so it must be passed over without
    // harming the others.
    remove({2, 5, 8, 1, 42});
    EXPECT_EQ(names(), (Names{L"R7", L"R6", L"R4", L"R3"}));
    // The rows left are found by their records: an update replaces the right one in place.
    services().history->update({makeRecord({.id = 6, .name = "R6 again", .callType = 1, .read = false})});
    client().pump();
    EXPECT_EQ(names(), (Names{L"R7", L"R6 again", L"R4", L"R3"}));
    // A record that comes back is new to the list: it goes on top, not to the place it had before.
    add({makeRecord({.id = 2, .name = "R2 back"})});
    EXPECT_EQ(names(), (Names{L"R2 back", L"R7", L"R6 again", L"R4", L"R3"}));
}

TEST_F(ChangesTest, MarkingManyRecordsReadReplacesEachRowInPlace) {
    // Enough rows for a long list's bookkeeping to hold them in several parts.
    constexpr int kCount = 300;
    std::vector<std::shared_ptr<client::HistoryRecord>> records;
    // Unread when the id is divisible by three, so 300 / 3 = 100 records count for the badge.
    for (int i = 1; i <= kCount; ++i)
        records.push_back(makeRecord({.id = i, .name = "R" + std::to_string(i), .callType = 1, .read = i % 3 != 0}));
    add(records);
    const Names before = names();
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kCount));
    ASSERT_EQ(badgeCounts().back(), std::to_string(kCount / 3));
    // Selecting and leaving the tab asks for all unread records to be marked read. The pump then
    // brings back 100 replacements spread through the list.
    client().tabSelected();
    client().tabDeselected();
    client().pump();
    EXPECT_EQ(names(), before) << "each read record's row in its old place";
    EXPECT_EQ(badgeCounts().back(), "0");
    for (const auto& record : services().history->records()) EXPECT_TRUE(record->read) << record->id;

    // The rows are still found by their records and their places after the replacements.
    Names expected = before;
    // Ids from both ends and the middle of the list. Only 7 is sent as unread, which is where the
    // single count at the end comes from.
    for (int id : {7, 172, 44, 300}) {
        services().history->update({makeRecord({.id = id, .name = "again " + std::to_string(id), .callType = 1,
                                                .read = id != 7})});
        client().pump();
        std::replace(expected.begin(), expected.end(), L"R" + std::to_wstring(id), L"again " + std::to_wstring(id));
    }
    // Removes from the middle and near both ends at once, while `expected` is edited by name to
    // match.
    remove({150, 3, 299});
    std::erase_if(expected, [](const std::wstring& n) { return n == L"R150" || n == L"R3" || n == L"R299"; });
    add({makeRecord({.id = 301, .name = "R301"})});
    expected.insert(expected.begin(), L"R301");
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(badgeCounts().back(), "1") << "the one unread record left";
    // One in ten from all over the list, one at a time.
    for (int id = 5; id <= kCount; id += 10) {
        remove({id});
        std::erase_if(expected, [id](const std::wstring& n) {
            return n == L"R" + std::to_wstring(id) || n == L"again " + std::to_wstring(id);
        });
    }
    EXPECT_EQ(names(), expected);
}

TEST_F(ChangesTest, EachDeletedSelectedRowNotifiesTheSelectionInTurn) {
    addNumbered(5);
    // The rows are R5 to R1 from the top, so these clicks select R4, R3 and R2. R5 and R1 stay
    // unseen, which makes 2.
    click(1);
    click(2, client::lum::kCtrl);
    click(3, client::lum::kCtrl);
    ASSERT_EQ(badgeCounts().back(), "2") << "three of five seen";
    Session::clearTranscript();
    // Records 2 and 4 were already seen, so their going leaves the count at 2 both times. Record 5
    // was neither selected nor seen; without it just R1 is left to count, hence the final 1.
    remove({2, 4, 5});
    EXPECT_EQ(names(), (Names{L"R3", L"R1"}));
    // One count per selected row deleted (records 2 and 4, in the change's order), then the filter pass.
    EXPECT_EQ(badgeCounts(), (std::vector<std::string>{"2", "2", "1"}));
}

TEST_F(ChangesTest, TheBadgeAlwaysEqualsARecountOfUnreadRowsNotViewed) {
    // The steps share one list, so each expected count depends on all the steps before it and the
    // order matters.
    struct Step {
        const char* what;
        std::function<void()> run;
        int expected;
    };
    // The call type is the same throughout, so whether a record counts depends on its read flag
    // and on whether its row was viewed.
    auto record = [](int id, bool read) { return makeRecord({.id = id, .callType = 1, .read = read}); };
    const Step kSteps[] = {
        {"four unread, one read", [&, this] {
             // From here the count goes 4, then 5 with record 6. Viewing 5 gives 4, and its unread
             // replacement loses that mark, so 5 again. Without 1, 3 and 6, records 2, 4 and 5
             // remain: 3.
             add({record(1, false), record(2, false), record(3, true), record(4, false), record(5, false)});
         }, 4},
        {"one on top", [&, this] { add({record(6, false)}); }, 5},
        {"a click on the second row", [this] { click(1); }, 4},
        {"the viewed row replaced by an unread record", [&, this] { add({record(5, false)}); }, 5},
        {"two unread and the read one removed", [this] { remove({1, 3, 6}); }, 3},
        {"a record turned read", [&, this] {
             services().history->update({record(2, true)});
             client().pump();
         }, 2},
        {"ctrl-a selects every row", [this] {
             // The click puts the focus in the list, where Ctrl+A is meant to arrive. With all
             // rows viewed nothing counts, though 4 and 5 are still unread.
             click(0);
             client::lum::keyDown('A', client::lum::kCtrl);
             client::lum::keyUp('A', client::lum::kCtrl);
             client().pump();
         }, 0},
        {"an unread record removed and another added", [&, this] {
             // Adds and removes in one call. Record 4 was viewed and took no part in the count, so
             // only the new record 7 makes a difference.
             services().history->change({record(7, false)}, {4});
             client().pump();
         }, 1},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.run();
        // The transcript is not cleared between steps, so just the last entry is compared; the
        // earlier ones belong to previous steps or to stages within this one.
        auto counts = badgeCounts();
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), std::to_string(step.expected));
    }
}

}  // namespace
}  // namespace chtest
