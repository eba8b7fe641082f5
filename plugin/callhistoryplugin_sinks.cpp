// The client's toolbar, shell-menu, owner-drawn menu and multiline notifications: thin dispatchers
// that act only for the module's own toolbars and menu and only once the tab's contents exist.
#include "plugin/callhistoryplugin.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/telephonyutils.h"
#include "detailview/orlimcallhistorydetailview.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumwindow.h"
#include "panel/orlimcallhistorypanel.h"
#include "tab/orlimcallhistorytabmanager.h"
#include "varnel/history.h"
#include "varnel/telephony.h"

namespace {

// The pointer is borrowed: it stays good only while the tab manager keeps its panel, so use it
// within the current notification and do not store it.
OrlimCallHistoryPanel* panelOf(const std::shared_ptr<OrlimCallHistoryTabManager>& tabManager) {
    return tabManager ? tabManager->GetPanel().get() : nullptr;
}

}  // namespace

HRESULT CCallHistoryPlugin::onToolbarButtonAdded(LONG toolbarId, LONG buttonId, LONG pictureId, HINSTANCE pictureModule,
                                                 LONG menuKind, LONG mode, BOOL enabled, BSTR name, BSTR tooltip, LONG,
                                                 LONG, LONG, LONG, LONG, LONG, SelectionContext context) {
    // No early return here, unlike the other toolbar methods: both strings belong to this method
    // and must be freed below even when there is no tab or the toolbar is another's.
    if (m_tabManager) {
        if (toolbarId == m_tabManager->m_listToolbarId) {
            m_tabManager->AddListToolbarButton(buttonId, name);
            OrlimCallHistoryItem* row = panelOf(m_tabManager) ? panelOf(m_tabManager)->GetFocusedRow() : nullptr;
            // The focused row shows the button itself. With no focused row or a picture identifier
            // of 0, the button is only recorded in the tab manager.
            if (row && pictureId) {
                // The tooltip is tested because building a std::wstring from a null pointer is
                // undefined; null becomes an empty text.
                row->SetCallButton(static_cast<UINT>(pictureId), pictureModule, menuKind, mode, enabled != FALSE,
                                   tooltip ? std::wstring(tooltip) : std::wstring());
                panelOf(m_tabManager)->ForgetRowRefresh(row);
            }
        } else if (toolbarId == m_tabManager->m_detailToolbarId) {
            m_tabManager->AddOrUpdateDetailToolbarButton(buttonId, enabled, name, tooltip);
        }
    }
    SysFreeString(name);
    SysFreeString(tooltip);
    context.reset();
    return S_OK;
}

HRESULT CCallHistoryPlugin::reserved4(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                      std::shared_ptr<void> object) {
    // The object arrived by value, so this drops only our reference and leaves any held by the
    // caller.
    object.reset();
    return S_OK;
}

HRESULT CCallHistoryPlugin::onToolbarButtonEnabled(LONG toolbarId, LONG buttonId, LONG, BOOL enabled) {
    if (!m_tabManager) return S_OK;
    OrlimCallHistoryPanel* panel = panelOf(m_tabManager);
    // The notification carries a button identifier while the detail view works with names, so the
    // tab manager translates one to the other.
    if (toolbarId == m_tabManager->m_detailToolbarId) {
        if (OrlimCallHistoryDetailView* view = panel ? panel->GetDetailView() : nullptr)
            view->onEnableToolbarButton(m_tabManager->DetailToolbarButtonName(buttonId), enabled != FALSE);
    } else if (toolbarId == m_tabManager->m_listToolbarId && m_tabManager->HasListToolbarButton(buttonId)) {
        if (OrlimCallHistoryItem* row = panel ? panel->GetFocusedRow() : nullptr)
            lumEnableWindow(row->GetCallButtonWindow(), enabled);
    }
    return S_OK;
}

HRESULT CCallHistoryPlugin::onToolbarButtonRemoved(LONG toolbarId, LONG buttonId) {
    if (!m_tabManager) return S_OK;
    // Removal only updates the tab manager's records; neither the focused row nor the detail view
    // is touched from here.
    if (toolbarId == m_tabManager->m_detailToolbarId)
        m_tabManager->RemoveDetailToolbarButton(buttonId);
    else if (toolbarId == m_tabManager->m_listToolbarId)
        m_tabManager->RemoveListToolbarButton(buttonId);
    return S_OK;
}

namespace {

MenuGroup groupOf(const wchar_t* name) {
    // Must come before the view is built, since a wstring_view cannot be made from a null pointer.
    if (!name) return MenuGroup::Default;
    const std::wstring_view group(name);
    // The match is exact and case-sensitive: "EditGroup" gives Edit, while "editgroup" or an
    // unknown name falls through to Default.
    if (group == L"ActionGroup") return MenuGroup::Action;
    if (group == L"EditGroup") return MenuGroup::Edit;
    if (group == L"RemoveGroup") return MenuGroup::Remove;
    return MenuGroup::Default;
}

// The panel's menu host when `menuId` names it.
PopupMenuHost* menuOf(const std::shared_ptr<OrlimCallHistoryTabManager>& tabManager, LONG menuId) {
    OrlimCallHistoryPanel* panel = panelOf(tabManager);
    PopupMenuHost* menu = panel ? panel->GetMenuHost().get() : nullptr;
    // Other menus' notifications arrive here too. If the panel's menu is 12 and menuId is 15, the
    // result is null and the caller does nothing.
    return menu && menu->GetMenuId() == menuId ? menu : nullptr;
}

}  // namespace

HRESULT CCallHistoryPlugin::onMenuItemAdded(LONG menuId, LONG itemId, LONG, const wchar_t* itemText,
                                            const wchar_t* commandName, BOOL flag1, BOOL flag2, LONG,
                                            const wchar_t* groupName, LONG) {
    // Null texts become empty strings here, whereas onMenuItemsAdded passes its two texts on as
    // they came.
    if (PopupMenuHost* menu = menuOf(m_tabManager, menuId))
        menu->AddUpdateMenuItem(itemId, itemText ? itemText : L"", commandName ? commandName : L"", flag1 != FALSE,
                                flag2 != FALSE, groupOf(groupName));
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMenuItemsAdded(LONG menuId, LONG value1, const wchar_t* text1, const wchar_t* text2,
                                             BOOL flag1, BOOL flag2, std::vector<MenuItem*> items,
                                             std::shared_ptr<void> object, LONG value2, LONG value3, LONG value4) {
    // The vector is our own copy but its MenuItem pointers are not, and they are not freed here.
    if (PopupMenuHost* menu = menuOf(m_tabManager, menuId))
        menu->AddUpdateMenuItems(value1, text1, text2, flag1 != FALSE, flag2 != FALSE, items, value2, value3, value4);
    object.reset();
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMenuItemChanged(LONG menuId, LONG itemId, const wchar_t* itemText, BOOL flag1,
                                              BOOL flag2) {
    // RefreshItem takes the flags in the opposite order, flag2 first, unlike AddUpdateMenuItem
    // above. Keep this in step with onMenuItemStateChanged.
    if (PopupMenuHost* menu = menuOf(m_tabManager, menuId)) menu->RefreshItem(itemId, itemText, flag2, flag1);
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMenuItemStateChanged(LONG menuId, LONG itemId, BOOL flag1, BOOL flag2) {
    // Null stands for the text because this notification brings none, only the two flags.
    if (PopupMenuHost* menu = menuOf(m_tabManager, menuId)) menu->RefreshItem(itemId, nullptr, flag2, flag1);
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMenuItemRemoved(LONG menuId, LONG itemId) {
    if (PopupMenuHost* menu = menuOf(m_tabManager, menuId)) menu->RemoveMenuItem(itemId);
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMeasureItem(LONG itemId, void* measureData) {
    OrlimCallHistoryPanel* panel = panelOf(m_tabManager);
    // There is no menu identifier to compare, so menuOf cannot be used; IsMenuReady decides
    // instead whether the request is passed on. onDrawItem follows the same rule.
    if (panel && panel->IsMenuReady() && panel->GetMenuHost()) panel->GetMenuHost()->Measure(itemId, measureData);
    return S_OK;
}

HRESULT CCallHistoryPlugin::onDrawItem(LONG itemId, void* drawData) {
    OrlimCallHistoryPanel* panel = panelOf(m_tabManager);
    if (panel && panel->IsMenuReady() && panel->GetMenuHost()) panel->GetMenuHost()->DrawItem(itemId, drawData);
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMultilineEnabled() {
    if (auto* panel = panelOf(m_tabManager)) panel->onMultilineEnabled();
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMultilineDisabled() {
    if (auto* panel = panelOf(m_tabManager)) panel->onMultilineDisabled();
    return S_OK;
}

HRESULT CCallHistoryPlugin::onLinesChanged() {
    if (auto* panel = panelOf(m_tabManager)) {
        // The line filter is brought up to date first; ApplyFilters run before it would sort the
        // rows by the previous lines.
        panel->SyncLineFilter(true);
        panel->ApplyFilters(true);
    }
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMultilineUnavailable() {
    if (auto* panel = panelOf(m_tabManager)) panel->onMultilineUnavailable();
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMultilineAvailable() {
    auto line = TelephonyUtils::GetPrimaryLine(g_serviceFactory);
    // Both the primary line and the history service are needed. If either is missing, the local
    // number stays as it was and a message is logged, but the panel is still told below.
    if (line && g_communicationHistoryService) {
        g_communicationHistoryService->setLocalNumber(line->getNumber());
        CH_LOG(5, "CCallHistoryPlugin::onMultilineAvailable", "Update local number with primary number [",
               line->getNumber(), "].");
    } else {
        CH_LOG(2, "CCallHistoryPlugin::onMultilineAvailable", "Unable to update local number with primary number.");
    }
    // Comes after the number is set, so the panel reacts with the new local number already in the
    // history service.
    if (auto* panel = panelOf(m_tabManager)) panel->onMultilineAvailable();
    return S_OK;
}
