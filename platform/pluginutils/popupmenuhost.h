// A client popup menu owned by a window of the module: the client and its plug-ins contribute the
// items (each to a group) while the menu is being built; showing it returns the command chosen.
// Implemented by the plug-in utilities (the client); UI thread. The menu host does not own its
// handler.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/com.h"
#include "pluginutils/selectioncontext.h"
#include "win/win.h"

// An item of a batch the client contributes to a popup menu: the client's own type, made and owned
// by the client; the module only hands the pointers on.
class MenuItem;

// Callbacks of a popup menu, implemented by its owner.
class IMenuCommandHandler {
public:
    virtual void OnMenuInitialized(LONG first, LONG second) = 0;
    // The menu is about to be shown for `context`: the owner hands the event to the client, which
    // asks its plug-ins for their items.
    virtual void OnMenuCommand(LONG id, const std::wstring& name, LONG value,
                               std::shared_ptr<OrlimSelectionContextStruct> context) = 0;
    virtual void OnMenuValue(LONG value) = 0;
    virtual void OnLogMessage(const std::wstring& text) = 0;

protected:
    ~IMenuCommandHandler() = default;
};

// Item groups, in the order the menu shows them.
enum class MenuGroup : int { Default = 0, Action = 1, Edit = 2, Remove = 3 };

class PopupMenuHost {
public:
    PopupMenuHost(LONG id, const std::wstring& name, IMenuCommandHandler* handler);
    ~PopupMenuHost();
    PopupMenuHost(const PopupMenuHost&) = delete;
    PopupMenuHost& operator=(const PopupMenuHost&) = delete;

    LONG GetMenuId() const;
    std::wstring GetMenuName() const;

    // Builds and shows the menu at the screen point (x, y) for `owner`; the command id chosen, or 0.
    LONG ShowPopupMenu(HWND owner, LONG flags, int x, int y, SelectionContext context);

    void AddUpdateMenuItem(LONG itemId, const std::wstring& text, const std::wstring& commandName, bool enabled,
                           bool checked, MenuGroup group);
    // A batch of the client's items: the texts, flags and values are the client's, passed as it
    // reported them.
    void AddUpdateMenuItems(LONG value1, const wchar_t* text1, const wchar_t* text2, bool flag1, bool flag2,
                            const std::vector<MenuItem*>& items, LONG value2, LONG value3, LONG value4);
    // Enables or disables an item, and changes its text when `text` is not null.
    void RefreshItem(LONG itemId, const wchar_t* text, bool enabled, bool checked);
    void RemoveMenuItem(LONG itemId);
    void Measure(LONG itemId, void* measureData);
    void DrawItem(LONG itemId, void* drawData);

    // The client's own menu for one of its buttons: `menuKind` is the kind the client gave with the
    // button (0: its call menu), `rect` the button on the screen (pixels), `context` whom the menu is
    // for. The client carries out the item the user chooses; returns its id, or 0.
    static LONG ShowClientMenu(LONG menuKind, HWND owner, const RECT& rect, SelectionContext context);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
