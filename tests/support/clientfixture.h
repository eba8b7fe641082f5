// The test fixture: a fresh stand-in client and module per test.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/session.h"

namespace chtest {

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override { m_session.emplace(); }
    void TearDown() override { m_session.reset(); }

    Session& session() { return *m_session; }
    client::StandInClient& client() { return m_session->client(); }
    client::ServiceFactoryImpl& services() { return m_session->services(); }
    client::HostObject& host() { return m_session->host(); }


private:
    std::optional<Session> m_session;
};

}  // namespace chtest
