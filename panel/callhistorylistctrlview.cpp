#include "panel/callhistorylistctrlview.h"

#include "resources/ids.h"
#include "win/win.h"

BOOL CallHistoryListCtrlView::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                                   LRESULT& lResult, DWORD dwMsgMapID) {
    switch (uMsg) {
    case WM_CHAR:
        if (onChar(static_cast<UINT>(wParam))) {
            lResult = 0;
            return TRUE;
        }
        break;
    case WM_SETFOCUS:
        onSetFocus();
        break;
    case WM_KEYDOWN:
        if (onKeyDown(static_cast<UINT>(wParam))) {
            lResult = 0;
            return TRUE;
        }
        break;
    case LUM_WM_LISTSELCHANGED:
        if (auto callback = m_selectionCallback.lock()) callback->OnSelectionChanged();
        lResult = 0;
        return TRUE;
    default:
        break;
    }
    return CLumListCtrlView::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

bool CallHistoryListCtrlView::onChar(UINT character) {
    if (character != VK_RETURN && character != VK_SPACE) return false;
    // The row decides how it is called back (a client-to-client call goes to the contact, a row
    // without a name is not called); for a telephony row it sends "Place a call." itself.
    if (HWND selected = GetSelectedItem()) lumSendMessage(selected, WM_CHAR, character, 0);
    return true;
}

void CallHistoryListCtrlView::onSetFocus() {
    // Focus that comes with a press of the left button comes from a click, and its release selects
    // the row clicked: selecting the first row here would count a call as seen that the user never
    // looked at. Focus from the keyboard starts the selection at the top.
    if (GetKeyState(VK_LBUTTON) & 0x8000) return;
    if (!GetSelectedItem() && GetItemCount() > 0) SetSelItem(GetFirstItem(), FALSE);
}

bool CallHistoryListCtrlView::onKeyDown(UINT virtualKey) {
    if (GetItemCount() == 0) return true;
    HWND selected = GetSelectedItem();
    if (virtualKey == VK_UP || virtualKey == VK_DOWN) {
        if (virtualKey == VK_UP && selected && selected == GetFirstItem()) return true;
        if (virtualKey == VK_DOWN && selected && selected == GetItem(GetItemCount() - 1)) return true;
        if (virtualKey == VK_DOWN) SetScrollMoveFactor(1);
        KeyNavigate(virtualKey);
        return true;
    }
    // Enter and Space place the call through the character that follows, once per press.
    if (virtualKey == VK_RETURN || virtualKey == VK_SPACE) return true;
    if (selected) lumSendMessage(selected, WM_KEYDOWN, virtualKey, 0);
    return true;
}
