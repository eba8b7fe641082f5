/*
 * Answers the calls a plug-in makes on its host, writing most of them to the transcript and
 * keeping the state that later calls and readers need. Callers start at HostObject, whose
 * QueryInterface passes them on to its member objects for tabs, toolbars, menus and message boxes.
 * Toolbar buttons are filed under the toolbar's name and reach the plug-in's sink only once
 * createToolbar or updateToolbar has tied an id to that name. Menu calls are forwarded to the
 * plug-in through an interface queried for each call. Tab state and queued answers sit behind
 * mutexes; toolbar and menu state has none and relies on the UI thread.
 */
#include "client/host/hostobject.h"

#include <algorithm>
#include <string_view>

#include "client/lum/windowtree.h"
#include "client/record/transcript.h"
#include "client/utils/commandmanagerimpl.h"
#include "client/utils/popupmenus.h"
#include "client/win/messageloop.h"
#include "orlimutils/stringutils.h"

namespace client {
namespace {

std::string narrow(const wchar_t* text) { return text ? orlim::toNarrowString(text) : std::string(); }
// A BSTR carries its length in front of the text, so embedded null characters survive. Being a
// non-const wchar_t pointer, it picks this overload; a plain writable wide buffer would too, but
// has no such length to read.
std::string narrow(BSTR text) { return text ? orlim::toNarrowString(std::wstring(text, SysStringLen(text))) : ""; }

// Shared by the hosts with a single interface: IUnknown and that interface are the same pointer,
// and every other id gets E_NOINTERFACE with a null result. There is no way from here back to
// HostObject.
template <class Interface>
HRESULT answer(Interface* self, const IID& own, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == own) {
        *ppv = self;
        // The pointer handed out carries one reference, which the caller gives back with Release.
        self->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Cuts after the last slash of either kind, so "a/b\c.cpp" gives "c.cpp". The result is a view
// into the argument and must not outlive it.
std::string_view baseName(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The cut is at the first dot, not the last: "src/panel.test.cpp" gives "panel". A name without a
// dot stays whole, and a null path gives an empty string.
std::string sourceFileStem(const char* path) {
    const std::string_view name = baseName(path ? path : "");
    return std::string(name.substr(0, name.find('.')));
}

// ---- hub tab host -----------------------------------------------------------------------------

HRESULT HubTabHost::QueryInterface(REFIID riid, void** ppv) { return answer(this, IID_IOrlimHubTabHost, riid, ppv); }

HRESULT HubTabHost::addTab(ULONG hubId, BSTR hubType, LONG pluginId, BSTR tabName, HubTabInfo info, LONG value1,
                           LONG value2) {
    record("tab.add", {{"hub", std::to_string(hubId)},
                       {"hubType", narrow(hubType)},
                       {"plugin", std::to_string(pluginId)},
                       {"name", narrow(tabName)},
                       {"title", narrow(info.title)},
                       {"second", info.secondText ? narrow(info.secondText) : "(null)"},
                       {"icon", std::to_string(info.icon)},
                       {"docked", std::to_string(info.dockedIcon)},
                       {"instance", info.resourceInstance ? "module" : "(null)"},
                       {"flag", info.flag ? "1" : "0"},
                       {"values", std::to_string(value1) + "," + std::to_string(value2)}});
    {
        std::lock_guard lock(m_mutex);
        // Adding the same hub and plug-in pair again replaces the entry, so its badge count, text
        // and sequence start afresh and the tab moves to the end of the list.
        std::erase_if(m_tabs, [&](const Tab& t) { return t.hubId == hubId && t.pluginId == pluginId; });
        m_tabs.push_back({hubId, pluginId, narrow(tabName), narrow(info.title)});
    }
    // Runs after the lock is released: the callback may lead back into tabs or setBadgeCount,
    // which take the same non-recursive mutex.
    if (m_onTabAdded) m_onTabAdded(hubId, pluginId);
    return S_OK;
}

// A pair that was never added is recorded too, changes nothing and still gets S_OK.
HRESULT HubTabHost::removeTab(ULONG hubId, LONG pluginId) {
    record("tab.remove", {{"hub", std::to_string(hubId)}, {"plugin", std::to_string(pluginId)}});
    std::lock_guard lock(m_mutex);
    std::erase_if(m_tabs, [&](const Tab& t) { return t.hubId == hubId && t.pluginId == pluginId; });
    return S_OK;
}

// Leaves its trace in the transcript alone; the host keeps no notion of a selected tab.
HRESULT HubTabHost::selectTab(ULONG hubId, LONG pluginId, LONG value1, LONG value2) {
    record("tab.select", {{"hub", std::to_string(hubId)},
                          {"plugin", std::to_string(pluginId)},
                          {"values", std::to_string(value1) + "," + std::to_string(value2)}});
    return S_OK;
}

HRESULT HubTabHost::setBadgeCount(ULONG hubId, LONG pluginId, LONG count) {
    record("badge.count", {{"hub", std::to_string(hubId)}, {"plugin", std::to_string(pluginId)},
                           {"count", std::to_string(count)}});
    std::lock_guard lock(m_mutex);
    for (auto& t : m_tabs)
        if (t.hubId == hubId && t.pluginId == pluginId) {
            t.badgeCount = count;
            // Badges and the task bar draw on one counter, so the larger number is the later call:
            // setBadgeCount followed by setTaskbarCounter gives 1 and 2 on a new host. A count for
            // an unknown tab does not advance it.
            t.badgeSequence = ++m_sequence;
        }
    return S_OK;
}

HRESULT HubTabHost::setBadgeText(ULONG hubId, LONG pluginId, BSTR text) {
    record("badge.text", {{"hub", std::to_string(hubId)}, {"plugin", std::to_string(pluginId)}, {"text", narrow(text)}});
    std::lock_guard lock(m_mutex);
    // A new text leaves badgeSequence alone; only counts take part in that order.
    for (auto& t : m_tabs)
        if (t.hubId == hubId && t.pluginId == pluginId) t.badgeText = narrow(text);
    return S_OK;
}

// One count is kept for all hubs, the last one set; the hub id goes only into the transcript.
HRESULT HubTabHost::setTaskbarCounter(ULONG hubId, LONG count, LONG value1, LONG value2) {
    record("taskbar.counter", {{"hub", std::to_string(hubId)},
                               {"count", std::to_string(count)},
                               {"values", std::to_string(value1) + "," + std::to_string(value2)}});
    std::lock_guard lock(m_mutex);
    m_taskbar = count;
    m_taskbarSequence = ++m_sequence;
    return S_OK;
}

// Returns a copy made under the lock, so the caller can walk it while other calls change the list.
std::vector<HubTabHost::Tab> HubTabHost::tabs() const {
    std::lock_guard lock(m_mutex);
    return m_tabs;
}

// ---- toolbar host -----------------------------------------------------------------------------

HRESULT ToolbarHost::QueryInterface(REFIID riid, void** ppv) { return answer(this, IID_IOrlimToolbarHost, riid, ppv); }

HRESULT ToolbarHost::createToolbar(LONG toolbarId, SelectionContext context, LONG value1, BSTR toolbarName,
                                   LONG value2) {
    record("toolbar.create", {{"id", std::to_string(toolbarId)},
                              {"name", narrow(toolbarName)},
                              {"items", context ? std::to_string(context->selectedItems.size()) : "(null)"},
                              {"values", std::to_string(value1) + "," + std::to_string(value2)}});
    // Only ties the id to the name. Buttons the toolbar already has are not reported here but by
    // the next updateToolbar.
    learnName(toolbarId, toolbarName);
    return S_OK;
}

HRESULT ToolbarHost::updateToolbar(LONG toolbarId, BSTR toolbarName,
                                   std::shared_ptr<VarnelUnified::CommunicationHistoryItem> rec,
                                   SelectionContext context, LONG value) {
    record("toolbar.update", {{"id", std::to_string(toolbarId)},
                              {"name", narrow(toolbarName)},
                              {"record", rec ? "1" : "0"},
                              {"items", context ? describeItems(*context) : "(null)"},
                              {"value", std::to_string(value)}});
    learnName(toolbarId, toolbarName);
    if (!toolbarName) return S_OK;
    // The client answers once the module's call has returned, as it does for its own events.
    const std::wstring name(toolbarName, SysStringLen(toolbarName));
    // The name is captured as a copy because the caller's BSTR may be freed before the queue runs.
    // The host itself is captured by pointer and must still exist then.
    MessageLoop::instance().post([this, name] { reportAll(name); });
    return S_OK;
}

HRESULT ToolbarHost::clickToolbarButton(LONG buttonId, LONG toolbarId, SelectionContext context, RECT rect, LONG value,
                                        HWND owner) {
    // Stays null for an unknown toolbar as well as an unknown button; in both cases the click is
    // recorded with an empty name. The pointer reaches into the toolbar's vector and holds only
    // until that changes.
    const Button* button = nullptr;
    if (Toolbar* toolbar = byId(toolbarId))
        for (const Button& b : toolbar->buttons)
            if (b.id == buttonId) button = &b;
    const std::string rectText = std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                                 std::to_string(rect.right) + "," + std::to_string(rect.bottom);
    record("toolbar.click", {{"button", std::to_string(buttonId)},
                             {"name", button ? orlim::toNarrowString(button->name) : ""},
                             {"toolbar", std::to_string(toolbarId)},
                             {"rect", rectText},
                             {"owner", lum::describe(owner)},
                             {"value", std::to_string(value)},
                             {"items", context ? describeItems(*context) : "(null)"}});
    // A button the client does not have (any more) does nothing.
    if (!button) return S_OK;
    const Button pressed = *button;  // the menu's action may change the toolbar
    const ClientMenuKind kind = menuKindOf(pressed);
    if (kind != ClientMenuKind::None)
        showClientMenu(kind, static_cast<LONG>(kind), orlim::toNarrowString(pressed.name), owner, rect, context);
    return S_OK;
}

// With -1 the button's name decides; otherwise the number must match one of the three kinds that
// have a menu. Any other number ends up as None, which opens nothing.
ClientMenuKind ToolbarHost::menuKindOf(const Button& button) {
    if (button.menuKind == -1) return menuKindOfButton(button.name);
    switch (static_cast<ClientMenuKind>(button.menuKind)) {
    case ClientMenuKind::Call: return ClientMenuKind::Call;
    case ClientMenuKind::Chat: return ClientMenuKind::Chat;
    case ClientMenuKind::Contact: return ClientMenuKind::Contact;
    case ClientMenuKind::None: break;
    }
    return ClientMenuKind::None;
}

void ToolbarHost::learnName(LONG toolbarId, BSTR toolbarName) {
    if (!toolbarName) return;
    // Indexing creates the entry when the name is new and otherwise keeps the buttons added
    // earlier under it. A later call with another id replaces the id.
    m_toolbars[std::wstring(toolbarName, SysStringLen(toolbarName))].id = toolbarId;
}

// Id 0 marks a toolbar the module has not named yet, so it never matches; otherwise a click with
// toolbar 0 could hit any of those.
ToolbarHost::Toolbar* ToolbarHost::byId(LONG toolbarId) {
    for (auto& [name, toolbar] : m_toolbars)
        if (toolbar.id == toolbarId && toolbarId != 0) return &toolbar;
    return nullptr;
}

// Serves new and changed buttons alike, since an update is reported as another "added" with the
// same button id. The sink is queried on every call, and nothing is sent when there is no plug-in
// or it has no such interface.
void ToolbarHost::reportAdded(LONG toolbarId, const Button& button) {
    void* out = nullptr;
    if (!m_plugin || FAILED(m_plugin->QueryInterface(IID_IOrlimToolbar, &out)) || !out) return;
    auto* sink = static_cast<IOrlimToolbar*>(out);
    // The plug-in frees the two texts.
    sink->onToolbarButtonAdded(toolbarId, button.id, button.picture, button.picture ? m_pictureModule : nullptr,
                               static_cast<LONG>(menuKindOf(button)), button.mode, button.enabled ? TRUE : FALSE,
                               SysAllocString(button.name.c_str()), SysAllocString(button.tooltip.c_str()), 0, 0, 0,
                               0, 0, 0, std::make_shared<OrlimSelectionContextStruct>(false));
    sink->Release();
}

// Looks the toolbar up when the queued call runs, so it reports the buttons as they are then,
// including changes made since updateToolbar posted it.
void ToolbarHost::reportAll(const std::wstring& toolbar) {
    auto it = m_toolbars.find(toolbar);
    if (it == m_toolbars.end() || !it->second.id) return;
    // A copy: the plug-in's answer may come back to the client.
    const Toolbar current = it->second;
    for (const Button& button : current.buttons) reportAdded(current.id, button);
}

// "reported" says that the toolbar had an id, not that a sink took the message: it is 1 even when
// no plug-in is set.
void ToolbarHost::noteChange(const char* action, const std::wstring& toolbar, const Button& button, bool reported) {
    record("client.toolbar", {{"action", action},
                              {"toolbar", orlim::toNarrowString(toolbar)},
                              {"button", orlim::toNarrowString(button.name)},
                              {"id", std::to_string(button.id)},
                              {"enabled", button.enabled ? "1" : "0"},
                              {"tooltip", orlim::toNarrowString(button.tooltip)},
                              {"reported", reported ? "1" : "0"}});
}

bool ToolbarHost::addButton(const std::wstring& toolbar, Button button) {
    // Creates the toolbar if the module has not named it yet. Its id is then 0, and the button
    // waits in the list until an updateToolbar reports it.
    Toolbar& t = m_toolbars[toolbar];
    for (const Button& b : t.buttons)
        if (b.name == button.name) return false;
    // Overwrites whatever id the caller filled in. The counter is shared by all toolbars and never
    // goes back: after 1001 is removed, the next button still gets 1002. A refused duplicate uses
    // up no number.
    button.id = m_nextButtonId++;
    t.buttons.push_back(button);
    const LONG id = t.id;
    noteChange("add", toolbar, button, id != 0);
    if (id) reportAdded(id, button);
    return true;
}

// Replaces every property of the button except its id, so the caller must pass the full state, not
// only what changed.
bool ToolbarHost::updateButton(const std::wstring& toolbar, const Button& button) {
    auto it = m_toolbars.find(toolbar);
    if (it == m_toolbars.end()) return false;
    for (Button& b : it->second.buttons) {
        if (b.name != button.name) continue;
        const LONG buttonId = b.id;
        b = button;
        b.id = buttonId;
        // The sink gets a copy, because its answer may change the list and leave the reference
        // dangling. Returning right after the report also keeps the loop from walking a changed
        // vector.
        const Button changed = b;
        const LONG id = it->second.id;
        noteChange("update", toolbar, changed, id != 0);
        if (id) reportAdded(id, changed);
        return true;
    }
    return false;
}

// Setting the state the button already has is still recorded, reported and answered with true.
bool ToolbarHost::enableButton(const std::wstring& toolbar, const std::wstring& name, bool enabled) {
    auto it = m_toolbars.find(toolbar);
    if (it == m_toolbars.end()) return false;
    for (Button& b : it->second.buttons) {
        if (b.name != name) continue;
        b.enabled = enabled;
        const Button changed = b;
        const LONG id = it->second.id;
        noteChange("enable", toolbar, changed, id != 0);
        void* out = nullptr;
        // Unlike updateButton, this sends just the button's id and new state, through a call of
        // its own.
        if (id && m_plugin && SUCCEEDED(m_plugin->QueryInterface(IID_IOrlimToolbar, &out)) && out) {
            auto* sink = static_cast<IOrlimToolbar*>(out);
            sink->onToolbarButtonEnabled(id, changed.id, 0, enabled ? TRUE : FALSE);
            sink->Release();
        }
        return true;
    }
    return false;
}

bool ToolbarHost::removeButton(const std::wstring& toolbar, const std::wstring& name) {
    auto it = m_toolbars.find(toolbar);
    if (it == m_toolbars.end()) return false;
    auto& list = it->second.buttons;
    auto found = std::find_if(list.begin(), list.end(), [&](const Button& b) { return b.name == name; });
    if (found == list.end()) return false;
    // Copied before the erase, which destroys the element; the transcript and the sink still need
    // its name and id. By the time the sink hears of it, the button is no longer in the list.
    const Button gone = *found;
    list.erase(found);
    const LONG id = it->second.id;
    noteChange("remove", toolbar, gone, id != 0);
    void* out = nullptr;
    if (id && m_plugin && SUCCEEDED(m_plugin->QueryInterface(IID_IOrlimToolbar, &out)) && out) {
        auto* sink = static_cast<IOrlimToolbar*>(out);
        sink->onToolbarButtonRemoved(id, gone.id);
        sink->Release();
    }
    return true;
}

// An unknown toolbar gives an empty list, the same as one without buttons.
std::vector<ToolbarHost::Button> ToolbarHost::buttons(const std::wstring& toolbar) const {
    auto it = m_toolbars.find(toolbar);
    return it == m_toolbars.end() ? std::vector<Button>{} : it->second.buttons;
}

LONG ToolbarHost::toolbarId(const std::wstring& toolbar) const {
    auto it = m_toolbars.find(toolbar);
    return it == m_toolbars.end() ? 0 : it->second.id;
}

// ---- shell menu -------------------------------------------------------------------------------

HRESULT ShellMenu::QueryInterface(REFIID riid, void** ppv) { return answer(this, IID_IOrlimShellMenu, riid, ppv); }

// The item text and the command name swap places on the way to the owner, and of the five values
// only value2 goes along, as a yes or no: 0 is passed as false, 5 as true. The caller gets S_OK
// even when no owner takes the item.
HRESULT ShellMenu::AddMenuItem(LONG menuId, const wchar_t* menuName, LONG itemId, const wchar_t* commandName,
                               const wchar_t* itemText, LONG value1, LONG value2, LONG value3, LONG value4,
                               LONG value5) {
    record("menu.addItem", {{"menu", std::to_string(menuId)},
                            {"menuName", narrow(menuName)},
                            {"item", std::to_string(itemId)},
                            {"command", narrow(commandName)},
                            {"text", narrow(itemText)},
                            {"values", std::to_string(value1) + "," + std::to_string(value2) + "," +
                                           std::to_string(value3) + "," + std::to_string(value4) + "," +
                                           std::to_string(value5)}});
    // The item goes to the menu's owner, the plug-in (asked each time: it answers only once logged in).
    void* out = nullptr;
    if (m_owner && SUCCEEDED(m_owner->QueryInterface(IID_IOrlimShellMenu, &out)) && out) {
        auto* owner = static_cast<IOrlimShellMenu*>(out);
        owner->onMenuItemAdded(menuId, itemId, 0, itemText, commandName, value2 != 0, FALSE, 0, L"RemoveGroup", 0);
        owner->Release();
    }
    return S_OK;
}

HRESULT ShellMenuEvents::QueryInterface(REFIID riid, void** ppv) {
    return answer(this, IID_IOrlimShellMenuEvents, riid, ppv);
}

// Recorded but not passed on to the plug-in, unlike onMenuBuilding and onMenuCommand. A null
// context shows as reset 0.
HRESULT ShellMenuEvents::onMenuCreated(LONG menuId, const wchar_t* menuName, SelectionContext context) {
    record("menu.created", {{"menu", std::to_string(menuId)},
                            {"name", narrow(menuName)},
                            {"reset", context && context->resetFlag ? "1" : "0"}});
    return S_OK;
}

// A non-null result carries a reference that the caller must release.
IOrlimShellMenuEvents* ShellMenuEvents::pluginEvents() const {
    void* out = nullptr;
    if (!m_plugin || FAILED(m_plugin->QueryInterface(IID_IOrlimShellMenuEvents, &out)) || !out) return nullptr;
    auto* events = static_cast<IOrlimShellMenuEvents*>(out);
    // If the plug-in hands back this very object, forwarding would make onMenuBuilding and
    // onMenuCommand call themselves without end. The reference just taken is returned first.
    if (events == this) {
        events->Release();
        return nullptr;
    }
    return events;
}

HRESULT ShellMenuEvents::onMenuBuilding(LONG menuId, const wchar_t* menuName, LONG value, SelectionContext context) {
    record("menu.building", {{"menu", std::to_string(menuId)}, {"name", narrow(menuName)},
                             {"value", std::to_string(value)}});
    // The client asks every plug-in for its items, the menu's owner among them.
    if (IOrlimShellMenuEvents* events = pluginEvents()) {
        events->onMenuBuilding(menuId, menuName, value, std::move(context));
        events->Release();
    }
    // Comes after the plug-in so that its items are already there. A null name becomes an empty
    // one, because a wstring cannot be built from null.
    if (m_onMenuBuilding) m_onMenuBuilding(menuId, menuName ? menuName : L"");
    return S_OK;
}

HRESULT ShellMenuEvents::onMenuCommand(LONG commandId, LONG menuId, SelectionContext context, LONG value) {
    record("menu.command", {{"command", std::to_string(commandId)},
                            {"menu", std::to_string(menuId)},
                            {"items", context ? describeItems(*context) : "(null)"},
                            {"value", std::to_string(value)}});
    if (IOrlimShellMenuEvents* events = pluginEvents()) {
        // The context is moved away here, so anything that reads it, such as the transcript entry
        // above, has to come first.
        events->onMenuCommand(commandId, menuId, std::move(context), value);
        events->Release();
    }
    return S_OK;
}

// ---- message box ------------------------------------------------------------------------------

HRESULT MessageBoxHost::QueryInterface(REFIID riid, void** ppv) {
    return answer(this, IID_IOrlimMessageBoxHost, riid, ppv);
}

// Shows nothing and does not wait: the answer is taken from the queue at once. After
// queueResult(6) and queueResult(7), three boxes get 6, 7 and 1.
HRESULT MessageBoxHost::showMessageBox(LONG value1, HWND, const OrlimMessageBoxParams* params, LONG value2,
                                       LONG* result, LONG value3) {
    LONG answerCode = 1;
    {
        // The lock covers the queue only and is gone before the transcript is written.
        std::lock_guard lock(m_mutex);
        if (!m_results.empty()) {
            answerCode = m_results.front();
            m_results.pop_front();
        }
    }
    std::vector<std::pair<std::string, std::string>> fields;
    // Without params the entry holds just "args" and "result".
    if (params) {
        fields = {{"caption", narrow(params->caption)},
                  {"heading", narrow(params->heading)},
                  {"body", narrow(params->body)},
                  {"checkbox", narrow(params->checkBoxText)},
                  {"checkboxShown", params->checkBoxShown ? "1" : "0"},
                  {"values", std::to_string(params->value1) + "," + std::to_string(params->buttonSet) + "," +
                                 std::to_string(params->value3)}};
    }
    fields.emplace_back("args", std::to_string(value1) + "," + std::to_string(value2) + "," + std::to_string(value3));
    fields.emplace_back("result", std::to_string(answerCode));
    record("messagebox", std::move(fields));
    // A caller that passes no result pointer still uses up a queued answer.
    if (result) *result = answerCode;
    return S_OK;
}

void MessageBoxHost::queueResult(LONG result) {
    std::lock_guard lock(m_mutex);
    m_results.push_back(result);
}

// ---- host object ------------------------------------------------------------------------------

HostObject::HostObject() { setProductionLogLevels(); }

HRESULT HostObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Checked before everything else, so even IUnknown can be switched off. The lock ends with
        // this block and is not held while a member answers.
        if (std::find(m_unavailable.begin(), m_unavailable.end(), riid) != m_unavailable.end()) return E_NOINTERFACE;
    }
    if (riid == IID_IUnknown) {
        *ppv = static_cast<IOrlimPluginHost*>(this);
        AddRef();
        return S_OK;
    }
    // The member answers for itself, so the reference is counted on the member and not on this
    // object; its references() then shows what was not released.
    if (riid == IID_IOrlimHubTabHost) return tabHost.QueryInterface(riid, ppv);
    if (riid == IID_IOrlimToolbarHost) return toolbarHost.QueryInterface(riid, ppv);
    if (riid == IID_IOrlimShellMenu) return shellMenu.QueryInterface(riid, ppv);
    if (riid == IID_IOrlimShellMenuEvents) return shellMenuEvents.QueryInterface(riid, ppv);
    if (riid == IID_IOrlimMessageBoxHost) return messageBox.QueryInterface(riid, ppv);
    return E_NOINTERFACE;
}

// Ids start at 100, and the atomic increment gives two threads different ones.
LONG HostObject::newIdentifier() {
    const LONG id = m_nextId++;
    record("host.newIdentifier", {{"id", std::to_string(id)}});
    return id;
}

BSTR HostObject::getSkinName() {
    std::lock_guard lock(m_mutex);
    // Each call allocates a new string, which the caller frees with SysFreeString.
    return SysAllocString(m_skinName.c_str());
}

BSTR HostObject::getMessageBoxCaption() { return SysAllocString(L"Orlim"); }

namespace {

// A log line's fields, moved into place: with every level on the module writes lines by the thousand.
std::vector<std::pair<std::string, std::string>> logFields(int level, const char* file, const std::string& module,
                                                           int line, const char* function, const std::wstring& message) {
    std::vector<std::pair<std::string, std::string>> fields;
    fields.reserve(6);
    fields.emplace_back("level", std::to_string(level));
    fields.emplace_back("file", sourceFileStem(file));
    // Only the folder is dropped here, while the file above loses its extension too: "bin/x.dll"
    // stays "x.dll", but "src/x.cpp" becomes "x".
    fields.emplace_back("module", baseName(module));
    fields.emplace_back("line", std::to_string(line));
    fields.emplace_back("func", function ? function : "");
    fields.emplace_back("msg", orlim::toNarrowString(message));
    return fields;
}

}  // namespace

// Writes the line whatever its level; filtering is up to the caller, who asks isLogEnabled first.
void HostObject::log(int level, const char* file, std::string module, int line, const char* function,
                     const std::wstring& message) {
    record("log", logFields(level, file, module, line, function, message));
}

void HostObject::logUiTrace(int level, const char* file, std::string module, int line, const char* function,
                            const std::wstring& message) {
    record("log.ui", logFields(level, file, module, line, function, message));
}

namespace {
constexpr int kLevelBits = 32;
// Level 3 gives 8. A level outside 0 to 31 gives no bit, since shifting by it would be undefined;
// such a level therefore reads as off and cannot be switched on.
std::uint32_t levelBit(int level) { return level >= 0 && level < kLevelBits ? std::uint32_t{1} << level : 0; }
}  // namespace

bool HostObject::isLogEnabled(int level) {
    ++m_isLogEnabledCalls;
    // Relaxed order is enough because the mask stands alone: no other data is published through
    // it.
    return (m_enabledLevels.load(std::memory_order_relaxed) & levelBit(level)) != 0;
}

void HostObject::setLogLevelEnabled(int level, bool on) {
    // The atomic or/and change one bit in place, so two threads switching different levels do not
    // undo each other.
    if (on)
        m_enabledLevels.fetch_or(levelBit(level));
    else
        m_enabledLevels.fetch_and(~levelBit(level));
}

void HostObject::setAllLogLevels(bool on) { m_enabledLevels = on ? ~std::uint32_t{0} : 0; }

void HostObject::setProductionLogLevels() {
    // Sets all bits up to the given level: for 3 the bit is 8, shifted 16, minus one 15, which is
    // levels 0 to 3. Level 31 works too, as the shift wraps to 0 and the subtraction to all ones.
    m_enabledLevels = (levelBit(kMostDetailedProductionLevel) << 1) - 1;
}

void HostObject::setSkinName(std::wstring name) {
    std::lock_guard lock(m_mutex);
    m_skinName = std::move(name);
}

void HostObject::setInterfaceAvailable(const IID& iid, bool available) {
    std::lock_guard lock(m_mutex);
    // Erasing first keeps at most one entry per interface, so one call with true undoes several
    // with false. Only later queries are affected; pointers already handed out go on working.
    std::erase(m_unavailable, iid);
    if (!available) m_unavailable.push_back(iid);
}

}  // namespace client
