#include "panel/orlimcallhistorypanel.h"

#include "plugin/globals.h"
#include "plugin/log.h"
#include "orlimutils/windowsmessagequeuehelper.h"

OrlimCallHistoryPanel::OrlimCallHistoryPanel(OrlimCallHistoryTabManager* owner)
    : m_owner(owner), m_telephonyService(GetTelephonyService()) {}

OrlimCallHistoryPanel::~OrlimCallHistoryPanel() { CH_TRACE_ENTRY("OrlimCallHistoryPanel::~OrlimCallHistoryPanel"); }

void OrlimCallHistoryPanel::CallHistoryFeatureSetStarted() {
    CH_LOG(5, "OrlimCallHistoryPanel::CallHistoryFeatureSetStarted", "Call HistoryFeatureSet Started");
    m_historyService = GetCommunicationHistoryService();
    if (m_historyService) m_historyService->registerObserver(shared_from_this());
    if (m_telephonyService)
        if (auto notifier = m_telephonyService->getConversationsNotifier()) {
            std::weak_ptr<OrlimCallHistoryPanel> weak = weak_from_this();
            m_conversationsConnection = notifier->connect(
                [weak](bool flag, VarnelUnified::Conversations current, VarnelUnified::Conversations gone) {
                    auto self = weak.lock();
                    if (!self) return;
                    self->OnConversationsChanged(flag, std::move(current), std::move(gone));
                    // The last reference must not go on this thread: the panel is a window.
                    WindowsMessageQueueHelper::dispatchForExecutionTr1([last = std::move(self)] {});
                });
        }
}

void OrlimCallHistoryPanel::CallHistoryFeatureSetStopped() {
    CH_LOG(5, "OrlimCallHistoryPanel::CallHistoryFeatureSetStopped", "Call HistoryFeatureSet Stopped.");
    DetachFromServices();
}

void OrlimCallHistoryPanel::DetachFromServices() {
    if (m_historyService) m_historyService->unregisterObserver(shared_from_this());
    if (auto connection = m_conversationsConnection.lock())
        if (connection->isConnected()) connection->disconnect();
}

void OrlimCallHistoryPanel::OnCallEventsChanged(VarnelUnified::HistoryItems, VarnelUnified::HistoryItems) {}

void OrlimCallHistoryPanel::OnPowerEventChanged(std::int32_t) {}

void OrlimCallHistoryPanel::onTabSelected() { m_tabSelected = true; }

void OrlimCallHistoryPanel::onTabDeselected() { m_tabSelected = false; }

void OrlimCallHistoryPanel::RefreshSkin() {}

void OrlimCallHistoryPanel::DeleteAllRows() {}

void OrlimCallHistoryPanel::SetContactService(std::shared_ptr<VarnelUnified::ContactService> contacts) {
    m_contactService = std::move(contacts);
}

void OrlimCallHistoryPanel::onTimerFired(std::uintptr_t) {}

void OrlimCallHistoryPanel::CreateDetailView(HWND) {}
