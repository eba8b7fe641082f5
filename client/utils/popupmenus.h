// The client's popup menus: what the user will choose in the next menu shown, the items the client
// contributes in batches, and the client's own menus for its toolbar buttons. UI thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "com/com.h"
#include "pluginutils/selectioncontext.h"
#include "win/win.h"

// One item of a batch the client contributes to a popup menu (IOrlimShellMenu::onMenuItemsAdded).
class MenuItem {
public:
    MenuItem(LONG id, std::wstring text, std::wstring commandName, bool enabled = true)
        : m_id(id), m_text(std::move(text)), m_commandName(std::move(commandName)), m_enabled(enabled) {}

    LONG id() const { return m_id; }
    const std::wstring& text() const { return m_text; }
    const std::wstring& commandName() const { return m_commandName; }
    bool enabled() const { return m_enabled; }

private:
    LONG m_id;
    std::wstring m_text;
    std::wstring m_commandName;
    bool m_enabled;
};

namespace client {

// The command id chosen in the next popup menu (0: the user closes it without a choice). Choices
// queue up, one per menu shown; an id the menu does not hold counts as no choice.
void queuePopupMenuChoice(LONG commandId);
// The item with this text (exact), whatever its id; no such item counts as no choice.
void queuePopupMenuChoice(const std::wstring& itemText);
void clearPopupMenuChoices();
// Takes the next queued choice for a menu of these items (id, text): the id chosen, or 0.
LONG takePopupMenuChoice(const std::vector<std::pair<LONG, std::wstring>>& items);

// The kinds of menu the client gives its buttons: the call menu lists the numbers of whom the
// selection names, the chat menu its people, the contact menu the ways to keep a number.
enum class ClientMenuKind : LONG { None = 0, Call = 1, Chat = 2, Contact = 3 };

// The kind of menu the client gives its button of that name ("CallButton", "ChatButton", ...).
ClientMenuKind menuKindOfButton(const std::wstring& buttonName);

// Opens the client's own menu of `kind` under `rect` (screen pixels) for `context` and carries out
// the item the user chooses (recorded as "menu.client", then "client.call", "client.chat" or
// "client.contact"). `origin` names what opened it (a button name); `owner` is the window that
// owns the menu. Returns the id chosen, or 0.
LONG showClientMenu(ClientMenuKind kind, LONG menuKind, const std::string& origin, HWND owner, const RECT& rect,
                    const SelectionContext& context);

}  // namespace client
