// Loads CallHistoryPlugin.dll the way the client does (LoadLibraryW, then the entry points by
// GetProcAddress) and checks what the entry points answer before any client service is needed,
// and the vtable slots of the host interfaces as this compiler lays them out.
// Prints one line per check and "N passed, N failed" at the end; exits non-zero on a failure.
//   ch_dllprobe [path to CallHistoryPlugin.dll]
#include <cstdio>
#include <cwchar>
#include <string>

#include "com/com.h"
#include "host/iids.h"
#include "tests/support/hostslots.h"

namespace {

int g_passed = 0;
int g_failed = 0;

void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    // The conditional yields the counter itself, so one increment serves both outcomes.
    ++(ok ? g_passed : g_failed);
}

template <class F>
F entry(HMODULE module, const char* name) {
    // A name the module does not export gives null here, so callers test the result before calling
    // it. The step through void* avoids compiler warnings about casting between unlike function
    // types.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Needs no module, so it comes first and its result counts even when loading fails.
    const auto misplaced = hostslots::misplaced();
    for (const auto& line : misplaced) std::printf("     %s\n", line.c_str());
    check(misplaced.empty(), "every host interface operation sits in the slot the client calls");

    const wchar_t* path = argc > 1 ? argv[1] : L"CallHistoryPlugin.dll";
    HMODULE module = LoadLibraryW(path);
    check(module != nullptr, "LoadLibraryW loads the module");
    if (!module) {
        std::printf("error %lu\n", GetLastError());
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }
    auto getClassObject = entry<DllGetClassObjectFn>(module, "DllGetClassObject");
    auto canUnloadNow = entry<DllCanUnloadNowFn>(module, "DllCanUnloadNow");
    auto registerServer = entry<DllRegisterServerFn>(module, "DllRegisterServer");
    auto unregisterServer = entry<DllRegisterServerFn>(module, "DllUnregisterServer");
    check(getClassObject && canUnloadNow && registerServer && unregisterServer, "the four entry points are found");
    // A missing entry point costs one failed check and skips the calls, which would go through a
    // null pointer; the module is still freed below.
    if (getClassObject && canUnloadNow && registerServer && unregisterServer) {
        // Must run before a factory exists: it sets the baseline for the S_FALSE and S_OK checks
        // further down.
        check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK while nothing is held");
        // S_FALSE is a success code, so the exact value is compared; SUCCEEDED would also accept
        // S_OK. If the first call answers otherwise, the second is not made.
        check(registerServer() == S_FALSE && unregisterServer() == S_FALSE,
              "DllRegisterServer and DllUnregisterServer leave registration to the client");
        void* object = reinterpret_cast<void*>(1);
        // An interface id stands in for a class id here: it is simply a GUID other than the
        // plugin's class.
        check(getClassObject(IID_IOrlimPlugin, IID_IClassFactory, &object) == CLASS_E_CLASSNOTAVAILABLE,
              "DllGetClassObject refuses another class");
        check(getClassObject(CLSID_CallHistoryPlugin, IID_IClassFactory, nullptr) == E_POINTER,
              "DllGetClassObject refuses a null out-parameter");
        IClassFactory* factory = nullptr;
        const HRESULT hr = getClassObject(CLSID_CallHistoryPlugin, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        check(SUCCEEDED(hr) && factory, "DllGetClassObject hands out the class factory");
        if (factory) {
            check(canUnloadNow() == S_FALSE, "DllCanUnloadNow: S_FALSE while a factory lives");
            IUnknown* unknown = nullptr;
            // A successful QueryInterface adds a reference, so two are now held on the same
            // object. Both must be released before the last DllCanUnloadNow check, or the module
            // would still count as in use.
            check(factory->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)) == S_OK &&
                      unknown == factory,
                  "the factory answers IUnknown with itself");
            if (unknown) unknown->Release();
            factory->Release();
            check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK once the factory is released");
        }
    }
    // Comes after the last call through the entry points and the factory, since their code goes
    // away with the module.
    check(FreeLibrary(module) != FALSE, "FreeLibrary unloads the module");
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
