/*
 * Handles clicks in the two filter drop-downs, one for the kind of call and one for the line, and
 * fills the line list. A click arrives as WM_COMMAND, its id is turned into a position counted
 * from the "all" item, the popup is closed, and the panel is told the new filter. The closed
 * notification then destroys the drop-down window. Line items stand for positions in the current
 * line list, so filling and clicking must count the lines the same way.
 */
#include "panel/callhistoryfilterdlg.h"

#include <string>

#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/telephonyutils.h"
#include "resources/ids.h"
#include "varnel/telephony.h"

namespace {

constexpr int kLayoutLineSlots = 8;

// The toolkit's closed notification: the drop-down goes with its popup, the next click builds a
// fresh one. TRUE when `message` was that notification.
BOOL onPopupClosed(UINT message, HWND& window, LRESULT& result) {
    // The member is cleared before the window is destroyed, so a message that arrives during the
    // destruction finds null and cannot destroy it twice.
    if (message != LUM_WM_POPUPCLOSED) return FALSE;
    HWND gone = window;
    window = nullptr;
    if (gone) lumDestroyWindow(gone);
    result = 0;
    return TRUE;
}

}  // namespace

BOOL CallHistoryFilterDlg::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    if (uMsg == WM_COMMAND) {
        const int id = LOWORD(wParam);
        // Ids outside the kind items are left unhandled, so that others can take them.
        if (id < res::kIdKindItemAll || id > res::kIdKindItemMissed) return FALSE;
        if (CLumApp* app = lumGetApp20190619(m_window)) app->ClosePopup(TRUE);
        // The filter is the item's distance from the first one, so the ids must be consecutive and
        // in the order of the panel's filter values.
        if (m_panel) m_panel->SetKindFilter(id - res::kIdKindItemAll);
        lResult = 0;
        return TRUE;
    }
    return onPopupClosed(uMsg, m_window, lResult);
}

BOOL CallHistoryLineFilterDlg::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                                                    DWORD) {
    if (uMsg == WM_COMMAND) {
        const int id = LOWORD(wParam);
        if (id < res::kIdLineItemAll || id > res::kIdLineCommandLast) return FALSE;
        const unsigned k = static_cast<unsigned>(id - res::kIdLineItemAll);
        if (CLumApp* app = lumGetApp20190619(m_window))
            app->ClosePopup(m_lineFilterButton && app->GetFocus() == m_lineFilterButton);
        // The item is mapped by its position in the lines as they are now, not by its tag.
        auto lines = TelephonyUtils::GetLines(g_serviceFactory);
        // With no lines the panel's filter is left as it is.
        if (m_panel && !lines.empty()) {
            std::uint32_t lineId = 0;
            // Position 0 is "all" and gives line id 0; position 3 gives the id of lines[2]. A
            // position past the end, possible if lines went away while the popup was open, or a
            // null line also falls back to 0.
            if (k != 0 && k <= lines.size() && lines[k - 1]) lineId = lines[k - 1]->getId();
            m_panel->SetLineFilter(static_cast<std::int32_t>(lineId));
        }
        lResult = 0;
        return TRUE;
    }
    return onPopupClosed(uMsg, m_window, lResult);
}

void CallHistoryLineFilterDlg::FillLineList() {
    auto lines = TelephonyUtils::GetLines(g_serviceFactory);
    if (lines.empty() || !m_window) return;
    HWND firstSlot = lumGetDlgItem(m_window, res::kObjLineItem1);
    HWND slotParent = lumGetParent(firstSlot);
    std::size_t filled = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // Skipped without moving later lines up: the index i must keep matching the position the
        // click handler computes.
        if (!line) continue;
        std::string label = line->getLabel();
        if (label.empty()) label = line->getDescription();
        const std::wstring wideLabel = orlim::toWideString(label);
        // The label is the format's argument, never part of the format.
        const std::wstring text = LUMLocalizationHelper::GetLocalizedCString(
            g_resourceInstance, res::kStrLineLabel, static_cast<int>(line->getId()), wideLabel.c_str());
        HWND item = nullptr;
        // The first eight lines use the layout's own slots. From the ninth on (i = 8) an item is
        // created from the first slot's layout, given a command id by its position, and shown.
        if (i < kLayoutLineSlots) {
            item = lumGetDlgItem(m_window, res::kObjLineItem1 + static_cast<UINT>(i));
        } else if (slotParent) {
            lumCreateByObjectID(&item, slotParent, g_moduleInstance, res::kObjLineItem1, nullptr, 0);
            lumSetDlgCtrlID(item, res::kIdLineItem1 + static_cast<UINT>(i));
            lumShowWindow(item, TRUE);
        }
        lumSetTag(item, static_cast<LONG_PTR>(line->getId()));
        lumSetWindowText(item, text);
        filled = i + 1;
    }
    // Hides the slots after the last filled one: with three lines, slots 3 to 7. With eight or
    // more there is nothing to hide.
    for (std::size_t i = filled; i < kLayoutLineSlots; ++i)
        lumShowWindow(lumGetDlgItem(m_window, res::kObjLineItem1 + static_cast<UINT>(i)), FALSE);
}
