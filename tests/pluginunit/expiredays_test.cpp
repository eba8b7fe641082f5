// The expiry setting's change handler of the plug-in object, called directly: the client's change
// notification always names the expiry key, so only here does the handler meet another key text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/host/standinclient.h"
#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/services/objects.h"
#include "client/utils/commandmanagerimpl.h"
#include "client/win/clock.h"
#include "client/win/messageloop.h"
#include "plugin/callhistoryplugin.h"
#include "plugin/globals.h"

namespace {

constexpr std::int64_t kDay = 86'400LL * 1'000'000;
// Tuesday 10 March 2026, 10:00 UTC.
constexpr std::int64_t kNow = 1'773'136'800LL * 1'000'000;

std::shared_ptr<client::HistoryRecord> call(std::int32_t id, std::int64_t startUs) {
    auto record = std::make_shared<client::HistoryRecord>();
    record->id = id;
    record->callType = 3;
    record->startTime = startUs;
    record->endTime = startUs + 60'000'000;
    record->duration = 60'000'000;
    record->remoteNumber = "+4930123";
    auto contact = std::make_shared<client::ContactData>();
    contact->displayName = "Ada";
    record->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    record->contacts->push_back(contact);
    return record;
}

// The plug-in object made here, driven as the client drives it up to a registered tab with its panel.
class ExpireDaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        client::Transcript::instance().clear();
        client::Clock::instance().setUtcOffsetMinutes(0);
        client::Clock::instance().set(kNow);
        client::MessageLoop::instance().bindToCurrentThread();
        m_host.setLogLevelEnabled(6, true);
        // Records never expire while the tab is made; one is older than 30 days.
        m_services->config->set("Callhistory_Expire_Days", "0");
        m_services->history->add({call(1, kNow - 40 * kDay), call(2, kNow - kDay)});

        m_plugin = new CCallHistoryPlugin();
        m_plugin->AddRef();
        ASSERT_EQ(m_plugin->initPlugin(&m_host, &m_runtime), S_OK);
        m_plugin->startPlugin();
        m_plugin->loggedIn();
        HWND hub = client::lum::createHostWindow(L"hub", RECTF{0, 0, 1024, 768});
        m_plugin->onHubLoaded(1, L"MainHub", hub);
        m_plugin->onTabAreaRegistered(m_plugin->pluginId(), 0,
                                      client::lum::createHostWindow(L"tab", RECTF{0, 0, 420, 640}, hub), nullptr);
        pump();
        ASSERT_EQ(m_services->history->records().size(), 2u);

        // The stored setting becomes 30 days without a change notification: a value made anew under
        // the key is one the plug-in never registered with.
        m_services->config->unset("Callhistory_Expire_Days");
        m_services->config->set("Callhistory_Expire_Days", "30");
        pump();
        client::Transcript::instance().clear();
    }

    void TearDown() override {
        if (m_plugin) {
            m_plugin->stopPlugin(0);
            pump();
            m_plugin->Release();
        }
        // The module's globals live in this program: they let go of the services here, while the
        // client's message loop still runs, not at exit.
        g_communicationHistoryService.reset();
        g_telephonyService.reset();
        client::MessageLoop::instance().discardPending();
        client::commandManager().removeForeignCommands();
        m_services->dropModuleReferences();
        client::lum::resetToolkit();
    }

    static void pump() { client::MessageLoop::instance().pumpUntilIdle(); }
    static std::size_t ticks() {
        return client::Transcript::instance().count("log",
                                                    {{"level", "6"}, {"func", "OrlimCallHistoryPanel::onTimerFired"}});
    }

    std::shared_ptr<client::ServiceFactoryImpl> m_services = std::make_shared<client::ServiceFactoryImpl>();
    client::HostObject m_host;
    client::Runtime m_runtime{m_services.get()};
    CCallHistoryPlugin* m_plugin = nullptr;
};

TEST_F(ExpireDaysTest, AnotherKeyTextDoesNothing) {
    for (const char* key : {"callhistory_expire_days", "CALLHISTORY_EXPIRE_DAYS", "Callhistory_Expire_Days ",
                            "Callhistory_Expire_Day", "", "ThemeSchema"}) {
        SCOPED_TRACE(std::string("key \"") + key + "\"");
        m_plugin->OnExpireDaysChanged(key);
        pump();
        EXPECT_EQ(ticks(), 0u);
        EXPECT_EQ(client::Transcript::instance().count("history.delete"), 0u);
        EXPECT_EQ(m_services->history->records().size(), 2u);
    }
}

TEST_F(ExpireDaysTest, TheExpiryKeySetsTheExpiryAndTicksOnce) {
    m_plugin->OnExpireDaysChanged("Callhistory_Expire_Days");
    pump();
    EXPECT_EQ(ticks(), 1u);
    EXPECT_EQ(client::Transcript::instance().count("history.delete", {{"ids", "1"}}), 1u);
    ASSERT_EQ(m_services->history->records().size(), 1u);
    EXPECT_EQ(m_services->history->records().front()->id, 2);
}

}  // namespace
