// The dial pad's number field and the number it holds: the single source of what is dialled, kept
// across closing and reopening. Made and owned by CallHistoryDialpad; its message handling is
// attached to the field (control 53404) when the dial pad first opens. UI thread.
#pragma once

#include <memory>
#include <string>

#include "lum/lumcontrols.h"
#include "lum/lumwindowimpl.h"

namespace VarnelUnified {
class TelemetryService;
}

class CDialPadEdit : public CLumWindowImpl<CDialPadEdit, CLumEditT> {
public:
    CDialPadEdit();
    ~CDialPadEdit() override;

    // Enter in the field calls the number and clears it; the key goes on to the field, which keeps
    // showing the old text until it changes or the dial pad opens again.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // Hands the number to the client: "HubWindowShowDialpad", "StandardPanelRestoreDialpadIcon"
    // and "makeCall", queued in that order with one shared context; then the telemetry event. The
    // number goes as it is, also when it is empty.
    void MakeCall();
    void ReportDialpadCall();

    const std::wstring& GetNumber() const { return m_number; }
    void SetNumber(std::wstring number) { m_number = std::move(number); }
    void AppendCharacter(wchar_t character) { m_number += character; }
    void ClearNumber() { m_number.clear(); }

private:
    std::wstring m_number;
    std::shared_ptr<VarnelUnified::TelemetryService> m_telemetry;  // may be empty
};
