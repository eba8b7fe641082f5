// The dial pad inside the Recents panel: the number field, backspace, twelve keypad keys with their
// key tones, the call and close buttons. Its windows are the panel's own (the hidden container
// 53406 of the panel layout); the panel makes one dial pad when its window is created, attaches it
// to the container, opens it (ShowDialpad) and tells it the telephony connection status. Calling
// hands the number to the client's "makeCall" command. UI thread throughout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialpad/dialpadedit.h"
#include "lum/lumwindowimpl.h"
#include "varnel/telephony.h"
#include "win/win.h"

// One key of the keypad: its control, the character it adds and its tone (a file of the client's
// installation).
struct DialKey {
    std::int32_t controlId;
    std::wstring_view key;
    std::wstring_view soundFile;
};
// The twelve keys in keypad order: 1 to 9, *, 0, #.
using DialKeyTable = std::array<DialKey, 12>;
const DialKeyTable& GetDialKeyTable();

class CallHistoryDialpad : public CLumWindowImpl<CallHistoryDialpad, CLumWindow> {
public:
    // The panel's filter bar, list container, empty-state view and the dial-pad container (the one
    // that opening shows and closing hides).
    CallHistoryDialpad(HWND filterBar, HWND listView, HWND emptyView, HWND dialpadWindow);
    ~CallHistoryDialpad() override;
    CallHistoryDialpad(const CallHistoryDialpad&) = delete;
    CallHistoryDialpad& operator=(const CallHistoryDialpad&) = delete;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // The panel has shown the dial pad; `openedOnEmptyList` says whether no row was visible, so
    // that closing goes back to the empty state.
    void OnDialpadShown(bool openedOnEmptyList);
    // After the dial pad was hidden: the filter bar (with the focus) and the list or the empty state.
    void RestorePanelViews();
    // Adds `character` at the end of the number, wherever the caret is. Always true.
    bool AppendToNumber(wchar_t character);

    // Command handlers; each answers 0.
    LRESULT OnDialPadNumberClick(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnCallButtonClick(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnCloseButtonClick(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnBackspaceButtonClick(WORD code, WORD id, HWND control, BOOL& handled);

    // The telephony connection status the panel last reported (2 is Connected; 2 at start).
    void SetConnectionStatus(std::int32_t status) { m_connectionStatus = status; }
    std::int32_t GetConnectionStatus() const { return m_connectionStatus; }
    // The call button, known from the first opening on (null before).
    HWND GetCallButton() const { return m_callButton; }
    bool HasNumber() const { return m_numberField && !m_numberField->GetNumber().empty(); }

private:
    void OnCreate();
    void OnChildInput(UINT childId, LumChildInput& input);
    void OnKeyRelease(UINT keyId);
    void OnKeyCharacter(wchar_t character);
    void OnNumberFieldChanged(HWND field);
    void PlayKeySound(const DialKey& key) const;
    void SetFieldText(const std::wstring& text) const;
    void EnableCallButton(bool enable) const;
    bool IsConnected() const;

    HWND m_callButton = nullptr;
    HWND m_filterBar;
    HWND m_listView;
    HWND m_emptyView;
    HWND m_dialpadWindow;
    bool m_openedOnEmptyList = false;
    bool m_longPress = false;
    DWORD m_pressTime = 0;
    UINT m_pressedKey = 0;
    std::unique_ptr<CDialPadEdit> m_numberField;
    std::vector<HWND> m_keypadWindows;
    std::int32_t m_connectionStatus = static_cast<std::int32_t>(VarnelUnified::ConnectionStatus::Connected);
};
