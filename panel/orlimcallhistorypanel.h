// The window that holds the list of past calls inside the Recents tab. Created and owned (through a
// shared pointer) by the tab manager. UI thread unless a method says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "varnel/contact.h"
#include "varnel/history.h"
#include "varnel/notifier.h"
#include "varnel/telephony.h"
#include "win/win.h"

class OrlimCallHistoryTabManager;

class OrlimCallHistoryPanel : public VarnelUnified::CommunicationHistoryServiceObserver,
                              public std::enable_shared_from_this<OrlimCallHistoryPanel> {
public:
    explicit OrlimCallHistoryPanel(OrlimCallHistoryTabManager* owner);
    ~OrlimCallHistoryPanel() override;
    OrlimCallHistoryPanel(const OrlimCallHistoryPanel&) = delete;
    OrlimCallHistoryPanel& operator=(const OrlimCallHistoryPanel&) = delete;

    // CommunicationHistoryServiceObserver (UI thread).
    const char* getObserverInterfaceName() const override { return "CommunicationHistoryServiceObserver"; }
    void OnCallEventsChanged(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) override;
    void OnOtherEventsChanged(std::shared_ptr<void>, std::shared_ptr<void>) override {}
    void OnPowerEventChanged(std::int32_t event) override;

    void CallHistoryFeatureSetStarted();
    void CallHistoryFeatureSetStopped();
    void DetachFromServices();
    void onTabSelected();
    void onTabDeselected();
    void RefreshSkin();
    void DeleteAllRows();

    // Telephony thread: turns the conversations that ended into saved history records.
    void OnConversationsChanged(bool flag, VarnelUnified::Conversations current, VarnelUnified::Conversations gone);
    // UI thread: hands one finished call to the history service.
    void SaveSessionHistory(VarnelUnified::Contacts contacts, std::int64_t startTime, std::int64_t endTime,
                            std::int64_t duration, VarnelUnified::CommunicationHistoryCallType callType,
                            bool conference, const std::string& number, const std::string& forParty,
                            VarnelUnified::PhoneNumberType numberType,
                            VarnelUnified::CommunicationHistoryCallProtocolType protocol, std::uint32_t lineId);

    void SetContactService(std::shared_ptr<VarnelUnified::ContactService> contacts);
    void SetExpiryDays(std::uint32_t days) { m_expiryDays = days; }
    std::uint32_t GetExpiryDays() const { return m_expiryDays; }
    // The refresh timer's handler; timer id 0 runs it at once.
    void onTimerFired(std::uintptr_t timerId);
    void SetPhotoVisibility(bool show) { m_showPhotos = show; }

    bool HasDetailView() const { return m_detailViewCreated; }
    void CreateDetailView(HWND detailParent);

private:
    void RecordConversation(const std::shared_ptr<VarnelUnified::TelephonyConversation>& conversation);

    OrlimCallHistoryTabManager* m_owner;  // not owned
    std::shared_ptr<VarnelUnified::CommunicationHistoryService> m_historyService;
    std::shared_ptr<VarnelUnified::ContactService> m_contactService;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_conversationsConnection;
    bool m_tabSelected = false;
    std::uint32_t m_expiryDays = 0;
    bool m_showPhotos = true;
    bool m_detailViewCreated = false;
    std::shared_ptr<VarnelUnified::TelephonyService> m_telephonyService;
};
