/*
 * Passes the scroll box's position changes to the owner's callback; other messages return FALSE.
 */
#include "panel/scrollboxcontainer.h"

BOOL ScrollboxContainer::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                              DWORD) {
    if (uMsg != LUM_WM_SCROLLPOSCHANGED) return FALSE;
    if (wParam == 0) {
        const auto* position = reinterpret_cast<const float*>(lParam);
        // A null pointer reports 0; a negative position reports nothing.
        if (!position || *position >= 0) {
            if (m_onPosition) m_onPosition(position ? *position : 0.0f);
        }
    }
    lResult = 0;
    return TRUE;
}
