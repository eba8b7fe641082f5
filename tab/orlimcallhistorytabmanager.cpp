#include "tab/orlimcallhistorytabmanager.h"

#include "host/iids.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumwindow.h"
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
    if (m_hWnd) lumDestroyWindow(m_hWnd);
    if (m_panel) m_panel->DetachFromServices();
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
    UnsubclassWindow();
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
    HWND window = nullptr;
    if (!lumCreateByObjectID(&window, tabParent, g_moduleInstance, res::kObjTabRoot, this, 0) || !window) return 1;
    return 0;
}

BOOL OrlimCallHistoryTabManager::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                                                      DWORD) {
    switch (uMsg) {
    case WM_CREATE:
        lResult = OnCreate();
        return TRUE;
    case WM_NCDESTROY:
        lResult = 0;
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if ((id == res::kCmdDelete || id == res::kCmdPlaceCall) && m_panel && m_panel->m_hWnd)
            lumSendMessage(m_panel->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

LRESULT OrlimCallHistoryTabManager::OnCreate() {
    if (HWND host = GetDlgItem(res::kObjPanelHost)) {
        HWND panelWindow = nullptr;
        lumCreateByObjectID(&panelWindow, host, g_moduleInstance, res::kObjPanel, m_panel.get(), 0);
    }
    return 0;
}

void OrlimCallHistoryTabManager::ApplyPhotoVisibility(bool show) {
    if (!m_panel) return;
    for (OrlimCallHistoryItem* row : m_panel->GetRows()) {
        row->SetTabManager(this);
        row->ShowAvatar(show);
    }
}

void OrlimCallHistoryTabManager::SendCommand(int id) {
    if (m_hWnd) lumSendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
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

LONG OrlimCallHistoryTabManager::FindDetailToolbarButtonId(const wchar_t* name) const {
    if (!name) return 0;
    for (const auto& [id, buttonName] : m_detailToolbarButtons)
        if (buttonName && std::wstring_view(buttonName) == name) return id;
    return 0;
}

void OrlimCallHistoryTabManager::RemoveListToolbarButton(LONG buttonId) {
    auto it = m_listToolbarButtons.find(buttonId);
    if (it == m_listToolbarButtons.end()) return;
    SysFreeString(it->second);
    m_listToolbarButtons.erase(it);
}

void OrlimCallHistoryTabManager::OnMenuCommand(LONG id, const std::wstring& name, LONG value,
                                               std::shared_ptr<OrlimSelectionContextStruct> context) {
    if (!m_shellMenuEvents) return;
    BSTR copy = SysAllocString(name.c_str());
    m_shellMenuEvents->onMenuBuilding(id, copy, value, std::move(context));
    SysFreeString(copy);
}

void OrlimCallHistoryTabManager::OnMenuValue(LONG value) {
    if (m_shellMenuEvents) m_shellMenuEvents->reserved5(value);
}

void OrlimCallHistoryTabManager::OnLogMessage(const std::wstring& text) {
    CH_LOG(5, "OrlimCallHistoryTabManager::OnLogMessage", text);
}
