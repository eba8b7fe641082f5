// The module's exported entry points and its attach step.
#include <new>

#include "host/iids.h"
#include "plugin/globals.h"
#include "plugin/pluginfactory.h"

#if defined(_WIN32)
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) g_moduleInstance = g_resourceInstance = instance;
    return TRUE;
}
#define CH_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
namespace {
// Module attach: the instance handle is the module's load address, as on Windows.
__attribute__((constructor)) void attachModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&attachModule), &info))
        g_moduleInstance = g_resourceInstance = static_cast<HINSTANCE>(info.dli_fbase);
}
}  // namespace
#define CH_EXPORT extern "C" __attribute__((visibility("default")))
#endif

CH_EXPORT HRESULT ORLIM_STDCALL DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!(clsid == CLSID_CallHistoryPlugin)) return CLASS_E_CLASSNOTAVAILABLE;
    if (!ppv) return E_POINTER;
    auto* factory = new (std::nothrow) CPluginFactory();
    if (!factory) return E_OUTOFMEMORY;
    ++g_lockCount;
    // Holding a reference while asking means a refused query frees the factory (and its lock)
    // instead of leaking both.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

CH_EXPORT HRESULT ORLIM_STDCALL DllCanUnloadNow() { return g_lockCount != 0 ? S_FALSE : S_OK; }

namespace {
HRESULT registration() { return S_FALSE; }  // the client registers plug-ins itself
}  // namespace

CH_EXPORT HRESULT ORLIM_STDCALL DllRegisterServer() { return registration(); }
CH_EXPORT HRESULT ORLIM_STDCALL DllUnregisterServer() { return registration(); }
