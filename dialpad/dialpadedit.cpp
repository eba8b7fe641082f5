/*
 * Turns the number held by the field into client commands. Enter, or a direct call to MakeCall,
 * packs the number into one selection context, queues the commands that share it and then reports
 * the call to telemetry. The telemetry service is fetched once, at construction, and its absence
 * only skips the report.
 */
#include "dialpad/dialpadedit.h"

#include "plugin/globals.h"
#include "pluginutils/commandmanager.h"
#include "pluginutils/selectioncontext.h"
#include "varnel/telemetry.h"

namespace {

// Run in this order: the client resets its own dial pad and its icon, then places the call.
constexpr const char* kCallCommands[] = {"HubWindowShowDialpad", "StandardPanelRestoreDialpadIcon", "makeCall"};
constexpr const char* kTelemetryEvent = "callHistoryDialpad";
constexpr const char* kTelemetryCallOut = "dialpadCallOut";

}  // namespace

CDialPadEdit::CDialPadEdit() : m_telemetry(GetTelemetryService()) {}

CDialPadEdit::~CDialPadEdit() = default;

BOOL CDialPadEdit::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT&, DWORD) {
    if (uMsg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_RETURN)) {
        // MakeCall reads m_number, so it must run before the clearing; the other way round an
        // empty number would be handed over.
        MakeCall();
        ClearNumber();
    }
    return FALSE;
}

void CDialPadEdit::MakeCall() {
    auto context = std::make_shared<OrlimSelectionContextStruct>(false);
    OrlimSelectedItem item;
    item.properties[L"PhoneNumber"] = m_number;
    context->selectedItems.push_back(std::move(item));
    context->contextProperties[L"needResetDialpad"] = L"true";
    // With no command manager nothing is queued, yet the telemetry event is still sent.
    if (auto* commands = CommandManager::instance())
        for (const char* name : kCallCommands) commands->runCommandByNameAsync(name, context);
    ReportDialpadCall();
}

void CDialPadEdit::ReportDialpadCall() {
    if (!m_telemetry) return;
    auto event = m_telemetry->createEvent();
    if (!event) return;
    event->setAttribute(kTelemetryCallOut, "true");
    m_telemetry->sendEvent(kTelemetryEvent, event);
}
