// The window that fills the Recents hub tab: owns the panel, creates the tab's root window and the
// panel's window, and is the module's end of the client's toolbar and popup-menu protocols.
// UI thread.
#pragma once

#include <map>
#include <memory>

#include "com/bstr.h"
#include "host/iorlimhubtabhost.h"
#include "host/iorlimplugin.h"
#include "host/iorlimtoolbarhost.h"
#include "win/win.h"

namespace VarnelUnified {
class ContactService;
}
class OrlimCallHistoryPanel;

class OrlimCallHistoryTabManager {
public:
    OrlimCallHistoryTabManager();
    ~OrlimCallHistoryTabManager();
    OrlimCallHistoryTabManager(const OrlimCallHistoryTabManager&) = delete;
    OrlimCallHistoryTabManager& operator=(const OrlimCallHistoryTabManager&) = delete;

    // 0 on success, 1 when there is no parent or no window could be made.
    int Create(HWND tabParent, LONG pluginId, ULONG hubId, std::shared_ptr<VarnelUnified::ContactService> contacts);

    void ApplyPhotoVisibility(bool show);
    // Sends command `id` to the tab's root window, which hands it on to the panel.
    void SendCommand(int id);
    // Badge text for `count` (a new BSTR the caller frees).
    BSTR BuildBadgeText(LONG count) const;

    const std::shared_ptr<OrlimCallHistoryPanel>& GetPanel() const { return m_panel; }
    IOrlimHubTabHost* GetTabHost() const { return m_tabHost; }
    HWND GetWindow() const { return m_window; }

    LONG m_listToolbarId = 0;
    LONG m_detailToolbarId = 0;
    bool m_detailToolbarCreated = false;
    bool m_featureSetStarted = false;
    bool m_presenceStyleFlag = false;

private:
    std::shared_ptr<OrlimCallHistoryPanel> m_panel;
    IOrlimHubTabHost* m_tabHost = nullptr;
    IOrlimToolbarHost* m_toolbarHost = nullptr;
    IOrlimShellMenuEvents* m_shellMenuEvents = nullptr;
    ULONG m_hubId = 0;
    LONG m_pluginId = 0;
    BSTR m_listToolbarName;
    std::map<LONG, BSTR> m_listToolbarButtons;
    std::shared_ptr<VarnelUnified::ContactService> m_contactService;
    BSTR m_detailToolbarName;
    std::map<LONG, BSTR> m_detailToolbarButtons;
    HWND m_window = nullptr;
};
