/*
 * Runs the call history tab and stands between its panel of rows and the host's toolbars and
 * menus. Create fetches the host interfaces and ids, then builds the tab window, whose creation
 * message in turn builds the panel window. After that, toolbar updates and clicks go out to the
 * host with a context built from the panel's selected rows, while buttons the host adds or removes
 * are recorded in two maps from id to name. Methods that need a host interface do nothing while it
 * is null, so Create has to come first.
 */
#include "tab/orlimcallhistorytabmanager.h"

#include <algorithm>
#include <cmath>

#include "detailview/orlimcallhistorydetailview.h"
#include "host/iids.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumwindow.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "resources/ids.h"

// The panel object exists from construction, but gets its window only in OnCreate. Both toolbar
// names are allocated once, reused for every host call and freed in the destructor.
OrlimCallHistoryTabManager::OrlimCallHistoryTabManager()
    : m_panel(std::make_shared<OrlimCallHistoryPanel>(this)),
      m_listToolbarName(SysAllocString(L"CallHistoryToolbar")),
      m_detailToolbarName(SysAllocString(L"CallHistoryDetailViewToolbar")) {}

OrlimCallHistoryTabManager::~OrlimCallHistoryTabManager() {
    // The window goes first, while the panel and the strings still exist for messages sent during
    // destruction.
    if (m_hWnd) lumDestroyWindow(m_hWnd);
    // Resetting the pointer drops only this reference, and another holder could keep the panel
    // alive, so it is detached explicitly beforehand.
    if (m_panel) m_panel->DetachFromServices();
    m_panel.reset();
    CH_TRACE_ENTRY("OrlimCallHistoryTabManager::~OrlimCallHistoryTabManager");
    SysFreeString(m_listToolbarName);
    SysFreeString(m_detailToolbarName);
    // The maps hold raw BSTR values that they own but do not free themselves; the same applies
    // wherever an entry is replaced or erased.
    for (auto& [id, name] : m_listToolbarButtons) SysFreeString(name);
    for (auto& [id, name] : m_detailToolbarButtons) SysFreeString(name);
    m_contactService.reset();
    if (m_shellMenuEvents) m_shellMenuEvents->Release();
    if (m_toolbarHost) m_toolbarHost->Release();
    if (m_tabHost) m_tabHost->Release();
    UnsubclassWindow();
}

// Returns 0 on success and 1 when there is no parent or the window cannot be created. Interfaces,
// ids and the contact service are set before the window is made, so they are in place when
// OnCreate runs. On failure the interfaces stay held until the destructor releases them.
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
    CreateCallHistoryMenu();
    return 0;
}

// The panel receives the menu before the shell is told of it. With no panel or host, the shell is
// still notified, with id 0 and an empty name.
void OrlimCallHistoryTabManager::CreateCallHistoryMenu() {
    std::shared_ptr<PopupMenuHost> menu;
    if (m_panel && g_host) {
        menu = std::make_shared<PopupMenuHost>(g_host->newIdentifier(), L"CallHistoryMenu", this);
        m_panel->SetMenuHost(menu);
    }
    if (!m_shellMenuEvents) return;
    BSTR name = SysAllocString(menu ? menu->GetMenuName().c_str() : L"");
    m_shellMenuEvents->onMenuCreated(menu ? menu->GetMenuId() : 0, name,
                                     std::make_shared<OrlimSelectionContextStruct>(false));
    SysFreeString(name);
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
        // Only these two commands are passed on, and only once the panel has a window. Returning
        // FALSE afterwards leaves the message open to further handling.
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
    m_panel->ForEachRow([this, show](OrlimCallHistoryItem* row) {
        // The row is given its manager before the avatar call, so ShowAvatar can already rely on
        // it.
        row->SetTabManager(this);
        row->ShowAvatar(show);
    });
}

// Goes through the tab's own window, so the WM_COMMAND case above decides whether the panel sees
// the command.
void OrlimCallHistoryTabManager::SendCommand(int id) {
    if (m_hWnd) lumSendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Counts below 1 give the text without a number, 1 to 99 show the number itself, and 100 or more
// show "99+". For example, 99 gives "99" and 100 gives "99+". The caller owns the returned BSTR
// and must free it.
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

// The map is keyed by id, so a name needs a linear search. A result of 0 means no match.
LONG OrlimCallHistoryTabManager::FindDetailToolbarButtonId(const wchar_t* name) const {
    if (!name) return 0;
    for (const auto& [id, buttonName] : m_detailToolbarButtons)
        if (buttonName && std::wstring_view(buttonName) == name) return id;
    return 0;
}

void OrlimCallHistoryTabManager::UpdateListToolbar(std::shared_ptr<VarnelUnified::CommunicationHistoryItem> record,
                                                   SelectionContext context) {
    if (!m_panel || !m_toolbarHost) return;
    OrlimCallHistoryItem* focused = m_panel->GetFocusedRow();
    const auto selected = m_panel->GetSelectedRows();
    // The caller's context is replaced only when the focused row is itself selected. With rows A
    // and B selected and focus on B, the context is rebuilt from both; with focus on an unselected
    // C, the caller's context is passed through.
    if (focused && std::find(selected.begin(), selected.end(), focused) != selected.end()) {
        auto own = std::make_shared<OrlimSelectionContextStruct>(false);
        m_panel->FillSelectionContext(selected, own);
        context = own;
    }
    m_toolbarHost->updateToolbar(m_listToolbarId, m_listToolbarName, std::move(record), std::move(context), 0);
}

void OrlimCallHistoryTabManager::CreateDetailToolbar(SelectionContext context) {
    // The toolbar is created once. A call made without a host leaves the flag unset, so a later
    // call can still create it.
    if (!m_toolbarHost || m_detailToolbarCreated) return;
    m_toolbarHost->createToolbar(m_detailToolbarId, std::move(context), 2, m_detailToolbarName, 0);
    m_detailToolbarCreated = true;
}

void OrlimCallHistoryTabManager::UpdateDetailToolbar(std::shared_ptr<VarnelUnified::CommunicationHistoryItem> record) {
    if (!m_panel || !m_toolbarHost) return;
    auto context = std::make_shared<OrlimSelectionContextStruct>(false);
    m_panel->FillSelectionContext(m_panel->GetSelectedRows(), context);
    m_toolbarHost->updateToolbar(m_detailToolbarId, m_detailToolbarName, std::move(record), std::move(context), 0);
}

void OrlimCallHistoryTabManager::ClickListToolbarButton(LONG buttonId, RECTF rect) {
    if (!m_toolbarHost || !m_panel) return;
    lumClientToScreen(m_panel->m_hWnd, &rect);
    // This runs before the selection is read, so the focus test and the context both use the
    // selection as it stands afterwards. The click is dropped when the focused row is not in it.
    m_panel->OnSelectionChanged();
    OrlimCallHistoryItem* focused = m_panel->GetFocusedRow();
    const auto& selection = m_panel->GetCurrentSelection();
    if (!focused || std::find(selection.begin(), selection.end(), focused) == selection.end()) return;
    auto context = std::make_shared<OrlimSelectionContextStruct>(false);
    m_panel->FillSelectionContext(selection, context);
    const RECT screen{static_cast<LONG>(rect.left), static_cast<LONG>(rect.top), static_cast<LONG>(rect.right),
                      static_cast<LONG>(rect.bottom)};
    m_toolbarHost->clickToolbarButton(buttonId, m_listToolbarId, context, screen, 0, m_hWnd);
}

void OrlimCallHistoryTabManager::ClickDetailToolbarButton(LONG buttonId, HWND owner, RECT rect) {
    if (!m_toolbarHost || !m_panel) return;
    auto context = std::make_shared<OrlimSelectionContextStruct>(false);
    m_panel->FillSelectionContext(m_panel->GetSelectedRows(), context);
    m_toolbarHost->clickToolbarButton(buttonId, m_detailToolbarId, context, rect, 0, owner);
}

void OrlimCallHistoryTabManager::ShowCallMenu(std::int32_t menuKind, SelectionContext context, RECTF rect) {
    if (!context) return;
    // Rounds to the nearest pixel, with halves going away from zero: 10.5 becomes 11. The
    // rectangle is not otherwise converted here.
    auto pixel = [](float value) { return static_cast<LONG>(std::lround(value)); };
    const RECT screen{pixel(rect.left), pixel(rect.top), pixel(rect.right), pixel(rect.bottom)};
    // The client's menu places the call it offers; the tab's own window owns the menu.
    PopupMenuHost::ShowClientMenu(menuKind, lumGetHWND(m_hWnd), screen, std::move(context));
}

// The returned pointer belongs to the map and is valid only until that button is updated or
// removed, or the manager is destroyed. An unknown id gives null.
const wchar_t* OrlimCallHistoryTabManager::DetailToolbarButtonName(LONG buttonId) const {
    auto it = m_detailToolbarButtons.find(buttonId);
    return it == m_detailToolbarButtons.end() ? nullptr : it->second;
}

void OrlimCallHistoryTabManager::AddListToolbarButton(LONG buttonId, const wchar_t* name) {
    BSTR copy = SysAllocString(name ? name : L"");
    auto [it, inserted] = m_listToolbarButtons.emplace(buttonId, copy);
    // emplace leaves an existing entry untouched, so for a repeated id the old string is freed and
    // the new copy takes its place.
    if (!inserted) {
        SysFreeString(it->second);
        it->second = copy;
    }
}

void OrlimCallHistoryTabManager::AddOrUpdateDetailToolbarButton(LONG buttonId, BOOL enabled, const wchar_t* name,
                                                                const wchar_t* tooltip) {
    if (!m_panel || !m_panel->HasDetailView() || !name) return;
    // Only these names are recorded for lookup by id or name. Other names are still forwarded to
    // the detail view.
    static const wchar_t* const kKnown[] = {L"CallButton", L"ChatButton", L"CallArrowButton", L"AddContactButton"};
    for (const wchar_t* known : kKnown)
        if (std::wstring_view(name) == known) {
            BSTR copy = SysAllocString(name);
            auto [it, inserted] = m_detailToolbarButtons.emplace(buttonId, copy);
            if (!inserted) {
                SysFreeString(it->second);
                it->second = copy;
            }
            break;
        }
    m_panel->GetDetailView()->onAddOrUpdateToolbarButton(name, enabled, tooltip);
}

void OrlimCallHistoryTabManager::RemoveDetailToolbarButton(LONG buttonId) {
    auto it = m_detailToolbarButtons.find(buttonId);
    if (it == m_detailToolbarButtons.end()) return;
    // The view is told first because it is handed the map's own string, which is freed just below.
    // The entry is dropped even if no detail view exists.
    if (m_panel && m_panel->HasDetailView()) m_panel->GetDetailView()->onRemoveToolbarButton(it->second);
    // Gone from the client: a click must not reach it, and the name may come back under a new id.
    SysFreeString(it->second);
    m_detailToolbarButtons.erase(it);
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
    // The host call takes a BSTR, so a temporary copy is made and freed as soon as the call
    // returns.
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
