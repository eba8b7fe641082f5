// The plug-in interfaces: implemented by the module, called by the client on its UI thread.
// Slots the module leaves empty are declared with their argument words so the vtables line up.
#pragma once

#include <memory>
#include <vector>

#include "com/bstr.h"
#include "com/com.h"
#include "pluginutils/selectioncontext.h"
#include "win/win.h"

struct IOrlimPluginHost;
struct IOrlimPluginRuntime;
class MenuItem;

// Callers reach a method by its place in the vtable, so inserting, removing or reordering a
// declaration shifts all that follow it. IUnknown fills slots 0 to 2, which makes the first method
// here slot 3; the numbers in the trailing comments and the reserved names are these slots.
struct IOrlimPlugin : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE initPlugin(IOrlimPluginHost* host, IOrlimPluginRuntime* runtime) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE startPlugin() = 0;
    virtual HRESULT STDMETHODCALLTYPE stopPlugin(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE loggedOut() = 0;
    virtual HRESULT STDMETHODCALLTYPE loggedIn() = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE reserved8(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved9(LONG value) = 0;
    // On 32-bit Windows the called side pops the arguments (stdcall), so even an empty body needs
    // the right argument words: 16 bytes here, for `this` and three LONGs. A wrong count would
    // leave the caller's stack off.
    virtual HRESULT STDMETHODCALLTYPE reserved10(LONG value1, LONG value2, LONG value3) = 0;
    // The result is a bool, not a four-byte BOOL: storing a BOOL through it would overwrite the
    // bytes behind it. The shared_ptr comes by value, so both sides need the same standard library
    // layout.
    virtual HRESULT STDMETHODCALLTYPE reserved11(std::shared_ptr<void> object, LONG value, bool* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved12(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved13(LONG value1, LONG value2, LONG value3) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved14(LONG value1, LONG value2) = 0;  // 14

protected:
    // Protected and not virtual: outside code cannot delete an object through this interface,
    // which leaves its end to Release, and the vtable gets no extra slot.
    ~IOrlimPlugin() = default;
};

struct IOrlimHubEvents : IUnknown {
    // hubType is declared as a plain wide string, not a BSTR, so SysStringLen does not apply to
    // it, and passing it on to IOrlimHubTabHost::addTab takes a BSTR made with SysAllocString.
    virtual HRESULT STDMETHODCALLTYPE onHubLoaded(ULONG hubId, const wchar_t* hubType, HWND hubWindow) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE reserved4(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE onTabSelected(LONG pluginId, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE onTabDeselected(LONG pluginId, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE onTabAreaRegistered(LONG pluginId, LONG value, HWND tabParent,
                                                          HWND detailParent) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE reserved8(LONG value1, LONG value2, std::shared_ptr<void> object) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved9(LONG value1, LONG value2, LONG value3) = 0;

protected:
    ~IOrlimHubEvents() = default;
};

// Buttons the client and other plug-ins contribute to the module's two toolbars.
struct IOrlimToolbar : IUnknown {
    // By COM convention the caller keeps ownership of name and tooltip: an implementer copies what
    // it needs after the call and frees neither.
    virtual HRESULT STDMETHODCALLTYPE onToolbarButtonAdded(LONG toolbarId, LONG buttonId, LONG pictureId,
                                                           HINSTANCE pictureModule, LONG menuKind, LONG mode,
                                                           BOOL enabled, BSTR name, BSTR tooltip, LONG value1,
                                                           LONG value2, LONG value3, LONG value4, LONG value5,
                                                           LONG value6, SelectionContext context) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE reserved4(LONG v1, LONG v2, LONG v3, LONG v4, LONG v5, LONG v6, LONG v7,
                                                LONG v8, LONG v9, std::shared_ptr<void> object) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved5(LONG v1, LONG v2, LONG v3, LONG v4) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved6(LONG v1, LONG v2, LONG v3, LONG v4, LONG v5, LONG v6) = 0;
    virtual HRESULT STDMETHODCALLTYPE onToolbarButtonEnabled(LONG toolbarId, LONG buttonId, LONG value,
                                                             BOOL enabled) = 0;             // 7
    virtual HRESULT STDMETHODCALLTYPE onToolbarButtonRemoved(LONG toolbarId, LONG buttonId) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE reserved9(LONG v1, LONG v2, LONG v3) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved10(LONG v1, LONG v2, LONG v3, LONG v4, LONG v5) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved11(LONG v1, LONG v2) = 0;

protected:
    ~IOrlimToolbar() = default;
};

// Items contributed to a popup menu. The module implements it for its own menu; the client's object
// (same interface id) also takes AddMenuItem and forwards the item to the menu's owner.
struct IOrlimShellMenu : IUnknown {
    // The item text comes before the command name here but after it in AddMenuItem. Both are const
    // wchar_t*, so the compiler does not notice a swap.
    virtual HRESULT STDMETHODCALLTYPE onMenuItemAdded(LONG menuId, LONG itemId, LONG value1, const wchar_t* itemText,
                                                      const wchar_t* commandName, BOOL flag1, BOOL flag2, LONG value2,
                                                      const wchar_t* groupName, LONG value3) = 0;  // 3
    // The vector comes by value but holds raw pointers, so the MenuItem objects are not copied.
    // With the Microsoft compiler the called side destroys by-value arguments and may free a
    // buffer the caller allocated, which needs a shared runtime heap and the same vector layout on
    // both sides.
    virtual HRESULT STDMETHODCALLTYPE onMenuItemsAdded(LONG menuId, LONG value1, const wchar_t* text1,
                                                       const wchar_t* text2, BOOL flag1, BOOL flag2,
                                                       std::vector<MenuItem*> items, std::shared_ptr<void> object,
                                                       LONG value2, LONG value3, LONG value4) = 0;
    virtual HRESULT STDMETHODCALLTYPE onMenuItemChanged(LONG menuId, LONG itemId, const wchar_t* itemText, BOOL flag1,
                                                        BOOL flag2) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddMenuItem(LONG menuId, const wchar_t* menuName, LONG itemId,
                                                  const wchar_t* commandName, const wchar_t* itemText, LONG value1,
                                                  LONG value2, LONG value3, LONG value4, LONG value5) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE onMenuItemStateChanged(LONG menuId, LONG itemId, BOOL flag1, BOOL flag2) = 0;
    virtual HRESULT STDMETHODCALLTYPE onMenuItemRemoved(LONG menuId, LONG itemId) = 0;  // 8

protected:
    ~IOrlimShellMenu() = default;
};

struct IOrlimMultilineEvents : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE onMultilineEnabled() = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE onMultilineDisabled() = 0;
    virtual HRESULT STDMETHODCALLTYPE onLinesChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE onMultilineAvailable() = 0;
    virtual HRESULT STDMETHODCALLTYPE onMultilineUnavailable() = 0;
    // A slot of its own although it means the same as the one before: a caller may use either, so
    // an implementer handles both alike.
    virtual HRESULT STDMETHODCALLTYPE onMultilineUnavailableToo() = 0;  // 8: the same as 7

protected:
    ~IOrlimMultilineEvents() = default;
};

struct IOrlimOwnerDrawMenuEvents : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE onMeasureItem(LONG itemId, void* measureData) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE onDrawItem(LONG itemId, void* drawData) = 0;

protected:
    ~IOrlimOwnerDrawMenuEvents() = default;
};

// Menu life events. The client implements it (obtained from the host object) and the module answers
// the client's calls with its own implementation.
struct IOrlimShellMenuEvents : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE onMenuCreated(LONG menuId, const wchar_t* menuName,
                                                    SelectionContext context) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE onMenuBuilding(LONG menuId, const wchar_t* menuName, LONG value,
                                                     SelectionContext context) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved5(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved6(LONG value) = 0;
    // The command id comes first here, while the other named calls of this interface begin with
    // the menu id; both are LONG, so swapped arguments still compile.
    virtual HRESULT STDMETHODCALLTYPE onMenuCommand(LONG commandId, LONG menuId, SelectionContext context,
                                                    LONG value) = 0;  // 7
    // Unlike in the other interfaces here, the destructor is virtual and takes room in the vtable:
    // one slot with the Microsoft compiler, two under the Itanium ABI of GCC and Clang. A method
    // added after it would not have the same number everywhere.
    virtual ~IOrlimShellMenuEvents() = default;                       // 8
};
