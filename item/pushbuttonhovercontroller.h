// Subclasses a row's call button so that the pointer over the button still counts as over the row:
// pointer moves and leaves are handled by the row. UI thread; owned by the row.
#pragma once

#include "lum/lumtypes.h"
#include "lum/lumwindowimpl.h"

class PushButtonHoverController : public CLumWindowImpl<PushButtonHoverController, CLumWindow> {
public:
    explicit PushButtonHoverController(HWND row) : m_row(row) {}

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    HWND m_row;
};
