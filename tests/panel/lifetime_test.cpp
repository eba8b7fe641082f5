// Business objects the client keeps outlive the module: whatever the module connected to them must be
// gone when it is unloaded.
#include <gtest/gtest.h>

#include "tests/support/panelfixture.h"
#include "tests/support/tabsession.h"

namespace chtest {
namespace {

TEST(LifetimeTest, RecordsShownByAnUnloadedModuleCanStillBeReleased) {
    auto records = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    for (int i = 1; i <= 3; ++i) records->push_back(makeRecord({.id = i, .name = "C" + std::to_string(i)}));
    {
        TabSession tab;
        tab.deliver(records);  // the rows in view subscribe to their contacts' notifiers
    }
    // The module is unloaded; the contacts' notifiers still exist and go now.
    records.reset();
    SUCCEED();
}

}  // namespace
}  // namespace chtest
