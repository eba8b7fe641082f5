// Calling back from the history: the selected rows' numbers on the recorded line, the primary line
// after the user agreed, or as one conference.
#include <string>

#include "com/bstr.h"
#include "host/iids.h"
#include "item/orlimcallhistoryitem.h"
#include "panel/hostmessagebox.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/telephonyutils.h"
#include "resources/ids.h"
#include "util/securestring.h"
#include "varnel/telephony.h"

namespace {

// Places calls from the selected history rows. OnPlaceCall checks the telephony connection first,
// then gathers the distinct numbers: two or more go out as one conference, while a single one goes
// out by makeCall or, in multiline mode, normally by makeCallOnLine. In that mode
// IsLineUnavailable judges the line stored with the record, and ShowLineUnavailableConfirmWindow
// asks about the primary line when that one cannot be used. The choice is made anew on each
// request, from the rows, m_multiline and the telephony service.
constexpr std::int32_t kLineStatusUnusable = 7;
constexpr std::int32_t kDialResultAccepted = 1;
// Starting value of the dialog result. It differs from the accepted value, so a dialog that could
// not be shown counts as a refusal and no call is placed.
constexpr std::int32_t kDialResultUndecided = 2;
constexpr LONG kMessageBoxValue = 1;

// Just two connection states allow a call; any other status, like a missing service, gives false.
bool canPlaceCalls(const std::shared_ptr<VarnelUnified::TelephonyService>& telephony) {
    if (!telephony) return false;
    const auto status = static_cast<VarnelUnified::ConnectionStatus>(telephony->getConnectionStatus());
    return status == VarnelUnified::ConnectionStatus::Connected ||
           status == VarnelUnified::ConnectionStatus::ConnectedInKELBMode;
}

}  // namespace

bool OrlimCallHistoryPanel::IsLineUnavailable(std::uint32_t lineId) const {
    const auto line = TelephonyUtils::GetLineByIDWithAllStatus(g_serviceFactory, lineId);
    if (!line || line->getStatus() == kLineStatusUnusable) return true;
    // A call recorded without a line cannot be called back on "its" line.
    return lineId == 0;
}

// Writes dialResult only after the box was shown. When a text is missing or Show fails, the
// caller's value stays, so the caller must pass in one that does not mean acceptance.
HRESULT OrlimCallHistoryPanel::ShowLineUnavailableConfirmWindow(std::int32_t& dialResult, UINT headingId,
                                                                std::int32_t primaryLineId) {
    HostMessageBox box;
    OrlimMessageBoxParams& params = box.params;
    params.caption = g_host ? g_host->getMessageBoxCaption() : SysAllocString(L"");
    params.heading = SysAllocString(LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, headingId).c_str());
    const std::wstring primary = std::to_wstring(primaryLineId);
    params.body = SysAllocString(
        LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrCallBackOnCurrentLine, primary.c_str())
            .c_str());
    params.checkBoxText = SysAllocString(L"");
    // Even an empty text gives a non-null BSTR, so a null from SysAllocString means that memory
    // ran out.
    if (!params.caption || !params.heading || !params.body || !params.checkBoxText) return E_OUTOFMEMORY;
    params.checkBoxShown = false;
    params.value1 = kMessageBoxValue;
    params.buttonSet = kMessageBoxValue;
    params.value3 = kMessageBoxValue;

    CH_TRACE_DISPLAY(L"WINDOW_ON", L"MessageBox", L"Call history with invalid or unregistered LineID confirmation dialog",
                     "OrlimCallHistoryPanel::ShowLineUnavailableConfirmWindow");

    LONG result = dialResult;
    const HRESULT shown = box.Show(m_hWnd, result);
    if (SUCCEEDED(shown)) dialResult = static_cast<std::int32_t>(result);
    return shown;
}

void OrlimCallHistoryPanel::OnPlaceCall() {
    constexpr const char* kFunction = "OrlimCallHistoryPanel::OnPlaceCall";
    if (!canPlaceCalls(m_telephonyService)) {
        CH_LOG(5, kFunction, "Can't make a call when phone service is down");
        return;
    }
    const auto numbers = GetSelectedNumbers();
    std::uint32_t lineId = 0;
    const std::vector<OrlimCallHistoryItem*> selected = GetSelectedRows();
    // If several selected rows share one number, the record of the last row decides the line. The
    // id stays 0 when that row has no record.
    if (!selected.empty() && selected.back()->GetRecord()) lineId = selected.back()->GetRecord()->getLineId();
    const bool video = TelephonyUtils::getStartCallWithVideo(g_serviceFactory);

    // Duplicates are already gone, so three rows with the same number make an ordinary call and
    // not a conference. A conference does not use the recorded line.
    if (numbers->size() > 1) {
        m_telephonyService->startConferenceCall(*numbers, std::string(), video);
        return;
    }
    if (numbers->empty()) return;
    const VarnelUnified::SecureString number = varnel::MakeSecureString(numbers->front());

    if (!m_multiline) {
        CH_LOG(4, kFunction, "Start call from call history when multiline is off");
        m_telephonyService->makeCall(number, video);
        return;
    }
    // Without a primary line to name, the call goes on the client's default line.
    auto callOnPrimary = [&] {
        if (auto primary = TelephonyUtils::GetPrimaryLine(g_serviceFactory))
            m_telephonyService->makeCallOnLine(number, video, primary);
        else
            m_telephonyService->makeCall(number, video);
    };
    // Looked up here as well as in IsLineUnavailable because the result picks the dialog's
    // heading: null means an unknown line, anything else a line that is not available.
    const auto line = TelephonyUtils::GetLineByIDWithAllStatus(g_serviceFactory, lineId);
    if (IsLineUnavailable(lineId)) {
        std::int32_t dialResult = kDialResultUndecided;
        ShowLineUnavailableConfirmWindow(dialResult, line ? res::kStrLineNotAvailable : res::kStrUnknownLine,
                                         TelephonyUtils::GetPrimaryLineID(g_serviceFactory));
        if (dialResult == kDialResultAccepted) {
            callOnPrimary();
            return;
        }
        CH_LOG(5, kFunction, "Cancel start call from call history to primary line.");
        return;
    }
    if (line) {
        CH_LOG(4, kFunction, "Start call from call history to [", lineId, "]");
        m_telephonyService->makeCallOnLine(number, video, line);
        return;
    }
    CH_LOG(4, kFunction, "Start call from call history to primary line because historical lineID is empty");
    callOnPrimary();
}
