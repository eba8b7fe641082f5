// The one plug-in object the client creates through the class factory: its lifecycle with the client
// (init, start, login, hub, tab area, tab selection, logout, stop) and the client's event sinks.
// Called by the client on its UI thread; reference counting is atomic.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "com/bstr.h"
#include "host/iorlimplugin.h"
#include "varnel/notifier.h"

// Declarations are enough here: a shared_ptr picks up its deleter where the object is created, and
// the raw MenuEventsManager is deleted in callhistoryplugin.cpp, which includes its header.
// Deleting it where the type is incomplete could skip its destructor.
class FeatureSetLifecycleListener;
class NotifierCallbackProxy;
class MenuEventsManager;
class OrlimCallHistoryTabManager;
class ConfigValueChangedObserver;

// The bases reuse placeholder names with different parameters, and the parameter list decides
// whose slot a method fills: reserved10 with three words belongs to IOrlimPlugin, with five to
// IOrlimToolbar. Keep override on each, so that a changed signature fails to compile instead of
// quietly adding a new method.
class CCallHistoryPlugin : public IOrlimPlugin,
                           public IOrlimHubEvents,
                           public IOrlimToolbar,
                           public IOrlimShellMenu,
                           public IOrlimMultilineEvents,
                           public IOrlimOwnerDrawMenuEvents {
public:
    CCallHistoryPlugin();
    virtual ~CCallHistoryPlugin();
    // A copy would free mHubType and delete m_menuEventsManager a second time, and would share no
    // reference count with the original.
    CCallHistoryPlugin(const CCallHistoryPlugin&) = delete;
    CCallHistoryPlugin& operator=(const CCallHistoryPlugin&) = delete;

    // IUnknown, shared by all six bases.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // One count covers the whole object, whichever interface the client holds.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOrlimPlugin
    HRESULT STDMETHODCALLTYPE initPlugin(IOrlimPluginHost* host, IOrlimPluginRuntime* runtime) override;
    HRESULT STDMETHODCALLTYPE startPlugin() override;
    HRESULT STDMETHODCALLTYPE stopPlugin(LONG value) override;
    HRESULT STDMETHODCALLTYPE loggedOut() override;
    HRESULT STDMETHODCALLTYPE loggedIn() override;
    // The empty placeholders must stay, since they fill pure or fixed slots in the interface, and
    // they answer S_OK so that the client sees no failure.
    HRESULT STDMETHODCALLTYPE reserved8(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved9(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved10(LONG, LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved11(std::shared_ptr<void> object, LONG, bool* result) override;
    HRESULT STDMETHODCALLTYPE reserved12(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved13(LONG, LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved14(LONG, LONG) override { return S_OK; }

    // IOrlimHubEvents
    HRESULT STDMETHODCALLTYPE onHubLoaded(ULONG hubId, const wchar_t* hubType, HWND hubWindow) override;
    HRESULT STDMETHODCALLTYPE reserved4(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onTabSelected(LONG pluginId, LONG value) override;
    HRESULT STDMETHODCALLTYPE onTabDeselected(LONG pluginId, LONG value) override;
    // Either window may be null. A null tabParent leaves the present contents alone, and a null
    // detailParent creates no detail view.
    HRESULT STDMETHODCALLTYPE onTabAreaRegistered(LONG pluginId, LONG value, HWND tabParent,
                                                  HWND detailParent) override;
    HRESULT STDMETHODCALLTYPE reserved8(LONG, LONG, std::shared_ptr<void> object) override;
    // reserved9 (three words, no effect) is shared with IOrlimToolbar.
    HRESULT STDMETHODCALLTYPE reserved9(LONG, LONG, LONG) override { return S_OK; }

    // IOrlimToolbar
    HRESULT STDMETHODCALLTYPE onToolbarButtonAdded(LONG toolbarId, LONG buttonId, LONG pictureId,
                                                   HINSTANCE pictureModule, LONG menuKind, LONG mode, BOOL enabled,
                                                   BSTR name, BSTR tooltip, LONG, LONG, LONG, LONG, LONG, LONG,
                                                   SelectionContext context) override;
    HRESULT STDMETHODCALLTYPE reserved4(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                        std::shared_ptr<void> object) override;
    HRESULT STDMETHODCALLTYPE reserved5(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved6(LONG, LONG, LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onToolbarButtonEnabled(LONG toolbarId, LONG buttonId, LONG value, BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE onToolbarButtonRemoved(LONG toolbarId, LONG buttonId) override;
    HRESULT STDMETHODCALLTYPE reserved10(LONG, LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved11(LONG, LONG) override { return S_OK; }

    // IOrlimShellMenu
    HRESULT STDMETHODCALLTYPE onMenuItemAdded(LONG menuId, LONG itemId, LONG value1, const wchar_t* itemText,
                                              const wchar_t* commandName, BOOL flag1, BOOL flag2, LONG value2,
                                              const wchar_t* groupName, LONG value3) override;
    HRESULT STDMETHODCALLTYPE onMenuItemsAdded(LONG menuId, LONG value1, const wchar_t* text1, const wchar_t* text2,
                                               BOOL flag1, BOOL flag2, std::vector<MenuItem*> items,
                                               std::shared_ptr<void> object, LONG value2, LONG value3,
                                               LONG value4) override;
    HRESULT STDMETHODCALLTYPE onMenuItemChanged(LONG menuId, LONG itemId, const wchar_t* itemText, BOOL flag1,
                                                BOOL flag2) override;
    HRESULT STDMETHODCALLTYPE AddMenuItem(LONG, const wchar_t*, LONG, const wchar_t*, const wchar_t*, LONG, LONG, LONG,
                                          LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onMenuItemStateChanged(LONG menuId, LONG itemId, BOOL flag1, BOOL flag2) override;
    HRESULT STDMETHODCALLTYPE onMenuItemRemoved(LONG menuId, LONG itemId) override;

    // IOrlimMultilineEvents
    HRESULT STDMETHODCALLTYPE onMultilineEnabled() override;
    HRESULT STDMETHODCALLTYPE onMultilineDisabled() override;
    HRESULT STDMETHODCALLTYPE onLinesChanged() override;
    HRESULT STDMETHODCALLTYPE onMultilineAvailable() override;
    HRESULT STDMETHODCALLTYPE onMultilineUnavailable() override;
    // Shares one implementation with onMultilineUnavailable, so a change there takes effect for
    // both notifications.
    HRESULT STDMETHODCALLTYPE onMultilineUnavailableToo() override { return onMultilineUnavailable(); }

    // IOrlimOwnerDrawMenuEvents
    HRESULT STDMETHODCALLTYPE onMeasureItem(LONG itemId, void* measureData) override;
    HRESULT STDMETHODCALLTYPE onDrawItem(LONG itemId, void* drawData) override;

    // Used by the module's own objects.
    HRESULT InitialiseCallHistoryTab();
    void RemoveCallHistoryTab();
    bool IsRecentsTabShown() const;
    // Run by the notifier connections made in initPlugin and loggedIn, not by the client directly.
    void OnStateChanged();
    void OnThemeChanged();
    void OnExpireDaysChanged(const std::string& key);

    bool isTabActive() const { return m_tabActive; }
    // 0 until onHubLoaded has delivered a hub.
    ULONG hubId() const { return mHubID; }
    LONG pluginId() const { return m_pluginId; }

private:
    static void disconnect(std::weak_ptr<VarnelUnified::NotifierConnection>& connection);
    void stopFeatureSets();
    void applyExpiryDays();
    // Takes both observers off their configuration values.
    void removeConfigObservers();
    // Drops the tab's contents: menu events manager, observers and tab manager.
    void releaseTabContents();

    // Made once in the constructor, because the same listener object is passed when the feature
    // sets are started and when they are stopped.
    std::shared_ptr<FeatureSetLifecycleListener> m_featureSetListener;
    // True only after a login with telephony enabled and the recents tab shown, so false can also
    // mean a login whose tab is hidden. It also opens QueryInterface to the interfaces other than
    // IOrlimPlugin.
    bool m_loggedin = false;
    // Read only to choose log lines; nothing clears it.
    bool m_started = false;
    // Set by the first hub with a nonzero identifier and kept across logout.
    bool m_hubLoaded = false;
    // Starts at 0, not 1: whoever creates the object must take the first reference, and the
    // Release that brings it back to 0 deletes it.
    std::atomic<ULONG> m_refCount{0};
    LONG m_pluginId = 0;
    // 0 doubles as "no hub yet", which is how onHubLoaded recognises the first one.
    ULONG mHubID = 0;
    // Owned here: freed before a new value is stored and in the destructor. Null until the first
    // hub, which SysFreeString accepts.
    BSTR mHubType = nullptr;
    // Lets loggedIn tell whether there is a tab to take away when the conditions for showing it no
    // longer hold.
    bool m_tabAdded = false;
    // Changed only by onTabSelected and onTabDeselected, so removing the tab does not reset it.
    bool m_tabActive = false;
    // Owned, and null while no tab contents exist. A pointer handed out by QueryInterface carries
    // no reference and is good only until releaseTabContents deletes the manager.
    MenuEventsManager* m_menuEventsManager = nullptr;
    // Null until a tab area is registered and again after stopPlugin, so each use needs a test.
    std::shared_ptr<OrlimCallHistoryTabManager> m_tabManager;
    // Kept so that the very object that was registered can be unregistered later.
    std::shared_ptr<ConfigValueChangedObserver> m_accessibilityObserver;
    std::shared_ptr<ConfigValueChangedObserver> m_photosObserver;
    // Weak, so holding these does not keep a registration alive; disconnect copes with one that
    // has already gone.
    std::weak_ptr<VarnelUnified::NotifierConnection> m_stateChangedConnection;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_expireDaysConnection;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_themeConnection;
    // Each connection is made through this object, and the destructor resets it before anything
    // else.
    std::shared_ptr<NotifierCallbackProxy> m_callbackProxy;
};
