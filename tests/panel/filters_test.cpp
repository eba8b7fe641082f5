// Kind and line filters through the filter bar's drop-downs, and the empty state they can cause.
#include <gtest/gtest.h>

#include <optional>

#include "client/lum/toolkit.h"
#include "lum/lumwindow.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

using Names = std::vector<std::wstring>;

// Drives the kind and line drop-downs with clicks and compares the rows in view, the button texts
// and the popups' geometry with what the chosen filters allow. Tests start from four records
// spread over three call types and two lines. chooseKind and chooseLine open a popup, pick an item
// by control id and pump the client, so the filter has taken effect when the checks run. Tests
// about lines call useLines first, with data built by line(). rows() also counts rows that a
// filter hides, while visibleNames() lists the shown ones from top to bottom.
std::shared_ptr<client::LineData> line(std::uint32_t id, std::string label, std::string description = "") {
    auto l = std::make_shared<client::LineData>();
    l->id = id;
    l->label = std::move(label);
    l->description = std::move(description);
    l->status = 1;
    return l;
}

class FiltersTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        add({makeRecord({.id = 1, .name = "missed-1", .callType = 1, .lineId = 1}),
             makeRecord({.id = 2, .name = "out-1", .callType = 2, .lineId = 1}),
             makeRecord({.id = 3, .name = "in-2", .callType = 3, .lineId = 2}),
             makeRecord({.id = 4, .name = "missed-2", .callType = 1, .lineId = 2})});
    }

    // Opens the kind drop-down with a click and chooses an item by its control id.
    void chooseKind(unsigned itemId) {
        // The drop-down must be closed on entry, because a click on the button of an open one
        // closes it. A failed ASSERT leaves just this helper, and the calling test runs on.
        client::lum::click(control(res::kIdKindFilterButton));
        ASSERT_NE(client::lum::openedPopup(), nullptr);
        ASSERT_TRUE(client::lum::choosePopupItem(itemId));
        client().pump();
    }
    // Items are addressed by their place in the list: kIdLineItem1 is the first line, kIdLineItem1
    // + 1 the second, and kIdLineItemAll lifts the filter.
    void chooseLine(unsigned itemId) {
        client::lum::click(control(res::kIdLineFilterButton));
        ASSERT_NE(client::lum::openedPopup(), nullptr);
        ASSERT_TRUE(client::lum::choosePopupItem(itemId));
        client().pump();
    }
    // The client's lines, and its notification that several are in use now.
    void useLines(std::vector<std::shared_ptr<client::LineData>> lines) {
        // The lines are in place before the notification goes out, so whoever handles it finds
        // them. The queried interface is a counted reference and is released after the call.
        services().telephony->setMultiline(true);
        services().telephony->setLines(std::move(lines));
        auto* events = client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
        ASSERT_NE(events, nullptr);
        events->onMultilineAvailable();
        events->Release();
        client().pump();
    }
    // A control that can't be inspected yields an empty text, so the caller's comparison fails
    // instead of the test crashing.
    std::wstring buttonText(unsigned id) const {
        auto info = client::lum::inspect(control(id));
        return info ? info->text : L"";
    }
};

TEST_F(FiltersTest, EachKindShowsOnlyItsCallType) {
    struct Case {
        unsigned item;
        Names shown;
        const wchar_t* buttonText;
    };
    const Case kCases[] = {
        {res::kIdKindItemMissed, {L"missed-2", L"missed-1"}, L"Missed"},
        {res::kIdKindItemOutgoing, {L"out-1"}, L"Outgoing"},
        {res::kIdKindItemIncoming, {L"in-2"}, L"Incoming"},
        {res::kIdKindItemAll, {L"missed-2", L"in-2", L"out-1", L"missed-1"}, L"All"},
    };
    // The filter isn't reset between cases, so each case must also bring back rows the previous
    // one hid: out-1 is hidden under Missed and has to reappear under Outgoing.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.item);
        chooseKind(c.item);
        EXPECT_EQ(visibleNames(), c.shown);
        EXPECT_EQ(buttonText(res::kIdKindFilterButton), c.buttonText);
        EXPECT_EQ(rows().size(), 4u) << "filtering never removes rows";
        EXPECT_EQ(client::lum::openedPopup(), nullptr) << "a choice closes the drop-down";
    }
}

// Every combination of kind and line in turn, each reached from another: each switch shows
// exactly the rows that pass, however they were shown before, and stacks them without gaps.
TEST_F(FiltersTest, SwitchesInTurnShowExactlyTheRowsThatPassStackedInListOrder) {
    useLines({line(1, "Office"), line(2, "Home")});
    add({makeRecord({.id = 6, .name = "secret", .callType = 1, .lineId = 1, .hidden = true})});
    struct Row {
        const wchar_t* name;
        std::int32_t callType;
        std::uint32_t lineId;
    };
    // In list order; the hidden record never shows.
    const Row kRows[] = {{L"missed-2", 1, 2}, {L"in-2", 3, 2}, {L"out-1", 2, 1}, {L"missed-1", 1, 1}};
    struct Kind {
        unsigned item;
        std::int32_t callType;  // 0: every type
    };
    const Kind kKinds[] = {{res::kIdKindItemMissed, 1},
                           {res::kIdKindItemOutgoing, 2},
                           {res::kIdKindItemIncoming, 3},
                           {res::kIdKindItemAll, 0}};
    struct Line {
        unsigned item;
        std::uint32_t lineId;  // 0: every line
    };
    const Line kLines[] = {{res::kIdLineItem1, 1}, {res::kIdLineItem1 + 1, 2}, {res::kIdLineItemAll, 0}};
    // These are indexes into kKinds and kLines, not ids. They remember the active filters so that
    // an unchanged one isn't chosen again.
    std::size_t kind = 3, lineAt = 2;  // all kinds on all lines
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(kKinds); ++k)
            for (std::size_t n = 0; n < std::size(kLines); ++n) {
                // Down the lines on one kind, up them on the next: one filter changes per switch.
                const std::size_t l = k % 2 == 0 ? n : std::size(kLines) - 1 - n;
                SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(k) + ", line " +
                             std::to_string(l));
                if (k != kind) chooseKind(kKinds[k].item);
                if (l != lineAt) chooseLine(kLines[l].item);
                kind = k;
                lineAt = l;
                Names expected;
                for (const Row& r : kRows)
                    if ((kKinds[k].callType == 0 || r.callType == kKinds[k].callType) &&
                        (kLines[l].lineId == 0 || r.lineId == kLines[l].lineId))
                        expected.push_back(r.name);
                ASSERT_EQ(visibleNames(), expected);
                EXPECT_EQ(isVisible(control(res::kIdEmptyView)), expected.empty());
                float bottom = 0;
                bool first = true;
                // A hidden row must give up its space: the top of a shown row equals the bottom of
                // the shown row before it. The first one has no predecessor to compare with.
                for (HWND row : visibleRows()) {
                    RECTF rect{};
                    ASSERT_TRUE(lumGetWindowRect(row, &rect));
                    if (!first) {
                        EXPECT_FLOAT_EQ(rect.top, bottom) << "shown rows follow each other";
                    }
                    bottom = rect.bottom;
                    first = false;
                }
            }
}

TEST_F(FiltersTest, ChoosingTheActiveKindOnlyTraces) {
    chooseKind(res::kIdKindItemMissed);
    // Clearing here drops the trace and the commands of the first choice, leaving just what the
    // repeated one causes. HubWindowShowDialpad serves as the sign of a filter run, since applying
    // a filter issues it.
    Session::clearTranscript();
    chooseKind(res::kIdKindItemMissed);
    std::size_t traces = 0;
    for (const auto& e : Session::events("log.ui"))
        if (e.field("msg").find("-[35781]-[Call history type filter selected]") != std::string::npos) ++traces;
    EXPECT_EQ(traces, 1u);
    EXPECT_EQ(Session::count("command.run", {{"name", "HubWindowShowDialpad"}}), 0u) << "filters not applied again";
}

TEST_F(FiltersTest, KindAndLineCombine) {
    useLines({line(1, "Office"), line(2, "Home")});
    chooseKind(res::kIdKindItemMissed);
    chooseLine(res::kIdLineItem1 + 1);  // the second line: id 2
    EXPECT_EQ(visibleNames(), (Names{L"missed-2"}));
    EXPECT_EQ(buttonText(res::kIdLineFilterButton), L"Line2");
    chooseLine(res::kIdLineItemAll);
    EXPECT_EQ(visibleNames(), (Names{L"missed-2", L"missed-1"}));
    EXPECT_EQ(buttonText(res::kIdLineFilterButton), L"All Lines");
}

TEST_F(FiltersTest, AFilterThatHidesEveryRowShowsTheEmptyState) {
    // Id 2 is the sole outgoing record. Three rows remain in the list, so the empty view appears
    // because none passes the filter, not because the history is empty.
    remove({2});
    chooseKind(res::kIdKindItemOutgoing);
    EXPECT_TRUE(visibleNames().empty());
    EXPECT_TRUE(isVisible(control(res::kIdEmptyView)));
    client().pump();
    auto title = client::lum::inspect(control(res::kIdEmptyTitle));
    auto subtitle = client::lum::inspect(control(res::kIdEmptySubtitle));
    ASSERT_TRUE(title && subtitle);
    EXPECT_EQ(title->text, L"Calls");
    EXPECT_EQ(subtitle->text, L"You have no recent calls.");
    chooseKind(res::kIdKindItemAll);
    EXPECT_FALSE(isVisible(control(res::kIdEmptyView)));
}

TEST_F(FiltersTest, ClickingTheButtonAgainClosesItsDropDown) {
    client::lum::click(control(res::kIdKindFilterButton));
    ASSERT_NE(client::lum::openedPopup(), nullptr);
    client::lum::click(control(res::kIdKindFilterButton));
    // No item was chosen, so closing this way must leave the filter as it was, with all four rows
    // in view.
    client().pump();
    EXPECT_EQ(client::lum::openedPopup(), nullptr);
    EXPECT_EQ(visibleNames().size(), 4u);
}

// The drop-down hangs from its button's bottom edge and keeps its size in units on a screen of any
// DPI; clicking the item under the pointer's pixel chooses it.
TEST_F(FiltersTest, TheKindDropDownHangsUnderItsButtonAtEveryDpi) {
    HWND button = control(res::kIdKindFilterButton);
    std::optional<RECTF> atDefault;
    // 96 has to come first, because the first pass supplies the reference that the other densities
    // are measured against.
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        client::lum::setDpi(hub(), dpi);
        client().pump();
        client::lum::click(button);
        HWND popup = client::lum::openedPopup();
        ASSERT_NE(popup, nullptr);
        auto placed = client::lum::inspect(popup);
        auto below = client::lum::inspect(button);
        ASSERT_TRUE(placed && below);
        // screenRect is in pixels and the client rectangle in units, so one must be scaled to
        // compare them. At 144 DPI the factor is 1.5, and a popup 100 units wide covers 150
        // pixels.
        const float pixelsPerUnit = static_cast<float>(dpi) / 96.0f;
        EXPECT_NEAR(placed->screenRect.top, below->screenRect.bottom, 1.0f);
        RECTF units{};
        lumGetClientRect(popup, &units);
        EXPECT_NEAR(placed->screenRect.right - placed->screenRect.left, (units.right - units.left) * pixelsPerUnit, 1.0f);
        // Its place relative to the button, in units, is the same as at 96 DPI.
        const RECTF relative{(placed->screenRect.left - below->screenRect.left) / pixelsPerUnit,
                             (placed->screenRect.top - below->screenRect.top) / pixelsPerUnit, units.right - units.left,
                             units.bottom - units.top};
        // The right and bottom members of relative hold the width and height here, not edges.
        if (!atDefault) atDefault = relative;
        EXPECT_NEAR(relative.left, atDefault->left, 1.0f);
        EXPECT_NEAR(relative.top, atDefault->top, 1.0f);
        // MoveWindow places in whole pixels.
        EXPECT_NEAR(relative.right, atDefault->right, 1.0f);
        EXPECT_NEAR(relative.bottom, atDefault->bottom, 1.0f);

        // The pixel must belong to the popup itself; if another window were hit there, clickAt
        // would be testing the wrong target.
        auto [host, pixel] = client::lum::pointOver(lumGetDlgItem(popup, res::kIdKindItemMissed));
        ASSERT_EQ(host, popup);
        EXPECT_NE(client::lum::clickAt(host, pixel), nullptr);
        client().pump();
        EXPECT_EQ(visibleNames(), (Names{L"missed-2", L"missed-1"}));
        // Returns to the unfiltered list, so that choosing Missed in the next pass is a real
        // change again.
        chooseKind(res::kIdKindItemAll);
    }
}

TEST_F(FiltersTest, LineDropDownHeightFollowsTheNumberOfLines) {
    useLines({line(1, "A"), line(2, "B"), line(3, "")});
    client::lum::click(control(res::kIdLineFilterButton));
    HWND popup = client::lum::openedPopup();
    ASSERT_NE(popup, nullptr);
    auto three = client::lum::inspect(popup);
    ASSERT_TRUE(three);
    // The popup has to be closed first, or the next click on the button would close it instead of
    // opening one with ten lines.
    client::lum::dismissPopup();
    client().pump();

    std::vector<std::shared_ptr<client::LineData>> ten;
    for (std::uint32_t i = 1; i <= 10; ++i) ten.push_back(line(i, i == 3 ? "" : "L" + std::to_string(i), "desc"));
    // The test sends no onMultilineAvailable this time, so the drop-down has to pick up the new
    // lines without it.
    services().telephony->setLines(ten);
    client::lum::click(control(res::kIdLineFilterButton));
    popup = client::lum::openedPopup();
    ASSERT_NE(popup, nullptr);
    auto tenInfo = client::lum::inspect(popup);
    ASSERT_TRUE(tenInfo);
    const float threeHeight = three->screenRect.bottom - three->screenRect.top;
    const float tenHeight = tenInfo->screenRect.bottom - tenInfo->screenRect.top;
    // A line takes 30 units. The two offsets in the message meet at eight lines: three are 5 * 30
    // = 150 shorter, ten are 2 * 30 = 60 taller, 210 in all.
    EXPECT_FLOAT_EQ(tenHeight - threeHeight, 7 * 30.0f) << "150 shorter for 3 lines, 60 taller for 10";
    EXPECT_NE(lumGetDlgItem(popup, 53476), nullptr);
    EXPECT_NE(lumGetDlgItem(popup, 53477), nullptr);
    // The third line was built with an empty label and the description "desc", so the description
    // takes the label's place after the "Line3: " prefix.
    auto third = client::lum::inspect(lumGetDlgItem(popup, res::kIdLineItem1 + 2));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->text, L"Line3: desc") << "an empty first text falls back to the second";
    ASSERT_TRUE(client::lum::choosePopupItem(53477));  // the tenth line
    client().pump();
    EXPECT_EQ(buttonText(res::kIdLineFilterButton), L"Line10");
}

TEST_F(FiltersTest, AHistoryChangeHidesExcludedRowsButDoesNotReshowHiddenOnes) {
    chooseKind(res::kIdKindItemMissed);
    // An outgoing call arrives while Missed is active, so its new row must be hidden at once,
    // without the filter being chosen again.
    add({makeRecord({.id = 5, .name = "out-new", .callType = 2})});
    EXPECT_EQ(visibleNames(), (Names{L"missed-2", L"missed-1"}));
}

TEST_F(FiltersTest, UnderAFilterTheEmptyStateFollowsTheRowsThatPassAsTheHistoryChanges) {
    chooseKind(res::kIdKindItemOutgoing);
    add({makeRecord({.id = 7, .name = "missed-new", .callType = 1})});
    EXPECT_EQ(visibleNames(), (Names{L"out-1"}));
    EXPECT_FALSE(isVisible(control(res::kIdEmptyView)));
    add({makeRecord({.id = 8, .name = "out-new", .callType = 2})});
    // Storing id 2 again with call type 1 replaces out-1, which then no longer passes. out-new
    // still does, so the empty view must stay away until id 8 is removed.
    add({makeRecord({.id = 2, .name = "out-1", .callType = 1})});  // now a missed call
    EXPECT_EQ(visibleNames(), (Names{L"out-new"}));
    EXPECT_FALSE(isVisible(control(res::kIdEmptyView)));
    remove({8});
    EXPECT_TRUE(visibleNames().empty());
    EXPECT_TRUE(isVisible(control(res::kIdEmptyView))) << "no row passes the filter any more";
    add({makeRecord({.id = 9, .name = "out-9", .callType = 2})});
    EXPECT_EQ(visibleNames(), (Names{L"out-9"}));
    EXPECT_FALSE(isVisible(control(res::kIdEmptyView)));
    chooseKind(res::kIdKindItemAll);
    // Four records at the start, plus ids 7, 8 and 9, minus the removed 8, make six; id 2 was
    // replaced and doesn't count twice.
    EXPECT_EQ(visibleNames().size(), 6u);
}

TEST_F(FiltersTest, AHiddenRecordIsNeverShown) {
    add({makeRecord({.id = 6, .name = "secret", .hidden = true})});
    // Going to Missed and back makes the panel show rows again, the moment when a hidden record
    // could slip in. It still has a row, hence the count of five.
    chooseKind(res::kIdKindItemMissed);
    chooseKind(res::kIdKindItemAll);
    for (const auto& name : visibleNames()) EXPECT_NE(name, L"secret");
    EXPECT_EQ(rows().size(), 5u);
}

TEST_F(FiltersTest, ApplyingFiltersRestoresTheListAndResetsTheClientDialpad) {
    chooseKind(res::kIdKindItemIncoming);
    auto runs = Session::events("command.run");
    bool found = false;
    // The command must carry the reset property as well; its name alone isn't enough.
    for (const auto& e : runs)
        if (e.field("name") == "HubWindowShowDialpad" && e.field("properties").find("needResetDialpad=true") != std::string::npos)
            found = true;
    EXPECT_TRUE(found);
    EXPECT_FALSE(isVisible(control(res::kIdDialpadContainer)));
    EXPECT_TRUE(isVisible(control(res::kIdListContainer)));
}

}  // namespace
}  // namespace chtest
