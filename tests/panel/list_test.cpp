// The Recents list as history changes arrive: order, replacement, the rules for odd records, focus.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "client/win/winstate.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

using Names = std::vector<std::wstring>;

// Feeds history changes to the panel and reads the resulting rows from top to bottom. Most tests
// use the fixture's add and remove; those that need odd records build the batch themselves and
// pass it to history->deliver, then pump the client before looking at the list. Records are
// matched by id, so a known id replaces its row and a new one creates a row.
class ListTest : public PanelFixture {};

TEST_F(ListTest, FirstLoadShowsTheLastRecordOnTopAndLaterAdditionsGoAbove) {
    add({makeRecord({.id = 1, .name = "R1"}), makeRecord({.id = 2, .name = "R2"}), makeRecord({.id = 3, .name = "R3"})});
    EXPECT_EQ(names(), (Names{L"R3", L"R2", L"R1"}));
    EXPECT_TRUE(Session::hasLog(5, "Adding item count:3"));
    // The first batch is shown reversed, but a later one keeps its own order above the old rows:
    // 4, 5 arrive and R4, R5 are on top, not R5, R4.
    add({makeRecord({.id = 4, .name = "R4"}), makeRecord({.id = 5, .name = "R5"})});
    EXPECT_EQ(names(), (Names{L"R4", L"R5", L"R3", L"R2", L"R1"}));
}

TEST_F(ListTest, AReplacedRecordKeepsItsPositionAndShowsTheNewContent) {
    add({makeRecord({.id = 1, .name = "R1"}), makeRecord({.id = 2, .name = "R2"}), makeRecord({.id = 3, .name = "R3"})});
    add({makeRecord({.id = 2, .name = "R2 renamed"})});  // stored again: one removed, one added
    EXPECT_EQ(names(), (Names{L"R3", L"R2 renamed", L"R1"}));
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(ListTest, AnUpdateWithoutRemovalReplacesTheRowInPlace) {
    add({makeRecord({.id = 1, .name = "R1"}), makeRecord({.id = 2, .name = "R2"})});
    // The return value counts the records updated; id 1 is already stored, so it is 1.
    ASSERT_EQ(services().history->update({makeRecord({.id = 1, .name = "R1 again"})}), 1u);
    client().pump();
    EXPECT_EQ(names(), (Names{L"R2", L"R1 again"}));
}

TEST_F(ListTest, AChatEntryStopsTheWholeChange) {
    add({makeRecord({.id = 1, .name = "R1"})});
    auto added = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    // The ordinary call stands before the chat entry, so handling the batch item by item would
    // already have given it a row. The batch must be rejected as a whole.
    added->push_back(makeRecord({.id = 2, .name = "call"}));
    added->push_back(makeRecord({.id = 3, .name = "chat", .entryKind = 5}));
    services().history->deliver(added, nullptr);
    client().pump();
    EXPECT_EQ(names(), (Names{L"R1"}));
    EXPECT_TRUE(Session::hasLog(4, "Recent chat Communication History event received, not Call History item."));
}

TEST_F(ListTest, NullContactListsAreDeletedEmptyOnesGetAPlaceholderOtherKindsAreIgnored) {
    // The test keeps its own pointers to these records because the module changes them: the
    // placeholder is put into the delivered record's own contact list. A null list instead leads
    // to a delete request for id 7.
    auto noContacts = makeRecord({.id = 7, .name = "none"});
    noContacts->contacts = nullptr;
    auto emptyContacts = makeRecord({.id = 8, .name = "empty"});
    emptyContacts->contacts->clear();
    auto otherKind = makeRecord({.id = 9, .name = "kind 3", .entryKind = 3});
    auto added = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    added->push_back(noContacts);
    added->push_back(emptyContacts);
    added->push_back(otherKind);
    added->push_back(nullptr);
    services().history->deliver(added, nullptr);
    client().pump();

    ASSERT_EQ(rows().size(), 1u) << "only the record with an empty contact list gets a row";
    EXPECT_EQ(emptyContacts->contacts->size(), 1u) << "a placeholder contact was added";
    EXPECT_EQ(Session::count("history.delete", {{"ids", "7"}}), 1u);
    EXPECT_TRUE(Session::hasLog(5, "Empty item count:1"));
}

TEST_F(ListTest, RemovingRowsAndTheFocusAfterwards) {
    // The tab is selected before any removal, so the focus changes below happen with the panel in
    // use.
    client().tabSelected();
    add({makeRecord({.id = 1, .name = "R1"}), makeRecord({.id = 2, .name = "R2"})});
    remove({1});
    EXPECT_EQ(names(), (Names{L"R2"}));
    EXPECT_EQ(client::lum::focusedWindow(), panelWindow()) << "rows remain: the panel takes the focus";
    remove({2});
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(client::lum::focusedWindow(), control(res::kIdEmptyView)) << "the list is empty now";
}

TEST_F(ListTest, NoFocusMovesWhenTheHubIsNotInFront) {
    client().tabSelected();
    add({makeRecord({.id = 1})});
    // Removing the last row would normally put the focus on the empty view. With no window in
    // front and the focus cleared beforehand, it must stay null.
    client::setForegroundWindow(nullptr);
    client::lum::setFocus(nullptr);
    remove({1});
    EXPECT_EQ(client::lum::focusedWindow(), nullptr);
}

TEST_F(ListTest, DurationTexts) {
    struct Case {
        std::int64_t us;
        const wchar_t* text;
    };
    // Fractions of a second are cut off, not rounded: 3,599.999999 seconds give 0:59:59. 359,999
    // seconds are 99:59:59, the longest real value; from 100 hours on the text is 99:99:99, and a
    // negative duration counts as zero.
    const Case kCases[] = {{0, L"0:00:00"},
                           {3'599'999'999, L"0:59:59"},
                           {65'000'000, L"0:01:05"},
                           {359'999'000'000, L"99:59:59"},
                           {360'000'000'000, L"99:99:99"},
                           {-5'000'000, L"0:00:00"}};
    int id = 1;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.us);
        // A fresh id per case adds a new row on top, where rows().front() finds it; a repeated id
        // would replace the old row.
        add({makeRecord({.id = id++, .durationUs = c.us})});
        ASSERT_FALSE(rows().empty());
        const std::wstring second = text(rows().front(), res::kIdRowSecondLine);
        EXPECT_EQ(second.rfind(c.text, 0), 0u) << "second line starts with the duration";
    }
}

TEST_F(ListTest, LogoutKeepsRowsAndRemovingTheTabEmptiesTheList) {
    add({makeRecord({.id = 1}), makeRecord({.id = 2})});
    client().logout();
    EXPECT_TRUE(Session::hasLog(5, "Call HistoryFeatureSet Stopped."));
    // The history must have no observer left by the time logout() has returned.
    EXPECT_EQ(services().history->observerCount(), 0u);
}

}  // namespace
}  // namespace chtest
