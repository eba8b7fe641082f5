// The window that holds the list of past calls inside the Recents tab. Created and owned (through a
// shared pointer) by the tab manager. UI thread unless a method says otherwise.
#pragma once

#include <cstdint>
#include <memory>

#include "win/win.h"

namespace VarnelUnified {
class ContactService;
class CommunicationHistoryService;
}  // namespace VarnelUnified
class OrlimCallHistoryTabManager;

class OrlimCallHistoryPanel : public std::enable_shared_from_this<OrlimCallHistoryPanel> {
public:
    explicit OrlimCallHistoryPanel(OrlimCallHistoryTabManager* owner);
    ~OrlimCallHistoryPanel();

    void CallHistoryFeatureSetStarted();
    void CallHistoryFeatureSetStopped();
    void DetachFromServices();
    void onTabSelected();
    void onTabDeselected();
    void RefreshSkin();
    void DeleteAllRows();

    void SetContactService(std::shared_ptr<VarnelUnified::ContactService> contacts);
    void SetExpiryDays(std::uint32_t days) { m_expiryDays = days; }
    std::uint32_t GetExpiryDays() const { return m_expiryDays; }
    // The refresh timer's handler; timer id 0 runs it at once.
    void onTimerFired(std::uintptr_t timerId);
    void SetPhotoVisibility(bool show) { m_showPhotos = show; }

    bool HasDetailView() const { return m_detailViewCreated; }
    void CreateDetailView(HWND detailParent);

private:
    OrlimCallHistoryTabManager* m_owner;  // not owned
    std::shared_ptr<VarnelUnified::CommunicationHistoryService> m_historyService;
    std::shared_ptr<VarnelUnified::ContactService> m_contactService;
    bool m_tabSelected = false;
    std::uint32_t m_expiryDays = 0;
    bool m_showPhotos = true;
    bool m_detailViewCreated = false;
};
