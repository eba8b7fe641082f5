// The panel's side of the dial pad: its button, opening it in place of the filter bar and the list,
// and closing it on the client's request.
#include "dialpad/callhistorydialpad.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumwindow.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/log.h"
#include "resources/ids.h"

void OrlimCallHistoryPanel::OnDialPadClick() {
    CH_TRACE_ACTION(m_hWnd, L"COMMAND", res::kIdDialpadButton, L"Dialpad button clicked",
                    "OrlimCallHistoryPanel::OnDialPadClick");
    ShowDialpad();
}

void OrlimCallHistoryPanel::ShowDialpad() {
    lumShowWindow(m_dialpadContainer, TRUE);
    lumShowWindow(m_listContainer, FALSE);
    lumShowWindow(m_filterBar, FALSE);
    lumShowWindow(m_emptyStateView, FALSE);
    // The rows' own visibility (the filters'), not the hidden list's.
    std::size_t visibleRows = 0;
    ForEachRow([&](OrlimCallHistoryItem* row) {
        if (row && (lumGetStyle(row->m_hWnd) & WS_VISIBLE)) ++visibleRows;
    });
    if (m_dialpad) m_dialpad->OnDialpadShown(visibleRows == 0);
    m_dialpadOpened = true;
}

void OrlimCallHistoryPanel::HideDialpad() {
    lumShowWindow(m_dialpadContainer, FALSE);
    if (m_dialpad) m_dialpad->RestorePanelViews();
}
