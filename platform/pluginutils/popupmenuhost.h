// A client popup menu owned by a window of the module: the client and its plug-ins contribute the
// items (each to a group) while the menu is being built; showing it returns the command chosen.
// Implemented by the plug-in utilities (the client); UI thread. The menu host does not own its
// handler.
#pragma once

#include <memory>
#include <string>

#include "com/com.h"
#include "pluginutils/selectioncontext.h"
#include "win/win.h"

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
    // Enables or disables an item, and changes its text when `text` is not null.
    void RefreshItem(LONG itemId, const wchar_t* text, bool enabled, bool checked);
    void RemoveMenuItem(LONG itemId);
    void Measure(LONG itemId, void* measureData);
    void DrawItem(LONG itemId, void* drawData);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
