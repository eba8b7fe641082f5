// The row objects of these tests have no tab manager; the tab manager's and the panel's code is not
// linked here, and what the row would call on them must never run.
#include <cstdlib>

#include "panel/orlimcallhistorypanel.h"
#include "tab/orlimcallhistorytabmanager.h"

void OrlimCallHistoryTabManager::UpdateListToolbar(std::shared_ptr<VarnelUnified::CommunicationHistoryItem>,
                                                   SelectionContext) {
    std::abort();
}

void OrlimCallHistoryTabManager::ShowCallMenu(std::int32_t, SelectionContext, RECTF) { std::abort(); }

bool OrlimCallHistoryPanel::IsLineUnavailable(std::uint32_t) const { std::abort(); }

HRESULT OrlimCallHistoryPanel::ShowLineUnavailableConfirmWindow(std::int32_t&, UINT, std::int32_t) { std::abort(); }

LumPicture OrlimCallHistoryPanel::GetPresencePicture(const std::shared_ptr<VarnelUnified::Presence>&, bool) const {
    std::abort();
}
