// A module's embedded resources, found the way Windows finds module resources: by module handle,
// type ("23", "LUMPIC", "6", "4") and name, names compared ignoring ASCII case. The table is the
// module's ".rsrc" section (see resources/CMakeLists.txt), read once per module: on Windows the
// image's resource directory as FindResourceExW and EnumResourceNamesW see it. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/lum/bundleparser.h"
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
// The module's string table, every text by id (raw: "%s" and "&" stand as written). On Windows the
// STRINGTABLE blocks read with LoadStringW; here the XML string table resource.
std::optional<std::map<std::uint32_t, std::wstring>> loadStringTable(HINSTANCE module);
// A menu resource by name. On Windows the MENU template read with LoadMenuW; here its XML.
std::optional<std::vector<MenuEntry>> loadMenu(HINSTANCE module, std::string_view name);

// Why the module has no table, or empty when it has one.
std::string resourceTableError(HINSTANCE module);

// A module handle of a file loaded with dlopen (its load base), or null. On Windows the handle
// LoadLibraryW returned.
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
