// The list's scroll box: reports each new scroll position to the panel (for the presence of the
// rows in view). UI thread.
#pragma once

#include <functional>

#include "lum/lumcontrols.h"
#include "lum/lumwindowimpl.h"

class ScrollboxContainer : public CLumWindowImpl<ScrollboxContainer, CLumScrollBox> {
public:
    explicit ScrollboxContainer(std::function<void(float)> onPosition) : m_onPosition(std::move(onPosition)) {}

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    std::function<void(float)> m_onPosition;
};
