// The kind and line filter drop-downs of the Recents filter bar. Each handles the drop-down window
// while it is popped: a choice sets the panel's filter, the toolkit's closed notification destroys
// the window (the next click makes a new one). UI thread.
#pragma once

#include "lum/lumwindowimpl.h"

class OrlimCallHistoryPanel;

class CallHistoryFilterDlg : public CLumHookedWindowImpl<CallHistoryFilterDlg, CLumWindow> {
public:
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    void SetPanel(OrlimCallHistoryPanel* panel) { m_panel = panel; }
    void SetWindow(HWND window) { m_window = window; }
    HWND GetDropDown() const { return m_window; }

private:
    HWND m_window = nullptr;
    OrlimCallHistoryPanel* m_panel = nullptr;  // not owned: the panel owns this dialog
};

class CallHistoryLineFilterDlg : public CLumHookedWindowImpl<CallHistoryLineFilterDlg, CLumWindow> {
public:
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // Writes the client's current lines into the drop-down's items (more than eight get items of
    // their own).
    void FillLineList();

    void SetPanel(OrlimCallHistoryPanel* panel) { m_panel = panel; }
    void SetWindow(HWND window) { m_window = window; }
    void SetLineFilterButton(HWND button) { m_lineFilterButton = button; }
    HWND GetDropDown() const { return m_window; }

private:
    HWND m_window = nullptr;
    OrlimCallHistoryPanel* m_panel = nullptr;  // not owned
    HWND m_lineFilterButton = nullptr;
};
