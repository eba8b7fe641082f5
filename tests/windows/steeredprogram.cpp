// Windows: the test program's own timer-queue calls go to the stand-in's queues, which wait on the
// client's clock, as the module's calls do through its redirected imports, so the module pieces
// linked into this program (util/timer) run on the time the tests set. Only those calls: the C++
// runtime linked into the program waits on the real tick count.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "client/host/importredirect.h"

namespace chtest {
namespace {

class SteeredTimerQueues : public ::testing::Environment {
public:
    void SetUp() override {
        std::vector<client::ImportRedirect> timerQueues;
        for (const auto& redirect : client::steeredImports())
            if (std::strstr(redirect.function, "TimerQueue")) timerQueues.push_back(redirect);
        m_redirected = client::redirectImports(GetModuleHandleW(nullptr), timerQueues);
    }
    void TearDown() override { client::restoreImports(m_redirected); }

private:
    std::vector<client::RedirectedImport> m_redirected;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new SteeredTimerQueues);

}  // namespace
}  // namespace chtest
