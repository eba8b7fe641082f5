#include "client/host/pluginmodule.h"

#include <chrono>
#include <thread>

#if defined(_WIN32)
#include "client/host/importredirect.h"
#endif
#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/win/winstate.h"

namespace client {

PluginModule::PluginModule(const std::string& path, Copy copy) : m_image(path, copy), m_error(m_image.error()) {
    if (!m_image.isLoaded()) {
        record("module.load", {{"path", path}, {"error", m_error}});
        return;
    }
    m_getClassObject = reinterpret_cast<DllGetClassObjectFn>(m_image.symbol("DllGetClassObject"));
    m_canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(m_image.symbol("DllCanUnloadNow"));
    m_registerServer = reinterpret_cast<DllRegisterServerFn>(m_image.symbol("DllRegisterServer"));
    m_unregisterServer = reinterpret_cast<DllRegisterServerFn>(m_image.symbol("DllUnregisterServer"));
    if (!m_getClassObject) m_error = "no DllGetClassObject in " + path;
#if defined(_WIN32)
    // The module calls the system's clock, key states and timer queues; the client steers them.
    redirectImports(reinterpret_cast<HMODULE>(m_image.instance()), steeredImports());
#endif
}

PluginModule::~PluginModule() { unload(); }

void PluginModule::unload() {
    const bool loaded = m_image.isLoaded();
    // The toolkit still holds the module's window handlers and resources: let it go of them first.
    if (loaded && m_image.instance()) client::lum::moduleUnloading(m_image.instance());
    // A timer callback of the module may still be running on a pool thread; its code must stay
    // mapped until it returns. The limit only guards against a callback that never ends.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loaded && client::timerCallbacksPending() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_image.unload();
    m_getClassObject = nullptr;
    m_canUnloadNow = nullptr;
    m_registerServer = m_unregisterServer = nullptr;
}

HRESULT PluginModule::getClassObject(REFCLSID clsid, REFIID iid, void** result) const {
    return m_getClassObject ? m_getClassObject(clsid, iid, result) : E_FAIL;
}

HRESULT PluginModule::canUnloadNow() const { return m_canUnloadNow ? m_canUnloadNow() : E_FAIL; }
HRESULT PluginModule::registerServer() const { return m_registerServer ? m_registerServer() : E_FAIL; }
HRESULT PluginModule::unregisterServer() const { return m_unregisterServer ? m_unregisterServer() : E_FAIL; }

}  // namespace client
