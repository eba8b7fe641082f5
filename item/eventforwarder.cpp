/*
 * Relays a fixed set of mouse and key messages with unchanged parameters; the return value decides
 * whether the subclassed button also gets to handle the message.
 */
#include "item/eventforwarder.h"

#include "lum/lumwindow.h"

BOOL EventForwarder::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        lumSendMessage(m_target, uMsg, wParam, lParam);
        return FALSE;
    case WM_KEYDOWN:
    case WM_KEYUP:
        lumSendMessage(m_target, uMsg, wParam, lParam);
        lResult = 0;
        return TRUE;
    default:
        return FALSE;
    }
}
