// A booted stand-in client with the built module loaded from its own fresh copy, as the client
// loads it, with every log level on, plus shorthands for reading the transcript. Used by tests and
// benchmarks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/host/standinclient.h"
#include "client/record/transcript.h"

namespace chtest {

std::string modulePath();

class Session {
public:
    Session();
    ~Session();

    client::StandInClient& client() { return *m_client; }
    client::ServiceFactoryImpl& services() { return m_client->services(); }
    client::HostObject& host() { return m_client->host(); }

    // Init, start, qualifying login and the first hub: the tab is added.
    void bootToTab();

    // Transcript shorthands.
    static std::vector<client::Event> events(const std::string& kind);
    static std::size_t count(const std::string& kind);
    static std::size_t count(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& fields);
    // Messages of the log lines at `level` (any level when 0), in order.
    static std::vector<std::string> logMessages(int level = 0);
    static bool hasLog(int level, const std::string& message);
    static void clearTranscript() { client::Transcript::instance().clear(); }

private:
    std::unique_ptr<client::StandInClient> m_client;
};

}  // namespace chtest
