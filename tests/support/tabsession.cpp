#include "tests/support/tabsession.h"

#include "client/lum/toolkit.h"
#include "client/win/winstate.h"
#include "lum/lumwindow.h"

namespace chtest {

TabSession::TabSession(const std::function<void(Session&)>& beforeBoot, bool withDetailArea) {
    if (beforeBoot) beforeBoot(m_session);
    m_hub = client::lum::createHostWindow(L"hub", RECTF{0, 0, 1024, 768});
    m_tabParent = client::lum::createHostWindow(L"tab", RECTF{0, 0, 420, 640}, m_hub);
    if (withDetailArea) m_detailParent = client::lum::createHostWindow(L"detail", RECTF{420, 0, 900, 640}, m_hub);
    // The client hands the module its hub's native window, on which the module calls the system.
    client::setForegroundWindow(lumGetHWND(m_hub));
    auto& c = m_session.client();
    c.init();
    c.start();
    c.login(true);
    c.hubLoaded(1, L"MainHub", lumGetHWND(m_hub));
    Session::clearTranscript();
    c.tabAreaRegistered(m_tabParent, m_detailParent);
    c.pump();
    for (const auto& e : Session::events("host.newIdentifier")) m_identifiers.push_back(std::stol(e.field("id")));
    // The user is looking at the Recents tab: rows in view get their names and presence.
    c.tabSelected();
    c.pump();
    Session::clearTranscript();
}

TabSession::~TabSession() {
    m_session.client().shutdown();
    client::lum::resetToolkit();
}

void TabSession::deliver(const VarnelUnified::HistoryItems& added) {
    m_session.services().history->deliver(added, nullptr);
    m_session.client().pump();
}

}  // namespace chtest
