#include "client/host/pluginmodule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/win/winstate.h"

namespace client {
namespace {

std::atomic<int> g_copies{0};

template <class Fn>
Fn symbol(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

PluginModule::PluginModule(const std::string& path, Copy copy) {
    std::string loadPath = path;
    if (copy == Copy::Fresh) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path dir = fs::temp_directory_path(ec) / ("chsim-module-" + std::to_string(getpid()));
        fs::create_directories(dir, ec);
        fs::path target = dir / (std::to_string(g_copies++) + "-" + fs::path(path).filename().string());
        fs::copy_file(path, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            m_error = "cannot copy " + path + ": " + ec.message();
            return;
        }
        m_copyPath = loadPath = target.string();
    }
    m_handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? why : "dlopen failed";
        record("module.load", {{"path", path}, {"error", m_error}});
        return;
    }
    m_loadedPath = loadPath;
    m_getClassObject = symbol<DllGetClassObjectFn>(m_handle, "DllGetClassObject");
    m_canUnloadNow = symbol<DllCanUnloadNowFn>(m_handle, "DllCanUnloadNow");
    m_registerServer = symbol<DllRegisterServerFn>(m_handle, "DllRegisterServer");
    m_unregisterServer = symbol<DllRegisterServerFn>(m_handle, "DllUnregisterServer");
    Dl_info info{};
    if (m_getClassObject && dladdr(reinterpret_cast<void*>(m_getClassObject), &info))
        m_instance = static_cast<HINSTANCE>(info.dli_fbase);
    if (!m_getClassObject) m_error = "no DllGetClassObject in " + path;
}

PluginModule::~PluginModule() { unload(); }

void PluginModule::unload() {
    // The toolkit still holds the module's window handlers and resources: let it go of them first.
    if (m_handle && m_instance) client::lum::moduleUnloading(m_instance);
    // A timer callback of the module may still be running on a pool thread; its code must stay
    // mapped until it returns. The limit only guards against a callback that never ends.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_handle && client::timerCallbacksPending() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
    m_getClassObject = nullptr;
    m_canUnloadNow = nullptr;
    m_registerServer = m_unregisterServer = nullptr;
    if (!m_copyPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_copyPath, ec);
        m_copyPath.clear();
    }
}

HRESULT PluginModule::getClassObject(REFCLSID clsid, REFIID iid, void** result) const {
    return m_getClassObject ? m_getClassObject(clsid, iid, result) : E_FAIL;
}

HRESULT PluginModule::canUnloadNow() const { return m_canUnloadNow ? m_canUnloadNow() : E_FAIL; }
HRESULT PluginModule::registerServer() const { return m_registerServer ? m_registerServer() : E_FAIL; }
HRESULT PluginModule::unregisterServer() const { return m_unregisterServer ? m_unregisterServer() : E_FAIL; }

}  // namespace client
