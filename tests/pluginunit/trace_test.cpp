// Composition of the UI trace records: the log copy, the automation queues, and when each is written.
#include <gtest/gtest.h>

#include "client/host/hostobject.h"
#include "client/record/transcript.h"
#include "client/utils/automationqueues.h"
#include "plugin/globals.h"
#include "plugin/log.h"

namespace {

// These tests check how the trace macros build a record and which sinks it reaches: the host's
// log, the client queue for actions and the test queue for display records. The macros find their
// host through the global g_host, so the fixture points it at its own host object, and each test
// switches UI tracing or log levels there before it calls a macro. The transcript and both queues
// outlive a single test, which is why they are emptied first.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        client::Transcript::instance().clear();
        client::clientAutomationQueue().clear();
        client::testAutomationQueue().clear();
        m_host.setAllLogLevels(true);
        g_host = &m_host;
    }
    // g_host points into this fixture object, so it is cleared before m_host is destroyed.
    void TearDown() override { g_host = nullptr; }

    // Returns the message texts of the UI records alone, in the order written; ordinary log lines
    // have another kind and do not appear.
    static std::vector<std::string> uiLogs() {
        std::vector<std::string> out;
        for (const auto& e : client::Transcript::instance().events("log.ui")) out.push_back(e.field("msg"));
        return out;
    }

    client::HostObject m_host;
};

TEST_F(TraceTest, ActionRecordWithoutUiTracingHasNoPathAndIsNotQueued) {
    m_host.setUiTraceEnabled(false);
    CH_TRACE_ACTION(nullptr, L"COMMAND", 53405, L"Dialpad button clicked", "OrlimCallHistoryPanel::OnDialPadClick");
    EXPECT_EQ(uiLogs(), std::vector<std::string>{"[Orlim]-[UI_ACTION]-[COMMAND]-[53405]-[Dialpad button clicked]"});
    EXPECT_TRUE(client::clientAutomationQueue().records().empty());
    auto e = client::Transcript::instance().events("log.ui");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].field("level"), "4");
    EXPECT_EQ(e[0].field("func"), "OrlimCallHistoryPanel::OnDialPadClick");
}

TEST_F(TraceTest, ActionRecordWithUiTracingIsQueuedWithoutPrefix) {
    m_host.setUiTraceEnabled(true);
    CH_TRACE_ACTION(nullptr, L"MESSAGE", 65535, L"x", "A::b");
    // With UI tracing on, a window path field follows the kind, and a null window leaves it as
    // empty brackets. The queue gets the record without the [Orlim]-[UI_ACTION] prefix that the
    // log copy keeps.
    EXPECT_EQ(client::clientAutomationQueue().records(), std::vector<std::string>{"[MESSAGE]-[]-[65535]-[x]"});
    EXPECT_EQ(uiLogs(), std::vector<std::string>{"[Orlim]-[UI_ACTION]-[MESSAGE]-[]-[65535]-[x]"});
}

// The two macros are gated differently. With level 4 off an action is dropped from the queue as
// well as the log, while a display record still reaches its queue, prefix included.
TEST_F(TraceTest, LevelFourOffSilencesActionsButNotDisplayQueue) {
    m_host.setUiTraceEnabled(true);
    m_host.setLogLevelEnabled(4, false);
    CH_TRACE_ACTION(nullptr, L"COMMAND", 1, L"a", "A::b");
    EXPECT_TRUE(client::clientAutomationQueue().records().empty());
    CH_TRACE_DISPLAY(L"WINDOW_OFF", L"50108", L"Call history item destroyed", "A::b");
    EXPECT_EQ(client::testAutomationQueue().records(),
              std::vector<std::string>{"[Orlim]-[UI_DISPLAY]-[WINDOW_OFF]-[50108]-[Call history item destroyed]"});
    EXPECT_TRUE(uiLogs().empty());
}

TEST_F(TraceTest, DisplayRecordLoggedAndQueuedAsConfigured) {
    struct Case {
        bool uiTrace, level4;
        std::size_t queued, logged;
    };
    // The columns are independent: uiTrace alone decides the queue and level4 alone the log, so
    // {true, false} gives one queued record and none logged.
    const Case cases[] = {{false, false, 0, 0}, {false, true, 0, 1}, {true, false, 1, 0}, {true, true, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.uiTrace) + std::to_string(c.level4));
        client::Transcript::instance().clear();
        client::testAutomationQueue().clear();
        m_host.setUiTraceEnabled(c.uiTrace);
        m_host.setLogLevelEnabled(4, c.level4);
        CH_TRACE_DISPLAY(L"WINDOW_ON", L"MessageBox", L"Call history confirmation", "A::b");
        EXPECT_EQ(client::testAutomationQueue().records().size(), c.queued);
        EXPECT_EQ(uiLogs().size(), c.logged);
    }
}

TEST_F(TraceTest, NoHostNoRecord) {
    g_host = nullptr;
    CH_TRACE_ACTION(nullptr, L"COMMAND", 1, L"a", "A::b");
    CH_TRACE_DISPLAY(L"WINDOW_ON", L"1", L"a", "A::b");
    CH_LOG(2, "A::b", "never");
    EXPECT_TRUE(client::Transcript::instance().events().empty());
}

TEST_F(TraceTest, LogPartsAreWrittenAsTheirTypes) {
    CH_LOG(5, "A::b", "n:", 42, " neg:", -7, " u:", 4000000000u, " b:", true, false, " w:", L"wide",
           " s:", std::string("caf\xC3\xA9"), " bad:", std::string("\xFF"));
    auto e = client::Transcript::instance().events("log");
    ASSERT_EQ(e.size(), 1u);
    // Nothing is put between parts, so true and false join to "10". 4000000000 is above the signed
    // 32-bit maximum of 2147483647 and must keep its unsigned type to print like this. The lone
    // byte FF is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(e[0].field("msg"), "n:42 neg:-7 u:4000000000 b:10 w:wide s:caf\xC3\xA9 bad:\xEF\xBF\xBD");
}

}  // namespace
