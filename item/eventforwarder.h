// Input surface of a row: subclasses the transparent button that covers the whole row and passes
// the pointer and key input it receives on to the row's window. UI thread; owned by the row.
#pragma once

#include "lum/lumtypes.h"
#include "lum/lumwindowimpl.h"

class EventForwarder : public CLumWindowImpl<EventForwarder, CLumWindow> {
public:
    explicit EventForwarder(HWND target) : m_target(target) {}

    // Pointer messages go to the target and on to the button; key messages end at the target.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    HWND m_target;
};
