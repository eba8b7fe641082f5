// Diagnostic lines and UI trace records as the client receives them.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/utils/automationqueues.h"
#include "client/win/winstate.h"
#include "host/iorlimplugin.h"
#include "tests/support/clientfixture.h"

namespace {

using chtest::ClientFixture;
using chtest::Session;

// These tests drive the plug-in through a simulated client and check what its log lines look like
// and where they end up. A test boots as much of the life cycle as it needs (init, then start or
// login, or one direct event), then reads the recorded transcript, the debugger output or the
// service state. The transcript is shared by the process and keeps events in order, so the tests
// can tell which sink was written first.
class LogTest : public ClientFixture {};

TEST_F(LogTest, LinesCarryLevelSourceModuleAndFunction) {
    client().init();
    client().start();
    auto lines = Session::events("log");
    ASSERT_EQ(lines.size(), 1u);  // the entry trace of startPlugin
    const auto& line = lines[0];
    EXPECT_EQ(line.field("level"), "6");
    EXPECT_EQ(line.field("file"), "callhistoryplugin");
    EXPECT_EQ(line.field("func"), "CCallHistoryPlugin::startPlugin");
    EXPECT_EQ(line.field("msg"), "");
    const std::string file = std::filesystem::path(CH_MODULE_PATH).filename().string();
    // Only the file name is compared, so the field may hold a full path and the test does not
    // depend on the build directory.
    EXPECT_NE(line.field("module").find(file), std::string::npos) << line.field("module");
    EXPECT_NE(line.field("line"), "0");
}

TEST_F(LogTest, DisabledLevelCostsNoFormattingAndNoModuleNameCall) {
    client().init();
    host().setLogLevelEnabled(6, false);
    // Both counters are read after init, so the differences below belong to start alone.
    long nameCalls = client::moduleFileNameCalls();
    long asked = host().isLogEnabledCalls();
    client().start();  // writes only an entry trace
    EXPECT_EQ(Session::count("log"), 0u);
    EXPECT_EQ(client::moduleFileNameCalls(), nameCalls);
    EXPECT_EQ(host().isLogEnabledCalls(), asked + 1) << "one question, nothing else";
}

TEST_F(LogTest, FailureLineGoesToAnAttachedDebuggerFirst) {
    client().init();
    for (bool debugger : {false, true}) {
        SCOPED_TRACE(debugger);
        client::setDebuggerPresent(debugger);
        client::clearDebuggerOutput();
        // The transcript is emptied on each pass, so events[0] is the first event of this pass and
        // not one left from the run without a debugger.
        client::Transcript::instance().clear();
        auto* multiline = client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
        ASSERT_NE(multiline, nullptr);
        multiline->onMultilineAvailable();  // no lines: the level-2 failure
        multiline->Release();
        auto events = client::Transcript::instance().events();
        ASSERT_FALSE(events.empty());
        if (!debugger) {
            EXPECT_TRUE(client::debuggerOutput().empty());
            EXPECT_EQ(events[0].kind, "log");
            continue;
        }
        auto output = client::debuggerOutput();
        ASSERT_EQ(output.size(), 2u);
        EXPECT_EQ(output[0], "Unable to update local number with primary number.");
        // The failure reaches the debugger in two pieces: the bare message, then a location that
        // begins with a line break. rfind with position 0 matches only at the very start of the
        // string.
        EXPECT_EQ(output[1].rfind("\r\n", 0), 0u);
        EXPECT_NE(output[1].find("callhistoryplugin.cpp("), std::string::npos) << output[1];
        EXPECT_NE(output[1].find(") : function [CCallHistoryPlugin::onMultilineAvailable]"), std::string::npos);
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events[0].kind, "debug.output");
        EXPECT_EQ(events[1].kind, "debug.output");
        EXPECT_EQ(events[2].kind, "log");
        EXPECT_EQ(events[2].field("level"), "2");
    }
}

TEST_F(LogTest, ProgressLinesDoNotReachTheDebugger) {
    // The debugger is attached before init, so anything written during init, start or login would
    // show up in the output.
    client::setDebuggerPresent(true);
    client().init();
    client().start();
    client().login(true);
    EXPECT_TRUE(client::debuggerOutput().empty());
}

TEST_F(LogTest, PrimaryLineUpdatesTheLocalNumber) {
    auto line = std::make_shared<client::LineData>();
    line->id = 1;
    line->number = "+15550100";
    // The line must be known to the telephony service before the event is raised; with no lines
    // the same call takes the failure path.
    services().telephony->setLines({line});
    client().init();
    auto* multiline = client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
    ASSERT_NE(multiline, nullptr);
    multiline->onMultilineAvailable();
    multiline->Release();
    EXPECT_EQ(services().history->localNumber(), "+15550100");
    EXPECT_TRUE(Session::hasLog(5, "Update local number with primary number [+15550100]."));
}

TEST_F(LogTest, RemotePartyTextIsLoggedLiterally) {
    client().init();
    client().login(true);
    // A hub type is outside text too: a format directive shows as typed, bad UTF-8 as U+FFFD.
    client().hubLoaded(3, L"%s%n%x", nullptr);
    EXPECT_TRUE(Session::hasLog(5, "OnHubLoaded received, hubID: 3, hubType: %s%n%x"));
}

}  // namespace
