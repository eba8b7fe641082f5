// What the simulator tests share: a script run in-process on a fresh copy of the module, and a
// folder of the test's own that goes away with it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "client/sim/runner.h"
#include "tests/support/session.h"

namespace chtest {

struct ScriptRun {
    int code = -1;
    std::string out, err;
};

// Runs `script` as chsim does; `options` may set folders, echo and the like.
inline ScriptRun runScript(const std::string& script, chsim::RunOptions options = {}) {
    std::ostringstream out, err;
    options.modulePath = modulePath();
    options.copy = client::PluginModule::Copy::Fresh;
    options.out = &out;
    options.err = &err;
    if (options.scriptName == chsim::RunOptions{}.scriptName) options.scriptName = "t.chsim";
    ScriptRun run;
    {
        chsim::Runner runner(options);
        run.code = runner.run(script);
    }
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A fresh folder named after the running test and its process, so that suites run side by side on
// one machine keep apart.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "chsim-test") {
        const auto* test = ::testing::UnitTest::GetInstance();
        m_path = std::filesystem::temp_directory_path() /
                 (prefix + "-" + test->current_test_info()->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace chtest
