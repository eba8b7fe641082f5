// The panel's context menu "CallHistoryMenu": opened by a right click on a row or by the keyboard's
// menu keys, with the selection as its context; the choice is reported back to the client.
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumwindow.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "resources/ids.h"

namespace {

// Hit testing on the list takes coordinates scaled to this DPI.
constexpr int kDefaultDpi = 96;

bool isDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

HRESULT OrlimCallHistoryPanel::OnHistoryContextMenu(HWND, POINT screenPoint) {
    // The way the menu was opened is read from the key state, not from the arguments. The keyboard
    // path ignores screenPoint and puts the menu at the middle of the selected row.
    const bool byKeyboard = isDown(VK_APPS) || (isDown(VK_F10) && isDown(VK_SHIFT));
    int x = screenPoint.x;
    int y = screenPoint.y;
    if (!byKeyboard) {
        if (lumIsWindowVisible(m_dialpadContainer)) return S_OK;
        POINTF point{static_cast<float>(screenPoint.x), static_cast<float>(screenPoint.y)};
        lumScreenToClient(m_hWnd, &point);
        const int dpi = static_cast<int>(lumGetDPI(m_hWnd));
        // Scales physical pixels to 96 DPI: at 144 DPI, x = 300 becomes 200. A DPI of 0 is left
        // out because MulDiv returns -1 for a zero divisor.
        if (dpi != 0 && dpi != kDefaultDpi) {
            point.x = static_cast<float>(MulDiv(static_cast<int>(point.x), kDefaultDpi, dpi));
            point.y = static_cast<float>(MulDiv(static_cast<int>(point.y), kDefaultDpi, dpi));
        }
        HWND item = m_listCtrl.HitTest(point);
        if (!item) return E_FAIL;
        OrlimCallHistoryItem* row = rowOf(item);
        if (!row) return E_FAIL;
        // A row that is already selected is left alone, so a right click inside a selection of
        // several rows does not reselect just the one.
        if (!row->GetSel()) m_listCtrl.SetSelItem(item, FALSE);
    } else {
        HWND item = m_listCtrl.GetSelectedItem();
        if (!item) return E_FAIL;
        RECTF rect{};
        lumGetWindowRect(item, &rect);
        lumClientToScreen(item, &rect);
        x = static_cast<int>((rect.left + rect.right) / 2);
        y = static_cast<int>((rect.top + rect.bottom) / 2);
    }

    // Must follow the selection change above, or the context would describe the earlier selection.
    SelectionContext context = GetSelectionContext();
    // Stays 0 when the menu is not ready; the trace and the client event still go out with that
    // value.
    LONG command = 0;
    if (m_menuReady && m_menuHost) command = m_menuHost->ShowPopupMenu(m_hWnd, 0, x, y, context);
    TraceUiMenuAction(command, __FILE__, __LINE__, "OrlimCallHistoryPanel::OnHistoryContextMenu");

    if (g_host) {
        IOrlimShellMenuEvents* events = nullptr;
        g_host->QueryInterface(IID_IOrlimShellMenuEvents, reinterpret_cast<void**>(&events));
        if (events) {
            events->onMenuCommand(command, m_menuHost ? m_menuHost->GetMenuId() : 0, context, 0);
            events->Release();
        }
    }
    return S_OK;
}
