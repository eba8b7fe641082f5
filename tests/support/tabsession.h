// A booted stand-in client with the Recents tab made: the client's hub and tab windows, the tab area
// registered (tab manager, panel, list) and the feature set started. Used by tests and benchmarks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tests/support/session.h"
#include "varnel/history.h"
#include "win/win.h"

namespace chtest {

class TabSession {
public:
    // `beforeBoot` sets up the client (configuration, lines, ...) before the plug-in is loaded.
    // `withDetailArea`: the client also hands over a detail area beside the tab.
    explicit TabSession(const std::function<void(Session&)>& beforeBoot = {}, bool withDetailArea = false);
    ~TabSession();
    TabSession(const TabSession&) = delete;
    TabSession& operator=(const TabSession&) = delete;

    Session& session() { return m_session; }
    HWND hub() const { return m_hub; }
    HWND tabParent() const { return m_tabParent; }
    HWND detailParent() const { return m_detailParent; }  // null without a detail area
    // Identifiers the host handed out while the tab area was registered (list toolbar, detail
    // toolbar, then the popup menu's).
    const std::vector<LONG>& identifiers() const { return m_identifiers; }

    // Reports exactly these added records to the panel (nothing is stored) and runs the UI queue.
    void deliver(const VarnelUnified::HistoryItems& added);

private:
    Session m_session;
    HWND m_hub = nullptr;
    HWND m_tabParent = nullptr;
    HWND m_detailParent = nullptr;
    std::vector<LONG> m_identifiers;
};

}  // namespace chtest
