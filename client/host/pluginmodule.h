// Loads a plug-in module the way the client does: by file, through its exported entry points.
// UI thread.
#pragma once

#include <string>

#include "client/host/moduleimage.h"
#include "com/com.h"
#include "win/win.h"

namespace client {

class PluginModule {
public:
    using Copy = ModuleImage::Copy;

    // Fresh loads a private copy of the file, so the module's globals start from zero
    // (a new process, as far as the module can tell).
    explicit PluginModule(const std::string& path, Copy copy = Copy::Shared);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool isLoaded() const { return m_image.isLoaded(); }
    const std::string& error() const { return m_error; }
    HINSTANCE instance() const { return m_image.instance(); }
    const std::string& path() const { return m_image.path(); }

    HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** result) const;
    HRESULT canUnloadNow() const;
    HRESULT registerServer() const;
    HRESULT unregisterServer() const;

    // Unloads the module (the client does so only at shutdown).
    void unload();

private:
    ModuleImage m_image;
    std::string m_error;
    DllGetClassObjectFn m_getClassObject = nullptr;
    DllCanUnloadNowFn m_canUnloadNow = nullptr;
    DllRegisterServerFn m_registerServer = nullptr;
    DllRegisterServerFn m_unregisterServer = nullptr;
};

}  // namespace client
