/*
 * Finds resources by type and name in loaded modules and in sets registered from memory, and reads
 * string tables and menus from them. Lookups go through tableOf(), which loads a module's table on
 * first use and caches it, errors included, in g_tables until forgetResourceTable() drops it.
 * Tables do not change once cached, so they are read without the lock. Views point into the
 * module's image or the table's own storage and must not outlive either. On Windows, strings and
 * menus of real modules come from the system's loaders instead of the parsers.
 */
#include "client/lum/resourcetable.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace client::lum {
namespace {

constexpr char kMagic[8] = {'L', 'U', 'M', 'R', 'S', 'R', 'C', '1'};

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 names pass through
// intact.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The line break keeps pairs such as "AB", "C" and "A", "BC" from sharing a key.
std::string keyOf(std::string_view type, std::string_view name) { return upper(type) + '\n' + upper(name); }

struct Table {
    std::vector<ResourceView> entries;
    std::unordered_map<std::string, std::size_t> index;
    std::string error;
    // Each resource has its own heap object, so the views into it survive growth of the vector.
    std::vector<std::unique_ptr<MemoryResource>> storage;  // memory modules only
    // A deque does not move its elements when it grows at the end; in a vector, short strings
    // would move and leave the views dangling.
    std::deque<std::string> names;                          // types and names read from an image
    bool memory = false;

    void add(ResourceView view) {
        // The index stores a position, as entries may reallocate. Later entries with an equal
        // name, such as other languages, are still appended and show up in listResources().
        index.emplace(keyOf(view.type, view.name), entries.size());  // the first of equal names wins
        entries.push_back(view);
    }
};

std::mutex g_mutex;
std::map<HINSTANCE, std::shared_ptr<Table>> g_tables;

#if defined(_WIN32)
// A resource type or name as the table keeps it: an integer one in decimal, a string one in UTF-8.
std::string resourceName(LPCWSTR name) {
    // Resource type 6 becomes "6", the same form in which loadStringTable() and loadMenu() look
    // types up.
    if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<std::uintptr_t>(name));
    // The size counts the terminating NUL, hence one less for the string; the second call writes
    // that NUL over the string's own terminator.
    int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, name, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wideName(std::string_view name) {
    int size = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), out.data(), size);
    return out;
}

// State handed through the nested enumeration callbacks: addType() sets type, addName() sets name,
// and addLanguage() adds an entry from both.
struct Enumeration {
    HMODULE module;
    Table* table;
    std::string type;
    std::string name;
};

BOOL CALLBACK addLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
    auto* e = reinterpret_cast<Enumeration*>(param);
    HRSRC found = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // Returning TRUE keeps the enumeration going, so a resource that cannot be loaded is skipped
    // without losing the rest.
    if (!data) return TRUE;
    // Each entry gets its own copies, because the next callback overwrites the strings in the
    // Enumeration.
    const std::string& typeText = e->table->names.emplace_back(e->type);
    const std::string& nameText = e->table->names.emplace_back(e->name);
    e->table->add({typeText, nameText, language,
                   std::string_view(static_cast<const char*>(data), SizeofResource(module, found))});
    return TRUE;
}

BOOL CALLBACK addName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    auto* e = reinterpret_cast<Enumeration*>(param);
    e->name = resourceName(name);
    EnumResourceLanguagesW(module, type, name, addLanguage, param);
    return TRUE;
}

BOOL CALLBACK addType(HMODULE module, LPWSTR type, LONG_PTR param) {
    auto* e = reinterpret_cast<Enumeration*>(param);
    e->type = resourceName(type);
    EnumResourceNamesW(module, type, addName, param);
    return TRUE;
}

std::shared_ptr<Table> loadTable(HINSTANCE module) {
    auto table = std::make_shared<Table>();
    Enumeration enumeration{module, table.get(), {}, {}};
    // A failed enumeration counts as an error only when it yielded nothing; entries already
    // gathered are kept.
    if (!EnumResourceTypesW(module, addType, reinterpret_cast<LONG_PTR>(&enumeration)) && table->entries.empty())
        table->error = GetLastError() == ERROR_RESOURCE_DATA_NOT_FOUND ? "no resources" : "not a loaded module";
    return table;
}

// String blocks are identified by integer names, so any block with a text name is passed over.
BOOL CALLBACK addStringBlock(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<unsigned>*>(param)->push_back(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)));
    return TRUE;
}

std::vector<MenuEntry> readMenu(HMENU menu) {
    std::vector<MenuEntry> out;
    // The count is -1 on failure, which leaves the loop unentered and the result empty.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        std::wstring text(info.cch, L'\0');
        if (info.cch > 0) {
            // The first call had no buffer and reported the length without the NUL, so one more is
            // needed to receive the whole text.
            ++info.cch;
            std::wstring buffer(info.cch, L'\0');
            info.dwTypeData = buffer.data();
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
            text.assign(buffer.c_str());
        }
        MenuEntry entry;
        if (info.fType & MFT_SEPARATOR) {
            entry.kind = MenuEntry::Kind::Separator;
        } else if (info.hSubMenu) {
            entry.kind = MenuEntry::Kind::Popup;
            entry.text = std::move(text);
            // Submenus are read recursively into values, so the result does not depend on the menu
            // handle.
            entry.children = readMenu(info.hSubMenu);
        } else {
            entry.id = info.wID;
            entry.text = std::move(text);
        }
        out.push_back(std::move(entry));
    }
    return out;
}
#else
struct LoadedObject {
    std::uintptr_t base = 0;
    std::uintptr_t bias = 0;
    std::string path;
    bool found = false;
};

// Matches an object by its load base, the bias plus its lowest loadable address rounded down to 4
// KiB. Returning 1 stops dl_iterate_phdr(), and 0 moves on to the next object.
int findObject(dl_phdr_info* info, std::size_t, void* data) {
    auto* wanted = static_cast<LoadedObject*>(data);
    std::uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min<std::uintptr_t>(lowest, info->dlpi_phdr[i].p_vaddr & ~std::uintptr_t(0xFFF));
    if (lowest == UINTPTR_MAX || info->dlpi_addr + lowest != wanted->base) return 0;
    wanted->bias = info->dlpi_addr;
    // The main program is reported with an empty name, so its file is reached through /proc.
    wanted->path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "/proc/self/exe";
    wanted->found = true;
    return 1;
}

// pread() may return less than asked, so it is repeated until size is used up. End of file before
// that counts as failure.
bool readAt(int fd, std::uint64_t offset, void* out, std::size_t size) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The ".rsrc" section of the loaded object at `base`: its address in memory and size.
std::string locateSection(HINSTANCE module, const char** data, std::size_t* size) {
    LoadedObject object;
    object.base = reinterpret_cast<std::uintptr_t>(module);
    dl_iterate_phdr(findObject, &object);
    if (!object.found) return "not a loaded module";
    // Section headers need not be mapped into memory, so they are read from the object's file; the
    // resource bytes themselves are then used where they were loaded.
    int fd = open(object.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot open " + object.path;
    // Closes the descriptor on every return below.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { close(*f); });
    ElfW(Ehdr) header{};
    if (!readAt(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    // These checks let the headers be read as an array of Shdr and make the index of the name
    // section valid.
    if (header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
        return "no section headers";
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    if (!readAt(fd, header.e_shoff, sections.data(), sections.size() * sizeof(ElfW(Shdr))))
        return "cannot read section headers";
    const ElfW(Shdr)& names = sections[header.e_shstrndx];
    // Limits the allocation to 16 MiB, whatever size the file claims.
    if (names.sh_size > (1u << 24)) return "bad section names";
    std::string nameTable(names.sh_size, '\0');
    if (!readAt(fd, names.sh_offset, nameTable.data(), nameTable.size())) return "cannot read section names";
    for (const auto& section : sections) {
        // With the start inside the table, strcmp() is bounded even if the last name lacks a NUL,
        // since the string supplies its own.
        if (section.sh_name >= nameTable.size()) continue;
        if (std::strcmp(nameTable.c_str() + section.sh_name, ".rsrc") != 0) continue;
        // The address computed next is meaningful only for a section that is mapped at run time
        // and has contents in the file.
        if (!(section.sh_flags & SHF_ALLOC) || section.sh_type != SHT_PROGBITS) return "section .rsrc is not loaded";
        *data = reinterpret_cast<const char*>(object.bias + section.sh_addr);
        *size = section.sh_size;
        return {};
    }
    return "no .rsrc section";
}

// Copies the bytes because the position may be unaligned; the value is taken in the machine's byte
// order.
std::uint32_t word(const char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A NUL-terminated string at `offset` inside the section.
std::optional<std::string_view> stringAt(const char* data, std::size_t size, std::uint32_t offset) {
    if (offset >= size) return std::nullopt;
    const void* end = std::memchr(data + offset, '\0', size - offset);
    if (!end) return std::nullopt;
    return std::string_view(data + offset, static_cast<const char*>(end) - (data + offset));
}

std::shared_ptr<Table> loadTable(HINSTANCE module) {
    auto table = std::make_shared<Table>();
    const char* data = nullptr;
    std::size_t size = 0;
    table->error = locateSection(module, &data, &size);
    if (!table->error.empty()) return table;
    // The section starts with a 16-byte header, the magic and then the entry count at offset 8,
    // followed by 24-byte entries. An entry holds the offsets of type and name, the language, and
    // the offset and length of the data, with offsets counted from the section's start.
    if (size < 16 || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        table->error = "bad resource table";
        return table;
    }
    std::uint32_t count = word(data + 8);
    // Dividing the space avoids an overflow in count * 24. A 64-byte section has room for (64 -
    // 16) / 24 = 2 entries.
    if (count > (size - 16) / 24) {
        table->error = "bad resource count";
        return table;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* entry = data + 16 + std::size_t(i) * 24;
        auto type = stringAt(data, size, word(entry));
        auto name = stringAt(data, size, word(entry + 4));
        std::uint32_t offset = word(entry + 12), length = word(entry + 16);
        // Testing offset first keeps size - offset from wrapping, and comparing length with the
        // remainder avoids a sum that could overflow.
        if (!type || !name || offset > size || length > size - offset) {
            table->error = "bad resource entry";
            // One bad entry discards the whole table, so callers see either all of it or an error.
            table->entries.clear();
            table->index.clear();
            return table;
        }
        table->add({*type, *name, word(entry + 8), std::string_view(data + offset, length)});
    }
    return table;
}

#endif  // _WIN32

std::shared_ptr<Table> tableOf(HINSTANCE module) {
    // The lock is held while loading too, so two threads asking for the same module do not both
    // read it.
    std::lock_guard lock(g_mutex);
    auto it = g_tables.find(module);
    if (it != g_tables.end()) return it->second;
    // A null handle gets an empty table with an error, cached like any other.
    auto table = module ? loadTable(module) : std::make_shared<Table>();
    if (!module) table->error = "no module";
    g_tables.emplace(module, table);
    return table;
}

}  // namespace

std::optional<ResourceView> findResource(HINSTANCE module, std::string_view type, std::string_view name) {
    auto table = tableOf(module);
    auto it = table->index.find(keyOf(type, name));
    if (it == table->index.end()) return std::nullopt;
    // Copies the view, not the bytes; they belong to the module or its table.
    return table->entries[it->second];
}

// An empty type selects everything. Results keep table order, and a module whose table failed to
// load gives an empty list.
std::vector<ResourceView> listResources(HINSTANCE module, std::string_view type) {
    auto table = tableOf(module);
    std::vector<ResourceView> out;
    std::string wanted = upper(type);
    for (const auto& entry : table->entries)
        if (wanted.empty() || upper(entry.type) == wanted) out.push_back(entry);
    return out;
}

std::string resourceTableError(HINSTANCE module) { return tableOf(module)->error; }

#if defined(_WIN32)
HINSTANCE moduleHandleOf(void* loadedHandle) { return static_cast<HINSTANCE>(loadedHandle); }
#else
// A dlopen() handle is not an address, so the object's bias is taken from its link map and turned
// into the load base that findObject() compares with. The result is null when no loaded object has
// that bias.
HINSTANCE moduleHandleOf(void* dlopenHandle) {
    if (!dlopenHandle) return nullptr;
    link_map* map = nullptr;
    if (dlinfo(dlopenHandle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
    // The load base: the bias plus the lowest loaded address (0 for a shared object).
    struct Search {
        std::uintptr_t bias;
        std::uintptr_t base;
    } search{map->l_addr, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_addr != s->bias) return 0;
            std::uintptr_t lowest = UINTPTR_MAX;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD)
                    lowest = std::min<std::uintptr_t>(lowest, info->dlpi_phdr[i].p_vaddr & ~std::uintptr_t(0xFFF));
            if (lowest == UINTPTR_MAX) return 0;
            s->base = info->dlpi_addr + lowest;
            return 1;
        },
        &search);
    return reinterpret_cast<HINSTANCE>(search.base);
}
#endif

std::optional<std::map<std::uint32_t, std::wstring>> loadStringTable(HINSTANCE module) {
    auto table = tableOf(module);
#if defined(_WIN32)
    if (!table->memory) {
        std::vector<unsigned> blocks;
        EnumResourceNamesW(module, MAKEINTRESOURCEW(6), addStringBlock, reinterpret_cast<LONG_PTR>(&blocks));
        if (blocks.empty()) return std::nullopt;
        // Block N holds the strings 16 * (N - 1) to 16 * N - 1; LoadStringW with no buffer gives
        // the text in place.
        std::map<std::uint32_t, std::wstring> strings;
        // Block 2, for example, covers ids 16 to 31.
        for (unsigned block : blocks)
            for (unsigned id = (block - 1) * 16; id < block * 16; ++id) {
                const wchar_t* text = nullptr;
                int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
                // The text in place is not NUL-terminated, so the returned length sets its end.
                // Ids with no text give length 0 and are left out of the map.
                if (length > 0 && text) strings[id] = std::wstring(text, static_cast<std::size_t>(length));
            }
        return strings;
    }
#endif
    // Takes the first entry of type "6" and parses it alone; a result of nullopt below means the
    // table has none.
    for (const auto& entry : table->entries)
        if (entry.type == "6") return parseStringTable(entry.bytes, nullptr);
    return std::nullopt;
}

std::optional<std::vector<MenuEntry>> loadMenu(HINSTANCE module, std::string_view name) {
#if defined(_WIN32)
    if (!tableOf(module)->memory) {
        HMENU menu = LoadMenuW(module, wideName(name).c_str());
        if (!menu) return std::nullopt;
        // The entries are copied out before the menu is destroyed.
        auto entries = readMenu(menu);
        DestroyMenu(menu);
        return entries;
    }
#endif
    auto resource = findResource(module, "4", name);
    if (!resource) return std::nullopt;
    return parseMenu(resource->bytes, nullptr);
}

HINSTANCE registerMemoryModule(std::vector<MemoryResource> resources) {
    auto table = std::make_shared<Table>();
    // Makes loadStringTable() and loadMenu() use the parsers, as the system's loaders know nothing
    // of this handle.
    table->memory = true;
    for (auto& resource : resources) {
        table->storage.push_back(std::make_unique<MemoryResource>(std::move(resource)));
        const MemoryResource& stored = *table->storage.back();
        // The views refer to the stored copy, not to the argument, which is gone after the call.
        table->add({stored.type, stored.name, stored.language, stored.bytes});
    }
    // A unique address that is no loaded module: the table object itself.
    auto module = reinterpret_cast<HINSTANCE>(table.get());
    std::lock_guard lock(g_mutex);
    // The handle is taken before this move, which empties the local pointer. The map then keeps
    // the table alive, and with it the uniqueness of the address.
    g_tables[module] = std::move(table);
    return module;
}

void unregisterMemoryModule(HINSTANCE module) { forgetResourceTable(module); }

// A call already running keeps its table through its own shared_ptr, but views returned earlier
// from a memory module become invalid. A real module is simply read again at its next use, which
// matters if another one is later loaded at the same address.
void forgetResourceTable(HINSTANCE module) {
    std::lock_guard lock(g_mutex);
    g_tables.erase(module);
}

}  // namespace client::lum
