// Opening and closing the dial pad: it takes the place of the filter bar and the list, closing puts
// back the list or the empty state it was opened on, the number stays, the client's command opens
// and closes it, and the panel's filter pass closes it.
#include <gtest/gtest.h>

#include "tests/dialpad/dialpadfixture.h"

namespace chtest {
namespace {

// Opens and closes the pad through the fixture's helpers, the client's command, the panel's button
// and a change to the list, then checks which parts of the panel are shown. The tests that close
// the pad look at the list and the empty state as alternatives, so what was visible before opening
// decides what must return. Rows of a table share one session, and the state left by one row is
// the starting point of the next.
class OpeningTest : public DialpadFixture {};

TEST_F(OpeningTest, OpeningTakesThePlaceOfTheListAndClosingPutsItBack) {
    // One visible record is needed here: with no visible row, closing would lead to the empty
    // state and not to the list.
    add({makeRecord({.id = 1, .name = "Ada"})});
    open();
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(shown(res::kIdListContainer));
    EXPECT_FALSE(shown(res::kObjFilterBar));
    EXPECT_FALSE(shown(res::kIdEmptyView));
    EXPECT_FALSE(shown(res::kIdDialpadClose)) << "the close button is hidden while the pad is open";
    EXPECT_EQ(client::lum::focusedWindow(), control(res::kIdNumberField));
    EXPECT_FALSE(callButtonEnabled()) << "no number yet";

    closeByClient();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(shown(res::kIdListContainer));
    EXPECT_TRUE(shown(res::kObjFilterBar));
    EXPECT_FALSE(shown(res::kIdEmptyView));
    // Focus has to move off the number field when the pad closes, and the filter bar is where it
    // must land.
    EXPECT_EQ(client::lum::focusedWindow(), control(res::kObjFilterBar));
}

TEST_F(OpeningTest, ClosingGoesBackToTheEmptyStateWhenNoRowWasVisible) {
    // The rows build on each other. The first has an empty list, the second adds a record of call
    // type 3 and picks the missed filter that hides it, and the third adds one of type 1 without
    // touching the filter. Put first, the third would leave a visible row behind and spoil the
    // empty case.
    const struct {
        const char* what;
        std::vector<std::shared_ptr<client::HistoryRecord>> added;
        bool chooseMissed;
        bool emptyAfter;
    } kCases[] = {
        {"no records at all", {}, false, true},
        {"every row filtered out", {makeRecord({.id = 1, .callType = 3})}, true, true},
        {"a visible row", {makeRecord({.id = 2, .callType = 1})}, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        if (!c.added.empty()) add(c.added);
        if (c.chooseMissed) {
            clickControl(res::kIdKindFilterButton);
            // Without this stop a failed choice would leave the record visible, and the row would
            // test an unfiltered list.
            ASSERT_TRUE(client::lum::choosePopupItem(res::kIdKindItemMissed));
            client().pump();
        }
        open();
        ASSERT_TRUE(isOpen());
        EXPECT_FALSE(shown(res::kIdEmptyView));
        closeByClient();
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(shown(res::kIdEmptyView), c.emptyAfter);
        EXPECT_EQ(shown(res::kIdListContainer), !c.emptyAfter) << "the other of the two stays hidden";
        EXPECT_TRUE(shown(res::kObjFilterBar));
    }
}

TEST_F(OpeningTest, TheNumberIsKeptAcrossClosingAndReopening) {
    open();
    tap("0301");
    // Puts the caret behind the first digit, so that finding it at 4 after reopening shows that it
    // was moved there and not merely left.
    select(1, 1);
    closeByClient();
    open();
    EXPECT_EQ(fieldText(), L"0301");
    EXPECT_EQ(fieldSelection(), std::make_pair(4, 4)) << "caret at the end";
    EXPECT_TRUE(callButtonEnabled());
    EXPECT_FALSE(shown(res::kIdDialpadClose));
}

TEST_F(OpeningTest, TheDialpadCommandOpensAndWithItsResetFlagCloses) {
    add({makeRecord({.id = 1})});
    const struct {
        bool reset;
        bool openAfter;
    } kCases[] = {{false, true}, {false, true}, {true, false}, {true, false}, {false, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reset ? "reset" : "no reset");
        runDialpadCommand(c.reset);
        EXPECT_EQ(isOpen(), c.openAfter);
        EXPECT_EQ(shown(res::kIdListContainer), !c.openAfter);
    }
}

TEST_F(OpeningTest, TheDialpadButtonOpensItWhileConnectedAndIsTraced) {
    const struct {
        std::int32_t status;
        bool enabled;
    } kCases[] = {{0, false}, {1, false}, {3, false}, {4, false}, {5, false}, {2, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.status);
        setStatus(c.status);
        EXPECT_EQ(enabled(res::kIdDialpadButton), c.enabled);
        EXPECT_FALSE(shown(res::kIdDialpadButton)) << "the plug-in never shows the button";
        Session::clearTranscript();
        // The return value tells whether the button took the call: false while it is disabled,
        // true once it is enabled, even though it is hidden in both cases.
        EXPECT_EQ(client::lum::invoke(control(res::kIdDialpadButton)), c.enabled);
        client().pump();
        EXPECT_EQ(isOpen(), c.enabled);
        EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryPanel::OnDialPadClick"},
                                            {"msg", "[Orlim]-[UI_ACTION]-[COMMAND]-[53405]-[Dialpad button clicked]"}}),
                  c.enabled ? 1u : 0u);
    }
}

TEST_F(OpeningTest, TheFilterPassClosesTheDialpadAndResetsTheClientsOne) {
    add({makeRecord({.id = 1, .name = "Ada"})});
    open();
    tap("12");
    // Clearing here keeps whatever the first add and the opening recorded out of the count, so the
    // one command expected below is caused by the second add.
    Session::clearTranscript();
    add({makeRecord({.id = 2, .name = "Ben"})});  // the list changes: the filters are applied again
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(shown(res::kIdListContainer));
    EXPECT_TRUE(shown(res::kObjFilterBar));
    EXPECT_EQ(Session::count("command.run", {{"name", "HubWindowShowDialpad"},
                                             {"reset", "0"},
                                             {"properties", "needResetDialpad=true"}}),
              1u);
    // The field is read only after reopening, which shows that the number outlived the close as
    // well as the reset command.
    open();
    EXPECT_EQ(fieldText(), L"12") << "closing by the filters keeps the number";
}

}  // namespace
}  // namespace chtest
