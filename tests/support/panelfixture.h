// A fixture with the Recents tab fully made: the client's hub and tab windows, the tab area
// registered (tab manager, panel, list), the feature set started. Records go in through the history
// service; what the list shows is read back through the toolkit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <optional>

#include "client/services/objects.h"
#include "tests/support/tabsession.h"
#include "win/win.h"

namespace chtest {

// A record builder: a call with one contact.
struct RecordSpec {
    std::int32_t id = 0;
    std::string name = "Alice";
    std::int32_t callType = 3;  // 1 missed, 2 outgoing, 3 incoming
    std::int64_t durationUs = 65'000'000;
    std::string number = "+4930123";
    std::uint32_t lineId = 0;
    bool read = true;
    bool hidden = false;
    std::int32_t entryKind = 1;
    std::int32_t protocol = 2;
    bool conference = false;
    std::string uri;
    std::string email;
    std::string forParty;
    std::int64_t startUs = 0;  // 0: the client's clock minus an hour
};
std::shared_ptr<client::HistoryRecord> makeRecord(const RecordSpec& spec);

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override { m_tab.emplace(m_beforeBoot, m_withDetailArea); }
    void TearDown() override { m_tab.reset(); }

    Session& session() { return m_tab->session(); }
    client::StandInClient& client() { return session().client(); }
    client::ServiceFactoryImpl& services() { return session().services(); }
    client::HostObject& host() { return session().host(); }
    HWND hub() const { return m_tab->hub(); }
    HWND tabParent() const { return m_tab->tabParent(); }
    HWND detailParent() const { return m_tab->detailParent(); }
    HWND panelWindow() const;

    void add(std::vector<std::shared_ptr<client::HistoryRecord>> records);
    void remove(std::vector<std::int32_t> ids);

    // The list's row windows, top to bottom, visible or not.
    std::vector<HWND> rows() const;
    std::vector<HWND> visibleRows() const;
    // Text of a row's element by object id (name line 50113, second line 50159, time 50120 ...).
    static std::wstring text(HWND row, unsigned objectId);
    static bool isVisible(HWND window);
    std::vector<std::wstring> names() const;         // name lines of all rows, in order
    std::vector<std::wstring> visibleNames() const;  // of the visible rows
    HWND control(unsigned id) const;                 // by control id or object id under the tab
    const std::vector<LONG>& identifiers() const { return m_tab->identifiers(); }

    // Set by a derived fixture's constructor: client set-up before boot, and whether the client
    // hands over a detail area too.
    std::function<void(Session&)> m_beforeBoot;
    bool m_withDetailArea = false;

private:
    std::optional<TabSession> m_tab;
};

}  // namespace chtest
