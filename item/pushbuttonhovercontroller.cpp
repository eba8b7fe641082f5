/*
 * Passes the button's pointer moves and leaves to the row and returns the row's result; other
 * messages stay unhandled.
 */
#include "item/pushbuttonhovercontroller.h"

#include "lum/lumwindow.h"

BOOL PushButtonHoverController::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                                     DWORD) {
    if (uMsg != WM_MOUSEMOVE && uMsg != WM_MOUSELEAVE) return FALSE;
    lResult = lumSendMessage(m_row, uMsg, wParam, lParam);
    return TRUE;
}
