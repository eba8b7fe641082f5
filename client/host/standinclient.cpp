/*
 * Plays the client's part for one plug-in: creates it through the module's class factory, then
 * takes it through init, start, login, hub and tab events, logout and stop. init comes first, as
 * it is where m_plugin is made. The steps write a transcript record, call the plug-in, pump the
 * message loop and return the plug-in's own result. The constructor binds that loop to the calling
 * thread, so the later calls belong on the same thread.
 */
#include "client/host/standinclient.h"

#include "client/host/uilanguage.h"
#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/services/contactdirectory.h"
#include "client/utils/commandmanagerimpl.h"
#include "client/win/messageloop.h"
#include "host/iids.h"
#include "orlimutils/stringutils.h"

namespace client {

LANGID Runtime::getUiLanguage() { return uiLanguageId(); }

void* Runtime::getNamedObject(BSTR name) {
    // A BSTR carries its length, so SysStringLen is used instead of looking for a terminator. A
    // null name becomes an empty key, which matches nothing and gives null.
    std::wstring key = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    if (key == L"OrlimServiceFactory" && m_available) return m_factory;
    return nullptr;
}

// m_services reads m_options, and m_runtime reads m_services, so the class has to declare them in
// this order. Services passed in the options are shared with the caller; otherwise the client
// makes its own.
StandInClient::StandInClient(Options options)
    : m_options(std::move(options)),
      m_services(m_options.services ? m_options.services : std::make_shared<ServiceFactoryImpl>()),
      m_runtime(m_services.get()),
      m_module(m_options.modulePath, m_options.copy) {
    MessageLoop::instance().bindToCurrentThread();
    // Each client starts knowing nobody's photo.
    ContactDirectory::instance().clear();
    // A failed load is only recorded here. It reaches the caller through init, which returns
    // E_FAIL because the module has no class object to give.
    if (!m_module.isLoaded()) record("client.error", {{"what", "module not loaded"}, {"why", m_module.error()}});
}

// shutdown comes first because releasing the plug-in runs the module's code, which must still be
// mapped.
StandInClient::~StandInClient() {
    shutdown();
    m_module.unload();
}

bool StandInClient::createPlugin() {
    IClassFactory* factory = nullptr;
    if (FAILED(m_module.getClassObject(CLSID_CallHistoryPlugin, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
        !factory)
        return false;
    void* plugin = nullptr;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IOrlimPlugin, &plugin);
    // The factory is needed for this one object, so its reference is given back at once, whether
    // or not creation worked.
    factory->Release();
    if (FAILED(hr) || !plugin) return false;
    // Takes over the reference from CreateInstance; shutdown releases it.
    m_plugin = static_cast<IOrlimPlugin*>(plugin);
    // Items for the plug-in's own menus go to its menu sink; menu events reach it as well.
    m_host.shellMenu.setOwner(m_plugin);
    m_host.shellMenuEvents.setPlugin(m_plugin);
    // The client's toolbar buttons are reported to the plug-in; their pictures are the module's.
    m_host.toolbarHost.setPlugin(m_plugin);
    m_host.toolbarHost.setPictureModule(m_module.instance());
    return true;
}

void StandInClient::pump() { MessageLoop::instance().pumpUntilIdle(); }

HRESULT StandInClient::init() {
    // A plug-in that already exists is reused; after shutdown a new one is created.
    if (!m_plugin && !createPlugin()) return E_FAIL;
    // The plug-in takes the first identifier the host hands out after init starts.
    LONG before = m_host.newIdentifier();
    record("client.init", {});
    HRESULT hr = m_plugin->initPlugin(&m_host, &m_runtime);
    // If newIdentifier gave 7, the plug-in is taken to have 8. This relies on initPlugin asking
    // the host for its own identifier before anything else does.
    m_pluginId = before + 1;
    pump();
    return hr;
}

HRESULT StandInClient::start() {
    if (!m_plugin) return E_FAIL;
    record("client.start", {});
    HRESULT hr = m_plugin->startPlugin();
    pump();
    return hr;
}

HRESULT StandInClient::login(bool telephony) {
    if (!m_plugin) return E_FAIL;
    // Set before loggedIn, so the plug-in already finds the new state when it reacts to the login.
    if (m_services->telephony) m_services->telephony->setEnabled(telephony);
    record("client.login", {{"telephony", telephony ? "1" : "0"}});
    HRESULT hr = m_plugin->loggedIn();
    pump();
    return hr;
}

HRESULT StandInClient::logout() {
    if (!m_plugin) return E_FAIL;
    record("client.logout", {});
    HRESULT hr = m_plugin->loggedOut();
    pump();
    return hr;
}

HRESULT StandInClient::hubLoaded(ULONG hubId, const std::wstring& hubType, HWND hubWindow) {
    // The interface is fetched for each event and released after the call. A plug-in without it is
    // recorded as answered 0, and the caller gets E_NOINTERFACE.
    auto* events = query<IOrlimHubEvents>(IID_IOrlimHubEvents);
    record("client.hubLoaded", {{"hub", std::to_string(hubId)}, {"answered", events ? "1" : "0"}});
    if (!events) return E_NOINTERFACE;
    HRESULT hr = events->onHubLoaded(hubId, hubType.c_str(), hubWindow);
    events->Release();
    pump();
    return hr;
}

HRESULT StandInClient::tabAreaRegistered(HWND tabParent, HWND detailParent, LONG pluginId) {
    auto* events = query<IOrlimHubEvents>(IID_IOrlimHubEvents);
    record("client.tabAreaRegistered", {{"answered", events ? "1" : "0"}});
    if (!events) return E_NOINTERFACE;
    // -1 means the identifier worked out in init: if that was 8, -1 is sent as 8, while 12 is sent
    // unchanged.
    HRESULT hr = events->onTabAreaRegistered(pluginId == -1 ? m_pluginId : pluginId, 0, tabParent, detailParent);
    events->Release();
    // The client fits what the plug-in made into the areas it gave it.
    client::lum::fitToHost(tabParent);
    client::lum::fitToHost(detailParent);
    pump();
    return hr;
}

HRESULT StandInClient::tabSelected(LONG pluginId) {
    auto* events = query<IOrlimHubEvents>(IID_IOrlimHubEvents);
    record("client.tabSelected", {{"answered", events ? "1" : "0"}});
    if (!events) return E_NOINTERFACE;
    HRESULT hr = events->onTabSelected(pluginId == -1 ? m_pluginId : pluginId, 0);
    events->Release();
    pump();
    return hr;
}

HRESULT StandInClient::tabDeselected(LONG pluginId) {
    auto* events = query<IOrlimHubEvents>(IID_IOrlimHubEvents);
    record("client.tabDeselected", {{"answered", events ? "1" : "0"}});
    if (!events) return E_NOINTERFACE;
    HRESULT hr = events->onTabDeselected(pluginId == -1 ? m_pluginId : pluginId, 0);
    events->Release();
    pump();
    return hr;
}

HRESULT StandInClient::stop() {
    if (!m_plugin) return E_FAIL;
    record("client.stop", {});
    // Stopping keeps the reference to the plug-in; only shutdown gives it up.
    HRESULT hr = m_plugin->stopPlugin(0);
    pump();
    return hr;
}

// May run twice, as the destructor calls it even after an explicit call. Waiting messages are
// pumped while the plug-in still exists, and the host's pointers to it are cleared before Release,
// which may destroy it.
void StandInClient::shutdown() {
    pump();
    m_host.shellMenu.setOwner(nullptr);
    m_host.shellMenuEvents.setPlugin(nullptr);
    m_host.toolbarHost.setPlugin(nullptr);
    if (m_plugin) {
        m_plugin->Release();
        m_plugin = nullptr;
    }
    // Nothing of the module may be called once it is unloaded.
    MessageLoop::instance().discardPending();
    commandManager().removeForeignCommands();
    // The services can outlive this client when the caller shares them, so they must let go of the
    // module's objects before it is unloaded.
    m_services->dropModuleReferences();
    m_host.tabHost.setOnTabAdded({});
}

}  // namespace client
