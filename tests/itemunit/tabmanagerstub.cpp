// The row objects of these tests have no tab manager; the tab manager's code is not linked here, and
// what the row would call on one must never run.
#include <cstdlib>

#include "tab/orlimcallhistorytabmanager.h"

void OrlimCallHistoryTabManager::UpdateListToolbar(std::shared_ptr<VarnelUnified::CommunicationHistoryItem>,
                                                   SelectionContext) {
    std::abort();
}
