// A module's embedded resources, found the way Windows finds module resources: by module handle,
// type ("23", "LUMPIC", "6", "4") and name, names compared ignoring ASCII case. The table is the
// module's ".rsrc" section (see resources/CMakeLists.txt), read once per module. Thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/win.h"

namespace client::lum {

struct ResourceView {
    std::string_view type;
    std::string_view name;
    unsigned language = 0;
    std::string_view bytes;  // inside the module's image (or the memory module's storage)
};

std::optional<ResourceView> findResource(HINSTANCE module, std::string_view type, std::string_view name);
// Every resource of `type` (all of them when empty), in table order.
std::vector<ResourceView> listResources(HINSTANCE module, std::string_view type = {});
// Why the module has no table, or empty when it has one.
std::string resourceTableError(HINSTANCE module);

// A module handle of a file loaded with dlopen (its load base), or null.
HINSTANCE moduleHandleOf(void* dlopenHandle);

// Resources held in memory under a made-up module handle (tests, tools).
struct MemoryResource {
    std::string type;
    std::string name;
    std::string bytes;
    unsigned language = 1033;
};
HINSTANCE registerMemoryModule(std::vector<MemoryResource> resources);
void unregisterMemoryModule(HINSTANCE module);

// Forgets the cached table of `module` (after the file was unloaded).
void forgetResourceTable(HINSTANCE module);

}  // namespace client::lum
