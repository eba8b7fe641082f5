#include "tab/orlimcallhistorytabmanager.h"

#include "host/iids.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "resources/ids.h"

OrlimCallHistoryTabManager::OrlimCallHistoryTabManager()
    : m_panel(std::make_shared<OrlimCallHistoryPanel>(this)),
      m_listToolbarName(SysAllocString(L"CallHistoryToolbar")),
      m_detailToolbarName(SysAllocString(L"CallHistoryDetailViewToolbar")) {}

OrlimCallHistoryTabManager::~OrlimCallHistoryTabManager() {
    m_panel.reset();
    CH_TRACE_ENTRY("OrlimCallHistoryTabManager::~OrlimCallHistoryTabManager");
    SysFreeString(m_listToolbarName);
    SysFreeString(m_detailToolbarName);
    for (auto& [id, name] : m_listToolbarButtons) SysFreeString(name);
    for (auto& [id, name] : m_detailToolbarButtons) SysFreeString(name);
    m_contactService.reset();
    if (m_shellMenuEvents) m_shellMenuEvents->Release();
    if (m_toolbarHost) m_toolbarHost->Release();
    if (m_tabHost) m_tabHost->Release();
}

int OrlimCallHistoryTabManager::Create(HWND tabParent, LONG pluginId, ULONG hubId,
                                       std::shared_ptr<VarnelUnified::ContactService> contacts) {
    m_pluginId = pluginId;
    m_hubId = hubId;
    m_contactService = std::move(contacts);
    if (g_host) {
        g_host->QueryInterface(IID_IOrlimHubTabHost, reinterpret_cast<void**>(&m_tabHost));
        g_host->QueryInterface(IID_IOrlimToolbarHost, reinterpret_cast<void**>(&m_toolbarHost));
        g_host->QueryInterface(IID_IOrlimShellMenuEvents, reinterpret_cast<void**>(&m_shellMenuEvents));
        m_listToolbarId = g_host->newIdentifier();
        m_detailToolbarId = g_host->newIdentifier();
    }
    m_panel->SetContactService(m_contactService);
    if (!tabParent) return 1;
    // The root window (object 50089) and the panel window come with the toolkit runtime.
    return 1;
}

void OrlimCallHistoryTabManager::ApplyPhotoVisibility(bool show) { m_panel->SetPhotoVisibility(show); }

void OrlimCallHistoryTabManager::SendCommand(int) {
    if (!m_window) return;
}

BSTR OrlimCallHistoryTabManager::BuildBadgeText(LONG count) const {
    std::wstring text;
    if (count < 1)
        text = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrCalls);
    else if (count < 100)
        text = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrMissedCallsBadge,
                                                          std::to_wstring(count).c_str());
    else
        text = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrMissedCallsBadge, L"99+");
    return SysAllocString(text.c_str());
}
