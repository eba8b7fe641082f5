/*
 * Gives tests one module handle for reading resources, whose lifetime is that of the object.
 */
#include "tests/support/moduleresources.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "tests/support/session.h"
#endif

#include "client/lum/resourcetable.h"

namespace chtest {

#if defined(_WIN32)
ModuleResources::ModuleResources()
    : m_module(LoadLibraryExA(CH_MODULE_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}

ModuleResources::~ModuleResources() {
    // Runs while the handle still names the mapped module, so before FreeLibrary.
    client::lum::forgetResourceTable(m_module);
    if (m_module) FreeLibrary(m_module);
}
#else
ModuleResources::ModuleResources() : m_session(std::make_unique<Session>()) {
    m_module = m_session->client().module().instance();
}

// Defaulted here because the unique_ptr needs the complete Session type.
ModuleResources::~ModuleResources() = default;
#endif

}  // namespace chtest
