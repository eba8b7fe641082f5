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
    auto items = m_state->items;
    std::stable_sort(items.begin(), items.end(),
                     [](const State::Item& a, const State::Item& b) { return a.group < b.group; });
    std::string shown;
    for (const auto& item : items) {
        if (!shown.empty()) shown += ',';
        shown += std::to_string(item.id) + ":" + orlim::toNarrowString(item.text);
        if (!item.enabled) shown += "(disabled)";
    }
    LONG choice = 0;
    auto& queued = client::queuedChoices();
    if (!queued.empty()) {
        const client::Choice next = queued.front();
        queued.erase(queued.begin());
        choice = next.id;
        if (!next.text.empty())
            for (const auto& item : items)
                if (item.text == next.text) choice = item.id;
    }
    // A disabled or unknown item cannot be chosen.
    const State::Item* chosen = m_state->find(choice);
    if (!chosen || !chosen->enabled) choice = 0;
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
    if (State::Item* item = m_state->find(itemId)) {
        *item = State::Item{itemId, text, commandName, enabled, checked, group};
        return;
    }
    m_state->items.push_back(State::Item{itemId, text, commandName, enabled, checked, group});
}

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
