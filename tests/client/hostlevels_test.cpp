// The log levels the host object asks the module for: a new host writes what a production client
// writes (failures), the test session and the simulator every level.
#include <gtest/gtest.h>

#include <string>

#include "client/host/hostobject.h"
#include "client/host/standinclient.h"
#include "client/record/transcript.h"
#include "host/iorlimplugin.h"
#include "tests/support/session.h"

namespace {

// Checks log levels in two ways: by asking a HostObject directly which levels are on, and by
// running the module against a client and reading what reached the transcript. linesAbove joins
// the two, counting the "log" and "log.ui" entries whose level number is strictly greater than the
// one given, so zero means nothing more detailed was written. The transcript is a single shared
// instance, so lines from an earlier run would be counted too unless it is cleared first.
std::size_t linesAbove(int level) {
    std::size_t n = 0;
    for (const auto& e : client::Transcript::instance().events("log"))
        if (std::stoi(e.field("level")) > level) ++n;
    for (const auto& e : client::Transcript::instance().events("log.ui"))
        if (std::stoi(e.field("level")) > level) ++n;
    return n;
}

TEST(HostLevels, ANewHostWritesFailuresOnly) {
    client::HostObject host;
    struct Case {
        int level;
        bool on;
    };
    // Besides the plain levels, the cases cover numbers outside 0 to 31. These must read as off: a
    // lookup that wrapped at 32 would take 32 for level 0, which is on.
    const Case cases[] = {{0, true},  {1, true},  {2, true},   {3, true},  {4, false},  {5, false},
                          {6, false}, {9, false}, {-1, false}, {32, false}, {1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        EXPECT_EQ(host.isLogEnabled(c.level), c.on);
    }
}

TEST(HostLevels, OneLevelSwitchedLeavesTheOthersAsTheyWere) {
    client::HostObject host;
    host.setLogLevelEnabled(5, true);
    host.setLogLevelEnabled(2, false);
    for (int level = 0; level <= 7; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Up to 3 the defaults hold except for 2, and above 3 only 5 is on, so 0, 1, 3 and 5 are
        // on while 2, 4, 6 and 7 are off.
        EXPECT_EQ(host.isLogEnabled(level), level <= 3 ? level != 2 : level == 5);
    }
    host.setLogLevelEnabled(40, true);  // no such level: nothing changes
    EXPECT_FALSE(host.isLogEnabled(40));
    host.setAllLogLevels(true);
    for (int level = 0; level <= 31; ++level) EXPECT_TRUE(host.isLogEnabled(level)) << level;
    // Called while every level is on, so it has to switch the detailed levels off, not merely add
    // the production ones.
    host.setProductionLogLevels();
    for (int level = 0; level <= 31; ++level)
        EXPECT_EQ(host.isLogEnabled(level), level <= client::HostObject::kMostDetailedProductionLevel) << level;
    host.setAllLogLevels(false);
    for (int level = 0; level <= 31; ++level) EXPECT_FALSE(host.isLogEnabled(level)) << level;
}

// A stand-in client made directly, not through the test session: the module writes its failure and
// nothing of its progress, entry traces or trace copies.
TEST(HostLevels, AClientOfItsOwnGetsOnlyTheModulesFailures) {
    client::Transcript::instance().clear();
    {
        client::StandInClient c(client::StandInClient::Options{chtest::modulePath(), client::PluginModule::Copy::Fresh});
        ASSERT_TRUE(c.module().isLoaded()) << c.module().error();
        c.init();
        c.start();
        c.login(true);
        c.hubLoaded(1, L"MainHub", nullptr);
        auto* multiline = c.query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
        ASSERT_NE(multiline, nullptr);
        multiline->onMultilineAvailable();  // no lines: a failure
        multiline->Release();
        c.pump();
        // Without this proof of activity, the missing progress lines below could simply mean that
        // the module did nothing.
        EXPECT_EQ(chtest::Session::count("tab.add"), 1u) << "the module ran";
        EXPECT_TRUE(chtest::Session::hasLog(2, "Unable to update local number with primary number."));
        EXPECT_FALSE(chtest::Session::hasLog(5, "OnHubLoaded received, hubID: 1, hubType: MainHub"));
        EXPECT_EQ(linesAbove(client::HostObject::kMostDetailedProductionLevel), 0u);
        c.shutdown();
    }
    // Runs after the inner block has destroyed the client, so lines written during its teardown
    // are dropped as well.
    client::Transcript::instance().clear();
}

TEST(HostLevels, TheTestSessionWritesEveryLevel) {
    chtest::Session session;
    for (int level = 0; level <= 9; ++level) EXPECT_TRUE(session.host().isLogEnabled(level)) << level;
    session.bootToTab();
    EXPECT_TRUE(chtest::Session::hasLog(5, "OnHubLoaded received, hubID: 1, hubType: MainHub"));
    // Strictly above 5, so the hub line checked just before, itself a level 5 line, cannot satisfy
    // this.
    EXPECT_GT(linesAbove(5), 0u) << "entry traces";
}

}  // namespace
