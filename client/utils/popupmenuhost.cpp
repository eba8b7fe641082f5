/*
 * Models popup menus without drawing them: the user's pick comes from a queue filled beforehand.
 * ShowPopupMenu empties the item list, calls the handler so that items can be added again, sorts
 * them by group, takes the next queued choice and records the result. The queue is a single static
 * list, so menus of all hosts and the client's own menus draw from it in the order they are shown.
 */
#include "pluginutils/popupmenuhost.h"

#include <algorithm>
#include <vector>

#include "client/record/transcript.h"
#include "client/utils/commandmanagerimpl.h"
#include "client/utils/popupmenus.h"
#include "orlimutils/stringutils.h"

namespace client {
namespace {

// A queued choice: an item id, or an item text when the id is not known in advance.
struct Choice {
    LONG id = 0;
    // When empty, the choice is matched by id, so queuing an empty text amounts to queuing id 0.
    std::wstring text;
};

std::vector<Choice>& queuedChoices() {
    static std::vector<Choice> choices;
    return choices;
}

}  // namespace

void queuePopupMenuChoice(LONG commandId) { queuedChoices().push_back(Choice{commandId, {}}); }

void queuePopupMenuChoice(const std::wstring& itemText) { queuedChoices().push_back(Choice{0, itemText}); }

void clearPopupMenuChoices() { queuedChoices().clear(); }

// Removes the front choice whether or not it matches. With 7 and then "Delete" queued, a menu with
// ids 3 and 5 returns 0, and the next menu gets "Delete". If two items share a text, the first one
// wins.
LONG takePopupMenuChoice(const std::vector<std::pair<LONG, std::wstring>>& items) {
    auto& queued = queuedChoices();
    if (queued.empty()) return 0;
    const Choice next = queued.front();
    queued.erase(queued.begin());
    for (const auto& [id, text] : items)
        if (next.text.empty() ? id == next.id : text == next.text) return id;
    return 0;
}

}  // namespace client

struct PopupMenuHost::State {
    struct Item {
        LONG id;
        std::wstring text;
        std::wstring command;
        bool enabled;
        bool checked;
        MenuGroup group;
    };
    LONG id;
    std::wstring name;
    IMenuCommandHandler* handler;
    std::vector<Item> items;

    // The pointer goes into the vector, so it must not be kept across adding or removing items.
    Item* find(LONG itemId) {
        auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.id == itemId; });
        return it == items.end() ? nullptr : &*it;
    }
};

PopupMenuHost::PopupMenuHost(LONG id, const std::wstring& name, IMenuCommandHandler* handler)
    : m_state(std::make_unique<State>(State{id, name, handler, {}})) {}

PopupMenuHost::~PopupMenuHost() = default;

LONG PopupMenuHost::GetMenuId() const { return m_state->id; }

std::wstring PopupMenuHost::GetMenuName() const { return m_state->name; }

LONG PopupMenuHost::ShowPopupMenu(HWND, LONG, int x, int y, SelectionContext context) {
    // Items are contributed anew each time the menu is built.
    m_state->items.clear();
    if (m_state->handler) m_state->handler->OnMenuCommand(m_state->id, m_state->name, 0, context);
    // Sorts a copy, so the stored items keep the order they were added in. The stable sort keeps
    // that order within each group too.
    auto items = m_state->items;
    std::stable_sort(items.begin(), items.end(),
                     [](const State::Item& a, const State::Item& b) { return a.group < b.group; });
    std::string shown;
    for (const auto& item : items) {
        if (!shown.empty()) shown += ',';
        shown += std::to_string(item.id) + ":" + orlim::toNarrowString(item.text);
        if (!item.enabled) shown += "(disabled)";
    }
    // A disabled item cannot be chosen.
    std::vector<std::pair<LONG, std::wstring>> choosable;
    for (const auto& item : items)
        if (item.enabled) choosable.emplace_back(item.id, item.text);
    // Only enabled items are passed, so a queued choice that names a disabled one is used up and
    // returns 0.
    const LONG choice = client::takePopupMenuChoice(choosable);
    client::record("menu.popup", {{"menu", std::to_string(m_state->id)},
                                  {"name", orlim::toNarrowString(m_state->name)},
                                  {"x", std::to_string(x)},
                                  {"y", std::to_string(y)},
                                  {"items", shown},
                                  {"selection", context ? client::describeItems(*context) : "(null)"},
                                  {"chosen", std::to_string(choice)}});
    return choice;
}

void PopupMenuHost::AddUpdateMenuItem(LONG itemId, const std::wstring& text, const std::wstring& commandName,
                                      bool enabled, bool checked, MenuGroup group) {
    // An existing id is overwritten in place and keeps its position; a new id goes to the end. Ids
    // therefore stay unique in the list.
    if (State::Item* item = m_state->find(itemId)) {
        *item = State::Item{itemId, text, commandName, enabled, checked, group};
        return;
    }
    m_state->items.push_back(State::Item{itemId, text, commandName, enabled, checked, group});
}

void PopupMenuHost::AddUpdateMenuItems(LONG, const wchar_t* text1, const wchar_t* text2, bool flag1, bool,
                                       const std::vector<MenuItem*>& items, LONG, LONG, LONG) {
    // The client's batches: the first text titles a submenu (empty: the items join the menu itself),
    // the second names the group, the first flag enables the whole batch.
    const std::wstring title = text1 ? text1 : L"";
    const std::wstring group = text2 ? text2 : L"";
    // An empty or unrecognised group name leaves the batch in the default group.
    MenuGroup inGroup = MenuGroup::Default;
    if (group == L"ActionGroup") inGroup = MenuGroup::Action;
    if (group == L"EditGroup") inGroup = MenuGroup::Edit;
    if (group == L"RemoveGroup") inGroup = MenuGroup::Remove;
    for (const MenuItem* item : items) {
        if (!item) continue;
        // With the title "Copy", an item "Number" is stored as "Copy > Number", and a choice
        // queued by text must use that full form. An item is enabled only if both the batch and
        // the item are.
        AddUpdateMenuItem(item->id(), title.empty() ? item->text() : title + L" > " + item->text(), item->commandName(),
                          flag1 && item->enabled(), false, inGroup);
    }
}

// Unknown ids are ignored. A null text keeps the current one, whereas enabled and checked are
// overwritten on every call.
void PopupMenuHost::RefreshItem(LONG itemId, const wchar_t* text, bool enabled, bool checked) {
    State::Item* item = m_state->find(itemId);
    if (!item) return;
    if (text) item->text = text;
    item->enabled = enabled;
    item->checked = checked;
}

void PopupMenuHost::RemoveMenuItem(LONG itemId) {
    std::erase_if(m_state->items, [&](const State::Item& i) { return i.id == itemId; });
}

void PopupMenuHost::Measure(LONG, void*) {}

void PopupMenuHost::DrawItem(LONG, void*) {}
