#include "tests/support/session.h"

#include "client/win/clock.h"
#include "client/utils/popupmenus.h"
#include "client/utils/timeformat.h"
#include "client/win/winstate.h"

namespace chtest {

std::string modulePath() { return CH_MODULE_PATH; }

Session::Session() {
    // State that outlives a session is reset before the client exists, so nothing the client
    // records while it is made gets cleared.
    client::Transcript::instance().clear();
    client::releaseAllKeys();
    client::setDebuggerPresent(false);
    client::clearDebuggerOutput();
    client::setHourClock(client::HourClock::Language);
    client::clearPopupMenuChoices();
    m_client = std::make_unique<client::StandInClient>(
        client::StandInClient::Options{modulePath(), client::PluginModule::Copy::Fresh});
    // Tests read the lines of every level, so the client writes them all (a production client would
    // not: see HostObject).
    m_client->host().setAllLogLevels(true);
}

Session::~Session() { m_client.reset(); }

void Session::bootToTab() {
    m_client->init();
    m_client->start();
    m_client->login(true);
    m_client->hubLoaded(1, L"MainHub", nullptr);
}

std::vector<client::Event> Session::events(const std::string& kind) { return client::Transcript::instance().events(kind); }

std::size_t Session::count(const std::string& kind) { return client::Transcript::instance().count(kind); }

std::size_t Session::count(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& fields) {
    return client::Transcript::instance().count(kind, fields);
}

std::vector<std::string> Session::logMessages(int level) {
    std::vector<std::string> messages;
    // Level 0 takes messages of all levels; other levels are compared as text with the event's
    // field.
    for (const auto& e : events("log"))
        if (level == 0 || e.field("level") == std::to_string(level)) messages.push_back(e.field("msg"));
    return messages;
}

bool Session::hasLog(int level, const std::string& message) {
    // Level 0 is no wildcard here, unlike in logMessages: it is looked up as the value "0".
    return count("log", {{"level", std::to_string(level)}, {"msg", message}}) > 0;
}

}  // namespace chtest
