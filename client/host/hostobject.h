// The stand-in client's host object and the client interfaces it hands out by QueryInterface:
// the hub tab host, the toolbar host, the shell menu and its events, the message box.
// Each records what the module asks of it in the transcript. UI thread, except the log operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client/utils/popupmenus.h"
#include "host/iids.h"
#include "host/iorlimhubtabhost.h"
#include "host/iorlimmessageboxhost.h"
#include "host/iorlimplugin.h"
#include "host/iorlimpluginhost.h"
#include "host/iorlimtoolbarhost.h"

namespace client {

// Reference counting for client objects that the client itself owns: counts are kept so tests can
// check that the module releases what it queried, but reaching 0 does not destroy the object.
class ClientComObject {
public:
    ULONG addRef() { return ++m_refs; }
    ULONG release() { return --m_refs; }
    long references() const { return m_refs; }

private:
    std::atomic<long> m_refs{0};
};

class HubTabHost : public IOrlimHubTabHost, public ClientComObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

    HRESULT STDMETHODCALLTYPE addTab(ULONG hubId, BSTR hubType, LONG pluginId, BSTR tabName, HubTabInfo info,
                                     LONG value1, LONG value2) override;
    HRESULT STDMETHODCALLTYPE removeTab(ULONG hubId, LONG pluginId) override;
    HRESULT STDMETHODCALLTYPE selectTab(ULONG hubId, LONG pluginId, LONG value1, LONG value2) override;
    HRESULT STDMETHODCALLTYPE setBadgeCount(ULONG hubId, LONG pluginId, LONG count) override;
    HRESULT STDMETHODCALLTYPE setBadgeText(ULONG hubId, LONG pluginId, BSTR text) override;
    HRESULT STDMETHODCALLTYPE setTaskbarCounter(ULONG hubId, LONG count, LONG value1, LONG value2) override;

    // What the hub shows now.
    struct Tab {
        ULONG hubId;
        LONG pluginId;
        std::string name, title;
        LONG badgeCount = 0;
        std::string badgeText;
        // Order of the last setBadgeCount among this hub's badge and task-bar publications, so a
        // reader can tell a badge set on its own (leaving the tab) from one a recount published.
        std::uint64_t badgeSequence = 0;
    };
    std::vector<Tab> tabs() const;
    LONG taskbarCount() const { return m_taskbar; }
    std::uint64_t taskbarSequence() const {
        std::lock_guard lock(m_mutex);
        return m_taskbarSequence;
    }
    // Called after every addTab (the client answers with onTabAreaRegistered).
    void setOnTabAdded(std::function<void(ULONG hubId, LONG pluginId)> callback) { m_onTabAdded = std::move(callback); }

private:
    mutable std::mutex m_mutex;
    std::vector<Tab> m_tabs;
    std::atomic<LONG> m_taskbar{0};
    std::uint64_t m_sequence = 0, m_taskbarSequence = 0;
    std::function<void(ULONG, LONG)> m_onTabAdded;
};

// The client's toolbar host. The module names its toolbars (createToolbar, updateToolbar); the
// client fills them with named buttons and tells the plug-in's IOrlimToolbar sink of every change
// once the module has named the toolbar. Each updateToolbar (the client re-evaluating the toolbar
// for a selection) reports every button of that toolbar again, from the UI queue. A click on a
// button opens the client's menu for it at the button's rectangle.
class ToolbarHost : public IOrlimToolbarHost, public ClientComObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }
    HRESULT STDMETHODCALLTYPE createToolbar(LONG toolbarId, SelectionContext context, LONG value1, BSTR toolbarName,
                                            LONG value2) override;
    HRESULT STDMETHODCALLTYPE updateToolbar(LONG toolbarId, BSTR toolbarName,
                                            std::shared_ptr<VarnelUnified::CommunicationHistoryItem> record,
                                            SelectionContext context, LONG value) override;
    HRESULT STDMETHODCALLTYPE clickToolbarButton(LONG buttonId, LONG toolbarId, SelectionContext context, RECT rect,
                                                 LONG value, HWND owner) override;

    struct Button {
        LONG id = 0;  // given by addButton
        std::wstring name;
        bool enabled = true;
        std::wstring tooltip;
        LONG picture = 0;   // a picture of the plug-in's module; 0: none
        LONG mode = 0;
        LONG menuKind = -1;  // -1: the kind the client gives a button of that name
    };
    // The client's changes to the toolbar named `toolbar` (the name the module gives it). Each is
    // false when the toolbar already has a button of that name (add) or has none (the others).
    bool addButton(const std::wstring& toolbar, Button button);
    bool updateButton(const std::wstring& toolbar, const Button& button);  // found by name
    bool enableButton(const std::wstring& toolbar, const std::wstring& name, bool enabled);
    bool removeButton(const std::wstring& toolbar, const std::wstring& name);

    std::vector<Button> buttons(const std::wstring& toolbar) const;
    // The id the module named the toolbar with, 0 until it has.
    LONG toolbarId(const std::wstring& toolbar) const;

    // The plug-in whose IOrlimToolbar sink hears of the buttons (not owned), and the module the
    // buttons' pictures come from.
    void setPlugin(IUnknown* plugin) { m_plugin = plugin; }
    void setPictureModule(HINSTANCE module) { m_pictureModule = module; }

private:
    struct Toolbar {
        LONG id = 0;
        std::vector<Button> buttons;
    };
    static ClientMenuKind menuKindOf(const Button& button);
    void learnName(LONG toolbarId, BSTR toolbarName);
    void reportAdded(LONG toolbarId, const Button& button);
    void reportAll(const std::wstring& toolbar);
    void noteChange(const char* action, const std::wstring& toolbar, const Button& button, bool reported);
    Toolbar* byId(LONG toolbarId);

    std::map<std::wstring, Toolbar> m_toolbars;
    LONG m_nextButtonId = 1001;
    IUnknown* m_plugin = nullptr;
    HINSTANCE m_pictureModule = nullptr;
};

// The client's side of the shell menu: AddMenuItem forwards the item to the menu's owner.
class ShellMenu : public IOrlimShellMenu, public ClientComObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }
    HRESULT STDMETHODCALLTYPE onMenuItemAdded(LONG, LONG, LONG, const wchar_t*, const wchar_t*, BOOL, BOOL, LONG,
                                              const wchar_t*, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onMenuItemsAdded(LONG, LONG, const wchar_t*, const wchar_t*, BOOL, BOOL,
                                               std::vector<MenuItem*>, std::shared_ptr<void>, LONG, LONG,
                                               LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onMenuItemChanged(LONG, LONG, const wchar_t*, BOOL, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddMenuItem(LONG menuId, const wchar_t* menuName, LONG itemId, const wchar_t* commandName,
                                          const wchar_t* itemText, LONG value1, LONG value2, LONG value3, LONG value4,
                                          LONG value5) override;
    HRESULT STDMETHODCALLTYPE onMenuItemStateChanged(LONG, LONG, BOOL, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onMenuItemRemoved(LONG, LONG) override { return S_OK; }

    // The plug-in whose IOrlimShellMenu sink gets the items for its menus (not owned).
    void setOwner(IUnknown* owner) { m_owner = owner; }

private:
    IUnknown* m_owner = nullptr;
};

class ShellMenuEvents : public IOrlimShellMenuEvents, public ClientComObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }
    HRESULT STDMETHODCALLTYPE onMenuCreated(LONG menuId, const wchar_t* menuName, SelectionContext context) override;
    HRESULT STDMETHODCALLTYPE onMenuBuilding(LONG menuId, const wchar_t* menuName, LONG value,
                                             SelectionContext context) override;
    HRESULT STDMETHODCALLTYPE reserved5(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved6(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onMenuCommand(LONG commandId, LONG menuId, SelectionContext context,
                                            LONG value) override;

    // The plug-in whose own menu events hear what the client hears (as every plug-in does).
    void setPlugin(IUnknown* plugin) { m_plugin = plugin; }
    // Runs while a menu is being built, after the plug-in has added its items: where the client
    // (a test) contributes its own.
    void setOnMenuBuilding(std::function<void(LONG menuId, const std::wstring& menuName)> callback) {
        m_onMenuBuilding = std::move(callback);
    }

private:
    IOrlimShellMenuEvents* pluginEvents() const;
    IUnknown* m_plugin = nullptr;  // not owned
    std::function<void(LONG, const std::wstring&)> m_onMenuBuilding;
};

class MessageBoxHost : public IOrlimMessageBoxHost, public ClientComObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }
    HRESULT STDMETHODCALLTYPE showMessageBox(LONG value1, HWND owner, const OrlimMessageBoxParams* params, LONG value2,
                                             LONG* result, LONG value3) override;

    // The answers the user gives to the next boxes, in order; 1 when none is queued.
    void queueResult(LONG result);

private:
    std::mutex m_mutex;
    std::deque<LONG> m_results;
};

class HostObject : public IOrlimPluginHost, public ClientComObject {
public:
    HostObject();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }
    LONG STDMETHODCALLTYPE newIdentifier() override;
    BSTR STDMETHODCALLTYPE getSkinName() override;
    BSTR STDMETHODCALLTYPE getMessageBoxCaption() override;
    HRESULT STDMETHODCALLTYPE reserved6() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved7() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved8() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved9() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved10() override { return S_OK; }
    void STDMETHODCALLTYPE log(int level, const char* file, std::string module, int line, const char* function,
                               const std::wstring& message) override;
    void STDMETHODCALLTYPE logUiTrace(int level, const char* file, std::string module, int line, const char* function,
                                      const std::wstring& message) override;
    bool STDMETHODCALLTYPE isLogEnabled(int level) override;
    bool STDMETHODCALLTYPE isUiTraceEnabled() override { return m_uiTrace; }

    // Steering. A new host writes what a production client writes: the failures, levels
    // kMostDetailedProductionLevel and below; user actions, trace copies, progress and entry traces
    // (4 and up) wait until someone (a test, the simulator, a full log asked of the client) turns
    // them on.
    static constexpr int kMostDetailedProductionLevel = 3;
    void setLogLevelEnabled(int level, bool on);
    void setAllLogLevels(bool on);
    void setProductionLogLevels();
    void setUiTraceEnabled(bool on) { m_uiTrace = on; }
    void setSkinName(std::wstring name);
    // Switch off an interface the host hands out, to see how the module copes without it.
    void setInterfaceAvailable(const IID& iid, bool available);
    long isLogEnabledCalls() const { return m_isLogEnabledCalls; }

    HubTabHost tabHost;
    ToolbarHost toolbarHost;
    ShellMenu shellMenu;
    ShellMenuEvents shellMenuEvents;
    MessageBoxHost messageBox;

private:
    std::atomic<LONG> m_nextId{100};
    std::mutex m_mutex;
    // Bit n: level n is written (levels 0 to 31; any other level never is). Read for every line the
    // module thinks of writing, from any thread, so it takes no lock.
    std::atomic<std::uint32_t> m_enabledLevels{0};
    std::atomic<bool> m_uiTrace{false};
    std::wstring m_skinName = L"SKIN_DEFAULT";
    std::vector<IID> m_unavailable;
    std::atomic<long> m_isLogEnabledCalls{0};
};

// Last path component without its extension: what the log shows of a source file.
std::string sourceFileStem(const char* path);

}  // namespace client
