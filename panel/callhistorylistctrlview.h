// The Recents list control: the toolkit list with the panel's keyboard rules and its selection
// callback. UI thread.
#pragma once

#include <memory>

#include "lum/lumlistctrl.h"
#include "panel/panelhelpers.h"

class CallHistoryListCtrlView : public CLumListCtrlView {
public:
    // Weak: the panel owns the list, a strong reference back would keep the panel alive.
    void SetSelectionCallback(std::weak_ptr<SelectionCallback> callback) { m_selectionCallback = std::move(callback); }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    bool onChar(UINT character);
    void onSetFocus();
    bool onKeyDown(UINT virtualKey);

    std::weak_ptr<SelectionCallback> m_selectionCallback;
};
