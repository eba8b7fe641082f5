/*
 * Adds a localised delete item to the call history menu and forwards its choice to the tab
 * manager. onMenuBuilding registers the item under m_itemId, and onMenuCommand later recognises
 * the choice by that same number. The label and command name are BSTRs owned by the object, which
 * is why it cannot be copied.
 */
#include "plugin/menueventsmanager.h"

#include <cwchar>

#include "host/iids.h"
#include "plugin/globals.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/telephonyutils.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"

MenuEventsManager::MenuEventsManager(IOrlimPluginHost* host, LONG itemId, const wchar_t* label,
                                     const wchar_t* commandName, std::shared_ptr<OrlimCallHistoryTabManager> tabManager)
    : m_host(host),
      m_label(SysAllocString(label)),
      m_itemId(itemId),
      m_commandName(SysAllocString(commandName)),
      m_tabManager(std::move(tabManager)) {}

MenuEventsManager::~MenuEventsManager() {
    SysFreeString(m_label);
    SysFreeString(m_commandName);
}

HRESULT MenuEventsManager::onMenuBuilding(LONG menuId, const wchar_t* menuName, LONG, SelectionContext) {
    if (!m_host) return S_OK;
    IOrlimShellMenu* shellMenu = nullptr;
    // The result is not checked: shellMenu starts as null, and each use below tests it.
    m_host->QueryInterface(IID_IOrlimShellMenu, reinterpret_cast<void**>(&shellMenu));
    if (TelephonyUtils::isDrovoOrP2PEnabled(g_serviceFactory) && menuName &&
        std::wcscmp(menuName, L"CallHistoryMenu") == 0) {
        std::wstring text = LUMLocalizationHelper::GetUnformattedLocalizedCString(g_resourceInstance, res::kStrDelete);
        // The label is fetched anew at each build, so the previous one is freed before it is
        // replaced.
        SysFreeString(m_label);
        m_label = SysAllocString(text.c_str());
        if (shellMenu) shellMenu->AddMenuItem(menuId, menuName, m_itemId, m_commandName, m_label, 0, 1, 0, 0, 0);
    }
    if (shellMenu) shellMenu->Release();
    return S_OK;
}

HRESULT MenuEventsManager::onMenuCommand(LONG commandId, LONG, SelectionContext, LONG) {
    // Other items' commands arrive here too and are ignored.
    if (commandId == m_itemId && m_tabManager) m_tabManager->SendCommand(res::kCmdDelete);
    return S_OK;
}
