/*
 * Walks the import table of a module that is already mapped into the process and reads or swaps
 * the function addresses bound there. forEachImport does the walking and hands each import by name
 * to a visitor; redirectImports and importedFunction are two such visitors. redirectImports notes
 * a slot's old address before writeSlot overwrites it, and restoreImports feeds those notes back
 * through writeSlot. Imports by ordinal are skipped, so no redirect can reach them.
 */
#include "client/host/importredirect.h"

#if defined(_WIN32)

#include <cstring>

#include "client/win/steered.h"
#include "client/win32/debugoutput.h"

namespace client {
namespace {

// For DLL names, which Windows treats without regard to case. Function names are compared with
// strcmp instead, because exported names are case-sensitive.
bool sameName(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// An HMODULE is the image's load address and an RVA is an offset from it: base 0x10000000 with rva
// 0x2000 gives 0x10002000. This holds for a mapped image, not for the bytes of the file on disk.
template <class T>
T* at(HMODULE module, DWORD rva) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// Calls visit(dll, function, slot) for every import by name of the module.
template <class Visit>
void forEachImport(HMODULE module, Visit visit) {
    // With a null module, a bad signature or no import directory the visitor is never called, so
    // redirectImports returns an empty list and importedFunction returns null.
    if (!module) return;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    auto* nt = at<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0 || directory.Size == 0) return;
    // The table ends with a zeroed descriptor, so a zero Name stops the loop; the directory's Size
    // is only checked for being nonzero.
    for (auto* descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); descriptor->Name;
         ++descriptor) {
        const char* dll = at<const char>(module, descriptor->Name);
        // The names come from the lookup table; the address table holds what the loader bound.
        DWORD lookup = descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
        auto* names = at<IMAGE_THUNK_DATA>(module, lookup);
        auto* slots = at<IMAGE_THUNK_DATA>(module, descriptor->FirstThunk);
        // The two arrays run in parallel: entry i of names describes the function whose address is
        // in entry i of slots. Both must advance together, also past an ordinal import that is
        // skipped.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(names->u1.AddressOfData));
            visit(dll, reinterpret_cast<const char*>(byName->Name), reinterpret_cast<void**>(&slots->u1.Function));
        }
    }
}

void writeSlot(void** slot, void* value) {
    DWORD old = 0;
    // The page with the address table may be read-only, and a plain write would then fault. If the
    // protection can't be changed, the slot keeps its value.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
}

}  // namespace

std::vector<RedirectedImport> redirectImports(HMODULE module, const std::vector<ImportRedirect>& redirects) {
    std::vector<RedirectedImport> out;
    forEachImport(module, [&](const char* dll, const char* function, void** slot) {
        // The first matching redirect wins. The return ends only this visit; the walk goes on, so
        // a function imported through two descriptors is redirected in both.
        for (const auto& redirect : redirects)
            if (sameName(dll, redirect.dll) && std::strcmp(function, redirect.function) == 0) {
                // The old address has to be read before writeSlot replaces it, since
                // restoreImports has no other source for it.
                out.push_back({std::string(dll) + "!" + function, slot, *slot});
                writeSlot(slot, redirect.replacement);
                return;
            }
    });
    return out;
}

void restoreImports(const std::vector<RedirectedImport>& redirected) {
    // Backwards, so that the oldest value wins if a slot is listed twice: for (s, A) then (s, B),
    // B is written first and A last.
    for (auto it = redirected.rbegin(); it != redirected.rend(); ++it) writeSlot(it->slot, it->original);
}

void* importedFunction(HMODULE module, const char* dll, const char* function) {
    void* found = nullptr;
    forEachImport(module, [&](const char* importDll, const char* importFunction, void** slot) {
        // Reads the live slot, so after redirectImports this gives the replacement and after
        // restoreImports the original again. The first match is kept.
        if (!found && sameName(importDll, dll) && std::strcmp(importFunction, function) == 0) found = *slot;
    });
    return found;
}

const std::vector<ImportRedirect>& steeredImports() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The casts to void* drop the function types: the compiler can't check that a
    // replacement has the signature and calling convention of the function it replaces.
    static const std::vector<ImportRedirect> redirects = {
        {"KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&steered::getTickCount)},
        {"KERNEL32.dll", "GetTickCount64", reinterpret_cast<void*>(&steered::getTickCount64)},
        {"KERNEL32.dll", "IsDebuggerPresent", reinterpret_cast<void*>(&steered::isDebuggerPresent)},
        {"KERNEL32.dll", "CreateTimerQueue", reinterpret_cast<void*>(&steered::createTimerQueue)},
        {"KERNEL32.dll", "CreateTimerQueueTimer", reinterpret_cast<void*>(&steered::createTimerQueueTimer)},
        {"KERNEL32.dll", "DeleteTimerQueueTimer", reinterpret_cast<void*>(&steered::deleteTimerQueueTimer)},
        {"USER32.dll", "GetKeyState", reinterpret_cast<void*>(&steered::getKeyState)},
        {"USER32.dll", "GetSysColor", reinterpret_cast<void*>(&steered::getSysColor)},
        {"USER32.dll", "GetForegroundWindow", reinterpret_cast<void*>(&steered::getForegroundWindow)},
        {"KERNEL32.dll", "OutputDebugStringA", reinterpret_cast<void*>(&steered::outputDebugStringA)},
        {"KERNEL32.dll", "OutputDebugStringW", reinterpret_cast<void*>(&steered::outputDebugStringW)},
        {"KERNEL32.dll", "GetModuleFileNameA", reinterpret_cast<void*>(&steered::getModuleFileNameA)},
        {"msvcrt.dll", "_time64", reinterpret_cast<void*>(&steered::time64)},
        {"msvcrt.dll", "_localtime64", reinterpret_cast<void*>(&steered::localtime64)},
        {"msvcrt.dll", "_mktime64", reinterpret_cast<void*>(&steered::mktime64)},
    };
    return redirects;
}

}  // namespace client

#endif  // _WIN32
