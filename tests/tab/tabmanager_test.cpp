// The tab manager: its windows, the two toolbar ids, command forwarding to the panel and the list
// toolbar's buttons on the focused row; detail toolbar reports with no detail view to take them.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "lum/lumtypes.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

class TabManagerTest : public PanelFixture {
protected:
    // The query hands out a counted reference, so each test that calls this releases the sink when
    // it is done.
    IOrlimToolbar* toolbar() { return client().query<IOrlimToolbar>(IID_IOrlimToolbar); }
};

TEST_F(TabManagerTest, RootAndPanelWindowsAreMadeFromTheirLayoutObjects) {
    // Follows the chain from the tab window to the root, the panel host and the panel. Each step
    // is asserted before the next lookup uses its window.
    HWND root = client::lum::findByObjectId(tabParent(), res::kObjTabRoot);
    ASSERT_NE(root, nullptr);
    HWND host = lumGetDlgItem(root, res::kObjPanelHost);
    ASSERT_NE(host, nullptr);
    EXPECT_NE(lumGetDlgItem(host, res::kObjPanel), nullptr);
    EXPECT_NE(control(res::kIdListContainer), nullptr);
}

TEST_F(TabManagerTest, TwoDistinctToolbarIdsComeFromTheHost) {
    // At least two, not exactly two: the identifiers of the popup menu follow those of the
    // toolbars in the same list.
    ASSERT_GE(identifiers().size(), 2u);
    EXPECT_NE(identifiers()[0], identifiers()[1]);
}

TEST_F(TabManagerTest, DeleteAndPlaceCallCommandsAtTheRootReachThePanel) {
    HWND root = client::lum::findByObjectId(tabParent(), res::kObjTabRoot);
    // Static because the spy is a function without captures, and cleared because it keeps its
    // contents between runs.
    static std::vector<UINT> seen;
    seen.clear();
    LumDelegate spy{nullptr, [](void*, HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) -> BOOL {
                        if (message == WM_COMMAND) seen.push_back(LOWORD(wParam));
                        return FALSE;
                    }};
    ASSERT_TRUE(lumSubclassWindow(panelWindow(), spy));
    // The commands go to the root while the spy sits on the panel, so what it records has been
    // forwarded by the tab manager.
    lumSendMessage(root, WM_COMMAND, MAKEWPARAM(res::kCmdDelete, 0), 0);
    lumSendMessage(root, WM_COMMAND, MAKEWPARAM(res::kCmdPlaceCall, 0), 0);
    lumSendMessage(root, WM_COMMAND, MAKEWPARAM(res::kCmdMenuDelete, 0), 0);  // not forwarded
    lumUnsubclassWindow(panelWindow(), spy);
    // Comparing the whole vector checks the order as well, and that the third command did not get
    // through.
    EXPECT_EQ(seen, (std::vector<UINT>{res::kCmdDelete, res::kCmdPlaceCall}));
}

TEST_F(TabManagerTest, ListToolbarButtonsConfigureOnlyTheFocusedRow) {
    add({makeRecord({.id = 1}), makeRecord({.id = 2})});
    ASSERT_FALSE(identifiers().empty());
    const LONG listToolbar = identifiers()[0];
    IOrlimToolbar* sink = toolbar();
    ASSERT_NE(sink, nullptr);

    // No row focused: the button is recorded, no row changes.
    sink->onToolbarButtonAdded(listToolbar, 7, res::kPicCallOutgoing, nullptr, 0, 1, TRUE, SysAllocString(L"CallButton"),
                               SysAllocString(L"Call"), 0, 0, 0, 0, 0, 0, nullptr);
    // No row may have taken the tooltip "Call" from the report, since none has the focus yet.
    for (HWND row : rows()) {
        auto button = client::lum::inspect(lumGetDlgItem(row, 50155));
        ASSERT_TRUE(button);
        EXPECT_NE(button->tooltip, L"Call");
    }
    // A report for some other toolbar is ignored.
    sink->onToolbarButtonAdded(listToolbar + 50, 8, 0, nullptr, 0, 0, TRUE, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr);

    // The click gives row 1 the focus. The same report is then sent again, with the same button id
    // 7, and this time it has to reach the row.
    client::lum::click(lumGetDlgItem(rows()[1], res::kIdRowButton));
    client().pump();
    sink->onToolbarButtonAdded(listToolbar, 7, res::kPicCallOutgoing, nullptr, 0, 1, TRUE, SysAllocString(L"CallButton"),
                               SysAllocString(L"Call"), 0, 0, 0, 0, 0, 0, nullptr);
    auto focused = client::lum::inspect(lumGetDlgItem(rows()[1], 50155));
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->tooltip, L"Call");
    // The button is named by toolbar id and button id together; the row's button must follow
    // without being added again.
    sink->onToolbarButtonEnabled(listToolbar, 7, 0, FALSE);
    EXPECT_FALSE(client::lum::inspect(lumGetDlgItem(rows()[1], 50155))->enabled);
    sink->Release();
}

TEST_F(TabManagerTest, DetailToolbarButtonsWithoutADetailViewAreIgnored) {
    add({makeRecord({.id = 1})});
    // With a row selected, the missing detail view is the only thing that keeps the reports below
    // from having a target.
    client::lum::click(lumGetDlgItem(rows()[0], res::kIdRowButton));
    client().pump();
    ASSERT_GE(identifiers().size(), 2u);
    IOrlimToolbar* sink = toolbar();
    ASSERT_NE(sink, nullptr);
    sink->onToolbarButtonAdded(identifiers()[1], 7, 0, nullptr, 0, 0, TRUE, SysAllocString(L"CallButton"),
                               SysAllocString(L"Call"), 0, 0, 0, 0, 0, 0, nullptr);
    sink->onToolbarButtonEnabled(identifiers()[1], 7, 0, FALSE);
    sink->onToolbarButtonRemoved(identifiers()[1], 7);
    sink->Release();
    client().pump();
    // The detail view logs under this function name when it takes a button, so a count of zero
    // shows that none of the three reports got that far.
    EXPECT_EQ(Session::count("log", {{"func", "OrlimCallHistoryDetailView::onAddOrUpdateToolbarButton"}}), 0u);
}

}  // namespace
}  // namespace chtest
