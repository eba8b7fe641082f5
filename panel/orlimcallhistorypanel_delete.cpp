// Deleting the selected records from the history service, after a confirmation the user can switch
// off. The rows go when the service reports the removal back.
#include <string>

#include "com/bstr.h"
#include "item/orlimcallhistoryitem.h"
#include "panel/hostmessagebox.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "resources/ids.h"
#include "varnel/config.h"

namespace {

constexpr const char* kWarnOnPurgeKey = "WARN_ON_PURGE_CALLHISTORY";
constexpr const char* kNoWarning = "FALSE";
constexpr LONG kButtonSetConfirm = 2;
constexpr LONG kMessageBoxFirstValue = 1;

// Results of the confirmation: the user ticked "Do not show me this again." (104 deleting, 105 not),
// or declined (2, 5, 102).
bool remembersTheChoice(LONG result) { return result == 104 || result == 105; }
bool declines(LONG result) { return result == 2 || result == 5 || result == 102 || result == 105; }

std::wstring localized(UINT id) { return LUMLocalizationHelper::GetUnformattedLocalizedCString(g_resourceInstance, id); }

}  // namespace

bool OrlimCallHistoryPanel::ShowMessageBox(LONG& result, LONG buttonSet, UINT headingId, UINT bodyId) {
    HostMessageBox box;
    OrlimMessageBoxParams& params = box.params;
    params.caption = g_host ? g_host->getMessageBoxCaption() : SysAllocString(L"");
    params.heading = SysAllocString(localized(headingId).c_str());
    params.body = SysAllocString(localized(bodyId).c_str());
    params.checkBoxText = SysAllocString(localized(res::kStrDoNotShowAgain).c_str());
    params.checkBoxShown = true;
    params.value1 = kMessageBoxFirstValue;
    params.buttonSet = buttonSet;
    params.value3 = 0;
    return SUCCEEDED(box.Show(m_hWnd, result));
}

LRESULT OrlimCallHistoryPanel::OnDeleteEvents() {
    CH_TRACE_ENTRY("OrlimCallHistoryPanel::OnDeleteEvents");
    auto ids = std::make_shared<std::vector<std::int32_t>>();
    for (OrlimCallHistoryItem* row : GetSelectedRows())
        if (row->GetRecord()) ids->push_back(row->GetRecord()->getId());

    auto config = GetConfigService();
    auto warn = config ? config->getConfigValue(kWarnOnPurgeKey) : nullptr;
    if (!warn || warn->getValue() != kNoWarning) {
        const bool many = ids->size() >= 2;
        LONG result = 0;
        // Without a way to ask, nothing is deleted.
        if (!ShowMessageBox(result, kButtonSetConfirm, many ? res::kStrConfirmDeleteMany : res::kStrConfirmDeleteOne,
                            many ? res::kStrDeleteManyNotRecoverable : res::kStrDeleteOneNotRecoverable))
            return 1;
        if (remembersTheChoice(result) && config) config->setConfigValue(kWarnOnPurgeKey, kNoWarning);
        if (declines(result)) return 1;
    }
    if (auto history = m_historyService ? m_historyService : GetCommunicationHistoryService()) history->deleteEvents(ids);
    return 0;
}
