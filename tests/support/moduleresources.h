// The built module's resources for tests that read them as data: on Windows the DLL mapped as an
// image resource (its imports and entry point left alone), here the module of a booted stand-in
// client. The toolkit's resource reader (client/lum/resourcetable.h) takes the handle either way.
#pragma once

#include <memory>

#include "win/win.h"

namespace chtest {

class Session;

class ModuleResources {
public:
    ModuleResources();
    ~ModuleResources();
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;

    HINSTANCE module() const { return m_module; }

private:
    HINSTANCE m_module = nullptr;
#if !defined(_WIN32)
    std::unique_ptr<Session> m_session;
#endif
};

}  // namespace chtest
