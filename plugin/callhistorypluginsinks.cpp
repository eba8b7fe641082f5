// The client's toolbar, shell-menu, owner-drawn menu and multiline notifications: thin dispatchers
// that act only for the module's own toolbars and menu and only once the tab's contents exist.
#include "plugin/callhistoryplugin.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/telephonyutils.h"
#include "panel/orlimcallhistorypanel.h"
#include "tab/orlimcallhistorytabmanager.h"
#include "varnel/history.h"
#include "varnel/telephony.h"

// The name and tooltip arrive as BSTRs, which this method frees, and context as a shared
// reference, which it drops. No argument is used for anything else.
HRESULT CCallHistoryPlugin::onToolbarButtonAdded(LONG, LONG, LONG, HINSTANCE, LONG, LONG, BOOL, BSTR name,
                                                 BSTR tooltip, LONG, LONG, LONG, LONG, LONG, LONG,
                                                 SelectionContext context) {
    // The toolbar protocol comes with the tab manager's toolbars; the arguments are released here.
    SysFreeString(name);
    // SysFreeString accepts null, so a button without a name or tooltip needs no test first.
    SysFreeString(tooltip);
    context.reset();
    return S_OK;
}

HRESULT CCallHistoryPlugin::reserved4(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                      std::shared_ptr<void> object) {
    // The shared pointer came by value, so this drops only the call's own reference; the object
    // goes away when no other holder is left.
    object.reset();
    return S_OK;
}

HRESULT CCallHistoryPlugin::onToolbarButtonEnabled(LONG, LONG, LONG, BOOL) { return S_OK; }
HRESULT CCallHistoryPlugin::onToolbarButtonRemoved(LONG, LONG) { return S_OK; }

// The texts here are plain const pointers, not BSTRs as in onToolbarButtonAdded, so nothing is
// freed.
HRESULT CCallHistoryPlugin::onMenuItemAdded(LONG, LONG, LONG, const wchar_t*, const wchar_t*, BOOL, BOOL, LONG,
                                            const wchar_t*, LONG) {
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMenuItemsAdded(LONG, LONG, const wchar_t*, const wchar_t*, BOOL, BOOL,
                                             std::vector<MenuItem*>, std::shared_ptr<void> object, LONG, LONG, LONG) {
    // Only the shared object is dropped. The MenuItem pointers are left alone: destroying the
    // vector frees its array, not the items.
    object.reset();
    return S_OK;
}

HRESULT CCallHistoryPlugin::onMenuItemChanged(LONG, LONG, const wchar_t*, BOOL, BOOL) { return S_OK; }
HRESULT CCallHistoryPlugin::onMenuItemStateChanged(LONG, LONG, BOOL, BOOL) { return S_OK; }
HRESULT CCallHistoryPlugin::onMenuItemRemoved(LONG, LONG) { return S_OK; }
// The structure is left as it came, so no size is filled in here and nothing is painted by
// onDrawItem.
HRESULT CCallHistoryPlugin::onMeasureItem(LONG, void*) { return S_OK; }
HRESULT CCallHistoryPlugin::onDrawItem(LONG, void*) { return S_OK; }

namespace {

// Returns a borrowed pointer, null without a tab manager or while it has no panel. Use it within
// the current call and do not store it, because it does not keep the panel alive.
OrlimCallHistoryPanel* panelOf(const std::shared_ptr<OrlimCallHistoryTabManager>& tabManager) {
    return tabManager ? tabManager->GetPanel().get() : nullptr;
}

}  // namespace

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
        // The line filter is synchronised first, so that ApplyFilters runs after the changed set
        // of lines has been taken in.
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
    // Both the line and the history service may be absent. In that case the old local number stays
    // in place, a level 2 line is logged and the method goes on.
    if (line && g_communicationHistoryService) {
        g_communicationHistoryService->setLocalNumber(line->getNumber());
        CH_LOG(5, "CCallHistoryPlugin::onMultilineAvailable", "Update local number with primary number [",
               line->getNumber(), "].");
    } else {
        CH_LOG(2, "CCallHistoryPlugin::onMultilineAvailable", "Unable to update local number with primary number.");
    }
    // The number is set before the panel hears of the change, and it is set even when there is no
    // panel.
    if (auto* panel = panelOf(m_tabManager)) panel->onMultilineAvailable();
    return S_OK;
}
