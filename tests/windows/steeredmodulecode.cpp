// Windows: the module's code linked into this test program calls the system through the program's
// own import table; its steered calls (the clock, local time, timer queues, key states, system
// colours, the debugger switch) go to the stand-in's versions, as a loaded module's do through its
// redirected imports, so that code runs on the time and state the tests set. All but the 64-bit tick
// count: the module's code never asks for it, and the C++ runtime linked into the program waits on it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "client/host/importredirect.h"

namespace chtest {
namespace {

class SteeredModuleCode : public ::testing::Environment {
public:
    void SetUp() override {
        std::vector<client::ImportRedirect> steered;
        for (const auto& redirect : client::steeredImports())
            if (std::strcmp(redirect.function, "GetTickCount64") != 0) steered.push_back(redirect);
        m_redirected = client::redirectImports(GetModuleHandleW(nullptr), steered);
    }
    void TearDown() override { client::restoreImports(m_redirected); }

private:
    std::vector<client::RedirectedImport> m_redirected;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new SteeredModuleCode);

}  // namespace
}  // namespace chtest
