#include "panel/orlimcallhistorypanel.h"

#include "plugin/globals.h"
#include "plugin/log.h"
#include "varnel/contact.h"
#include "varnel/history.h"

OrlimCallHistoryPanel::OrlimCallHistoryPanel(OrlimCallHistoryTabManager* owner) : m_owner(owner) {}

OrlimCallHistoryPanel::~OrlimCallHistoryPanel() { CH_TRACE_ENTRY("OrlimCallHistoryPanel::~OrlimCallHistoryPanel"); }

void OrlimCallHistoryPanel::CallHistoryFeatureSetStarted() {
    CH_LOG(5, "OrlimCallHistoryPanel::CallHistoryFeatureSetStarted", "Call HistoryFeatureSet Started");
    m_historyService = GetCommunicationHistoryService();
}

void OrlimCallHistoryPanel::CallHistoryFeatureSetStopped() {
    CH_LOG(5, "OrlimCallHistoryPanel::CallHistoryFeatureSetStopped", "Call HistoryFeatureSet Stopped.");
    DetachFromServices();
}

void OrlimCallHistoryPanel::DetachFromServices() { m_historyService.reset(); }

void OrlimCallHistoryPanel::onTabSelected() { m_tabSelected = true; }

void OrlimCallHistoryPanel::onTabDeselected() { m_tabSelected = false; }

void OrlimCallHistoryPanel::RefreshSkin() {}

void OrlimCallHistoryPanel::DeleteAllRows() {}

void OrlimCallHistoryPanel::SetContactService(std::shared_ptr<VarnelUnified::ContactService> contacts) {
    m_contactService = std::move(contacts);
}

void OrlimCallHistoryPanel::onTimerFired(std::uintptr_t) {}

void OrlimCallHistoryPanel::CreateDetailView(HWND) {}
