// The slot of every operation of the interfaces the module implements for the client, as the
// client calls them: slot n is the n-th entry of the interface's vtable, IUnknown's three first.
// Checked from the compiler's own member pointers, so the same table runs wherever the module
// builds with the Itanium C++ ABI (GCC and clang on Linux, mingw-w64 on Windows). Header-only and
// free of any test framework: the Linux suite and the Windows probe both include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "com/com.h"
#include "host/iorlimplugin.h"

#if defined(_MSC_VER) && !defined(__clang__)
#error "MSVC's member pointers to virtual functions are thunks: read the slots from its vtable layout instead"
#endif

namespace hostslots {

// The vtable slot a pointer to a virtual member function stands for, or -1 for a non-virtual one.
// Itanium ABI: the pointer word is 1 + the slot's byte offset in the vtable.
template <class Method>
std::ptrdiff_t slotOf(Method method) {
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Method) == sizeof(Representation), "an Itanium ABI member function pointer");
    Representation r;
    std::memcpy(&r, &method, sizeof r);
    if ((r.pointer & 1) == 0) return -1;
    return static_cast<std::ptrdiff_t>((r.pointer - 1) / sizeof(void*));
}

struct Slot {
    const char* interfaceName;
    const char* operation;
    std::ptrdiff_t expected;
    std::ptrdiff_t actual;
};

#define HOSTSLOT(I, op, n) Slot{#I, #op, n, slotOf(&I::op)}

// Every operation with the slot the client calls it through.
inline std::vector<Slot> slots() {
    return {
        // Windows' IUnknown adds a template QueryInterface beside the COM one.
        Slot{"IUnknown", "QueryInterface", 0,
             slotOf(static_cast<HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**)>(&IUnknown::QueryInterface))},
        HOSTSLOT(IUnknown, AddRef, 1),
        HOSTSLOT(IUnknown, Release, 2),
        HOSTSLOT(IClassFactory, CreateInstance, 3),
        HOSTSLOT(IClassFactory, LockServer, 4),

        HOSTSLOT(IOrlimPlugin, initPlugin, 3),
        HOSTSLOT(IOrlimPlugin, startPlugin, 4),
        HOSTSLOT(IOrlimPlugin, stopPlugin, 5),
        HOSTSLOT(IOrlimPlugin, loggedOut, 6),
        HOSTSLOT(IOrlimPlugin, loggedIn, 7),
        HOSTSLOT(IOrlimPlugin, reserved8, 8),
        HOSTSLOT(IOrlimPlugin, reserved9, 9),
        HOSTSLOT(IOrlimPlugin, reserved10, 10),
        HOSTSLOT(IOrlimPlugin, reserved11, 11),
        HOSTSLOT(IOrlimPlugin, reserved12, 12),
        HOSTSLOT(IOrlimPlugin, reserved13, 13),
        HOSTSLOT(IOrlimPlugin, reserved14, 14),

        HOSTSLOT(IOrlimHubEvents, onHubLoaded, 3),
        HOSTSLOT(IOrlimHubEvents, reserved4, 4),
        HOSTSLOT(IOrlimHubEvents, onTabSelected, 5),
        HOSTSLOT(IOrlimHubEvents, onTabDeselected, 6),
        HOSTSLOT(IOrlimHubEvents, onTabAreaRegistered, 7),
        HOSTSLOT(IOrlimHubEvents, reserved8, 8),
        HOSTSLOT(IOrlimHubEvents, reserved9, 9),

        HOSTSLOT(IOrlimToolbar, onToolbarButtonAdded, 3),
        HOSTSLOT(IOrlimToolbar, reserved4, 4),
        HOSTSLOT(IOrlimToolbar, reserved5, 5),
        HOSTSLOT(IOrlimToolbar, reserved6, 6),
        HOSTSLOT(IOrlimToolbar, onToolbarButtonEnabled, 7),
        HOSTSLOT(IOrlimToolbar, onToolbarButtonRemoved, 8),
        HOSTSLOT(IOrlimToolbar, reserved9, 9),
        HOSTSLOT(IOrlimToolbar, reserved10, 10),
        HOSTSLOT(IOrlimToolbar, reserved11, 11),

        HOSTSLOT(IOrlimShellMenu, onMenuItemAdded, 3),
        HOSTSLOT(IOrlimShellMenu, onMenuItemsAdded, 4),
        HOSTSLOT(IOrlimShellMenu, onMenuItemChanged, 5),
        HOSTSLOT(IOrlimShellMenu, AddMenuItem, 6),
        HOSTSLOT(IOrlimShellMenu, onMenuItemStateChanged, 7),
        HOSTSLOT(IOrlimShellMenu, onMenuItemRemoved, 8),

        HOSTSLOT(IOrlimMultilineEvents, onMultilineEnabled, 3),
        HOSTSLOT(IOrlimMultilineEvents, onMultilineDisabled, 4),
        HOSTSLOT(IOrlimMultilineEvents, onLinesChanged, 5),
        HOSTSLOT(IOrlimMultilineEvents, onMultilineAvailable, 6),
        HOSTSLOT(IOrlimMultilineEvents, onMultilineUnavailable, 7),
        HOSTSLOT(IOrlimMultilineEvents, onMultilineUnavailableToo, 8),

        HOSTSLOT(IOrlimOwnerDrawMenuEvents, onMeasureItem, 3),
        HOSTSLOT(IOrlimOwnerDrawMenuEvents, onDrawItem, 4),

        HOSTSLOT(IOrlimShellMenuEvents, onMenuCreated, 3),
        HOSTSLOT(IOrlimShellMenuEvents, onMenuBuilding, 4),
        HOSTSLOT(IOrlimShellMenuEvents, reserved5, 5),
        HOSTSLOT(IOrlimShellMenuEvents, reserved6, 6),
        HOSTSLOT(IOrlimShellMenuEvents, onMenuCommand, 7),
    };
}

#undef HOSTSLOT

// One line per operation whose slot is not the expected one; empty when all are right.
inline std::vector<std::string> misplaced() {
    std::vector<std::string> out;
    for (const Slot& s : slots())
        if (s.actual != s.expected)
            out.push_back(std::string(s.interfaceName) + "::" + s.operation + " is in slot " +
                          std::to_string(s.actual) + ", the client calls slot " + std::to_string(s.expected));
    return out;
}

}  // namespace hostslots
