// The lines the panel and its parts write for what happens on the tab, as the client reads them:
// level, writing method and message, word for word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/lum/toolkit.h"
#include "client/utils/popupmenus.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Plays tab, multiline, connection, mouse, size and zoom events against a panel with a detail
// area, then looks up the resulting log lines in the session transcript. The fixture turns all log
// levels on, and the helpers deliver an event or check a table of expected lines. Each test adds
// its record first and clears the transcript afterwards, so that lines from building the panel
// can't satisfy an expectation. Events are followed by a pump before the lines are read.
class ViewLinesTest : public PanelFixture {
protected:
    // Set in the constructor because gtest calls SetUp only after construction, so the flag is in
    // place when PanelFixture::SetUp runs.
    ViewLinesTest() { m_withDetailArea = true; }
    void SetUp() override {
        PanelFixture::SetUp();
        host().setAllLogLevels(true);
        host().setUiTraceEnabled(false);  // no window path in the trace copies
    }
    void TearDown() override {
        // The choices are reached through a free function and not through the fixture, so they are
        // cleared here to keep them from reaching the next test.
        client::clearPopupMenuChoices();
        PanelFixture::TearDown();
    }
    // Takes a plain function pointer, so only lambdas without captures fit. The query hands over a
    // reference, which is released once the event is delivered. A failed ASSERT leaves just this
    // helper, and the calling test goes on.
    void multiline(void (*event)(IOrlimMultilineEvents*)) {
        auto* sink = client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
        ASSERT_NE(sink, nullptr);
        event(sink);
        sink->Release();
        client().pump();
    }
};

struct Line {
    const char* kind;  // "log" or "log.ui" (the copy of a trace record)
    int level;
    const char* function;
    const char* message;
};

// Looks for each line on its own: order isn't checked, and a line written more than once still
// passes. The message in the trace tells which entry of the table failed.
void expectLines(const std::vector<Line>& lines) {
    for (const auto& l : lines) {
        SCOPED_TRACE(l.message);
        EXPECT_GE(Session::count(l.kind, {{"level", std::to_string(l.level)}, {"func", l.function}, {"msg", l.message}}),
                  1u);
    }
}

TEST_F(ViewLinesTest, TabMultilineAndConnectionEventsWriteTheirLines) {
    add({makeRecord({.id = 1, .name = "Alice", .lineId = 2})});
    Session::clearTranscript();

    client().tabSelected();
    client().tabDeselected();
    multiline([](IOrlimMultilineEvents* s) { s->onMultilineEnabled(); });
    multiline([](IOrlimMultilineEvents* s) { s->onMultilineDisabled(); });
    multiline([](IOrlimMultilineEvents* s) { s->onMultilineAvailable(); });
    multiline([](IOrlimMultilineEvents* s) { s->onMultilineUnavailable(); });
    // Statuses 1, 3 and 5 come out as Connecting, ConnectedInKELBMode and ConnectionTerminated. 9
    // has no name and leaves the brackets empty, which the last expected line covers.
    for (std::int32_t status : {1, 3, 5, 9}) {
        services().telephony->setConnectionStatus(status);
        client().pump();
    }
    expectLines({
        {"log", 5, "OrlimCallHistoryPanel::onTabSelected", "Call Hisotry tab selected!"},
        {"log", 5, "OrlimCallHistoryPanel::onTabDeselected", "Call Hisotry tab deselected!"},
        {"log", 5, "OrlimCallHistoryPanel::onMultilineEnabled", "Multiline is enabled, refresh panel"},
        {"log", 5, "OrlimCallHistoryPanel::onMultilineDisabled", "Multiline is disabled, refresh panel"},
        {"log", 5, "OrlimCallHistoryPanel::onMultilineAvailable", "Multiline is available, refresh panel"},
        {"log", 5, "OrlimCallHistoryPanel::onMultilineUnavailable", "Multiline is unavailable, refresh panel"},
        {"log", 5, "OrlimCallHistoryPanel::OnConnectionStatusChanged",
         "OnConnectionStatusChanged - received event [Connecting]"},
        {"log", 5, "OrlimCallHistoryPanel::OnConnectionStatusChanged",
         "OnConnectionStatusChanged - received event [ConnectedInKELBMode]"},
        {"log", 5, "OrlimCallHistoryPanel::OnConnectionStatusChanged",
         "OnConnectionStatusChanged - received event [ConnectionTerminated]"},
        {"log", 5, "OrlimCallHistoryPanel::OnConnectionStatusChanged", "OnConnectionStatusChanged - received event []"},
    });
}

TEST_F(ViewLinesTest, ClicksMenuSizeAndZoomWriteTheirLines) {
    add({makeRecord({.id = 1, .name = "Alice", .lineId = 2})});
    Session::clearTranscript();

    client::lum::click(control(res::kIdKindFilterButton));
    // Dismissing the popup leaves the filter unchanged, so the row is still listed for the clicks
    // that follow; the filter line is due for the click alone.
    client::lum::dismissPopup();
    client().pump();
    HWND row = rows().at(0);
    client::lum::click(lumGetDlgItem(row, res::kIdRowButton));
    client().pump();
    client::lum::doubleClick(row);
    client().pump();
    auto info = client::lum::inspect(lumGetDlgItem(row, res::kIdRowButton));
    ASSERT_TRUE(info);
    // WM_CONTEXTMENU carries screen coordinates, so the point is the middle of the button's screen
    // rectangle: edges at 10 and 50 give 30.
    const int x = static_cast<int>((info->screenRect.left + info->screenRect.right) / 2);
    const int y = static_cast<int>((info->screenRect.top + info->screenRect.bottom) / 2);
    lumSendMessage(panelWindow(), WM_CONTEXTMENU, 0, MAKELPARAM(x, y));
    client().pump();
    // Three widths in a row, 400, 0 and 380, with no pump between them. The last line expected
    // below starts from 400, which shows that the 0 didn't replace the remembered width.
    lumSetWindowPos(panelWindow(), nullptr, 0, 0, 400, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    lumSetWindowPos(panelWindow(), nullptr, 0, 0, 0, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    lumSetWindowPos(panelWindow(), nullptr, 0, 0, 380, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    client().pump();
    // 144 is one and a half times the standard 96 dpi. The change goes to the detail area's
    // parent, since the zoom line comes from the detail view.
    client::lum::setDpi(detailParent(), 144);
    client().pump();
    // The bracketed 2 in the item lines matches the record's lineId, not its id, which is 1.
    expectLines({
        {"log.ui", 4, "OrlimCallHistoryPanel::OnKindFilterButtonClicked",
         "[Orlim]-[UI_ACTION]-[COMMAND]-[53452]-[Call history type filter clicked]"},
        {"log.ui", 4, "OrlimCallHistoryItem::OnLButtonUp",
         "[Orlim]-[UI_ACTION]-[UNKNOWN]-[50107]-[Call history item left button click on [2]]"},
        {"log.ui", 4, "OrlimCallHistoryItem::OnLButtonDbClick",
         "[Orlim]-[UI_ACTION]-[UNKNOWN]-[50107]-[Call history item double click to call on [2]]"},
        {"log.ui", 4, "OrlimCallHistoryPanel::OnHistoryContextMenu",
         "[Orlim]-[UI_ACTION]-[MENU]-[0]-[Execute call history menu 0]"},
        {"log.ui", 4, "OrlimCallHistoryDetailView::OnZoomed",
         "[Orlim]-[UI_ACTION]-[MESSAGE]-[0]-[OrlimCallHistoryDetailView onZoomed.]"},
        // A width of 0 is reported but not kept.
        {"log", 5, "OrlimCallHistoryPanel::OnSize", "Total panel width changed from 400 to 0"},
        {"log", 5, "OrlimCallHistoryPanel::OnSize", "Total panel width changed from 400 to 380"},
    });
}

}  // namespace
}  // namespace chtest
