// The client's own menus for its buttons: what each kind offers for a selection, and what the
// client does with the item the user chooses.
#include <algorithm>
#include <functional>

#include "client/lum/windowtree.h"
#include "client/record/transcript.h"
#include "client/utils/commandmanagerimpl.h"
#include "client/utils/popupmenus.h"
#include "orlimutils/stringutils.h"
#include "pluginutils/popupmenuhost.h"
#include "varnel/contact.h"

namespace client {
namespace {

struct ClientItem {
    std::wstring text;
    std::function<void()> action;
};

const char* kindName(ClientMenuKind kind) {
    switch (kind) {
    case ClientMenuKind::Call: return "call";
    case ClientMenuKind::Chat: return "chat";
    case ClientMenuKind::Contact: return "contact";
    case ClientMenuKind::None: break;
    }
    return "none";
}

// Unknown yields an empty word, which callItems leaves out of the label: a work number reads "Call
// Work 123", one of unknown type just "Call 123".
std::wstring typeWord(VarnelUnified::PhoneNumberType type) {
    switch (type) {
    case VarnelUnified::PhoneNumberType::Work: return L"Work";
    case VarnelUnified::PhoneNumberType::Mobile: return L"Mobile";
    case VarnelUnified::PhoneNumberType::Home: return L"Home";
    case VarnelUnified::PhoneNumberType::Fax: return L"Fax";
    case VarnelUnified::PhoneNumberType::Pager: return L"Pager";
    case VarnelUnified::PhoneNumberType::Other: return L"Other";
    case VarnelUnified::PhoneNumberType::Unknown: break;
    }
    return L"";
}

std::string lineOf(const OrlimSelectedItem& entry) {
    // A lineId of -1 means the entry names no line, and it is recorded as an empty string instead
    // of "-1".
    return entry.lineId == -1 ? std::string() : std::to_string(entry.lineId);
}

// The entry's number when it was named by number ("PhoneNumber"), else empty.
std::string numberOf(const OrlimSelectedItem& entry) {
    auto it = entry.properties.find(L"PhoneNumber");
    return it == entry.properties.end() ? std::string() : orlim::toNarrowString(it->second);
}

// A contact's display name wins even when it is empty; text1 is used only for an entry without a
// contact.
std::string nameOf(const OrlimSelectedItem& entry) {
    if (entry.contact) return entry.contact->getDisplayName();
    return orlim::toNarrowString(entry.text1);
}

std::string uriOf(const OrlimSelectedItem& entry) { return entry.contact ? entry.contact->getUri() : std::string(); }

// Callers fill either number or uri and pass an empty string for the other, so the transcript line
// shows which kind of call was chosen.
void placeCall(const std::string& number, const std::string& uri, const std::string& line) {
    record("client.call", {{"number", number}, {"uri", uri}, {"line", line}});
}

// Every number of every entry once, the contact's own numbers first; then a client-to-client call
// for each entry whose contact has an address.
std::vector<ClientItem> callItems(const OrlimSelectionContextStruct& context) {
    std::vector<ClientItem> items;
    std::vector<std::string> listed;
    auto addNumber = [&](const std::wstring& label, const std::string& number, const std::string& line) {
        // Numbers are compared as exact strings, so two spellings of one number are both listed.
        // For a true duplicate the first occurrence wins and keeps its label and its line.
        if (number.empty() || std::find(listed.begin(), listed.end(), number) != listed.end()) return;
        listed.push_back(number);
        const std::wstring text = L"Call " + (label.empty() ? std::wstring() : label + L" ") + orlim::toWideString(number);
        // The action runs after this function has returned, so it captures number and line by
        // value; a reference capture would dangle.
        items.push_back({text, [number, line] { placeCall(number, "", line); }});
    };
    for (const auto& entry : context.selectedItems) {
        if (entry.contact)
            if (auto phones = entry.contact->getPhoneNumbers())
                for (const auto& phone : *phones)
                    if (phone) addNumber(typeWord(phone->getType()), phone->getNumber(), lineOf(entry));
        // Added after the contact's own numbers, so that a number found in both places keeps the
        // label with its type word.
        addNumber(L"", numberOf(entry), lineOf(entry));
    }
    // A second pass keeps these calls below the numbers of all entries. Addresses are not checked
    // for duplicates: two entries with the same URI give two items.
    for (const auto& entry : context.selectedItems) {
        const std::string uri = uriOf(entry);
        if (uri.empty()) continue;
        items.push_back({L"Orlim Call " + orlim::toWideString(uri), [uri, line = lineOf(entry)] { placeCall("", uri, line); }});
    }
    return items;
}

// Entries without a contact URI are skipped, so a selection of bare numbers gives an empty menu.
// When the name is empty the label shows the URI instead, but the recorded name stays empty.
std::vector<ClientItem> chatItems(const OrlimSelectionContextStruct& context) {
    std::vector<ClientItem> items;
    for (const auto& entry : context.selectedItems) {
        const std::string uri = uriOf(entry);
        if (uri.empty()) continue;
        const std::string name = nameOf(entry);
        items.push_back({L"Chat with " + orlim::toWideString(name.empty() ? uri : name),
                         [uri, name] { record("client.chat", {{"uri", uri}, {"name", name}}); }});
    }
    return items;
}

// Uses only the first selected entry, however many there are. Both items are offered even if its
// name and number turn out empty; an empty selection offers none.
std::vector<ClientItem> contactItems(const OrlimSelectionContextStruct& context) {
    if (context.selectedItems.empty()) return {};
    const OrlimSelectedItem& entry = context.selectedItems.front();
    const std::string name = nameOf(entry);
    std::string number = numberOf(entry);
    // The number the entry was named by comes first; the contact's preferred number only fills the
    // gap.
    if (number.empty() && entry.contact) number = entry.contact->getPreferredPhoneNumber();
    // Builds one action per item. Capturing how as a bare pointer works because both callers pass
    // string literals, which live as long as the program.
    auto keep = [name, number](const char* how) {
        return [name, number, how] { record("client.contact", {{"how", how}, {"name", name}, {"number", number}}); };
    };
    return {{L"Create new contact", keep("new")}, {L"Add to existing contact", keep("existing")}};
}

}  // namespace

// Matches the exact, case-sensitive name. Any other button gives None, for which showClientMenu
// builds no items.
ClientMenuKind menuKindOfButton(const std::wstring& buttonName) {
    if (buttonName == L"CallButton" || buttonName == L"CallArrowButton") return ClientMenuKind::Call;
    if (buttonName == L"ChatButton") return ClientMenuKind::Chat;
    if (buttonName == L"AddContactButton") return ClientMenuKind::Contact;
    return ClientMenuKind::None;
}

// Builds the items, takes the next queued choice, records the menu and then runs the chosen
// action. Returns the item's number, or 0 when nothing was chosen. A null context gives an empty
// menu, which is still recorded and still uses up a queued choice.
LONG showClientMenu(ClientMenuKind kind, LONG menuKind, const std::string& origin, HWND owner, const RECT& rect,
                    const SelectionContext& context) {
    std::vector<ClientItem> items;
    if (context) {
        switch (kind) {
        case ClientMenuKind::Call: items = callItems(*context); break;
        case ClientMenuKind::Chat: items = chatItems(*context); break;
        case ClientMenuKind::Contact: items = contactItems(*context); break;
        case ClientMenuKind::None: break;
        }
    }
    // Items are numbered from 1 in the order shown.
    std::vector<std::pair<LONG, std::wstring>> numbered;
    std::string shown;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LONG id = static_cast<LONG>(i + 1);
        numbered.emplace_back(id, items[i].text);
        if (!shown.empty()) shown += ',';
        shown += std::to_string(id) + ":" + orlim::toNarrowString(items[i].text);
    }
    const LONG chosen = takePopupMenuChoice(numbered);
    // Written before the action runs, so the menu's line comes ahead of the line the action itself
    // records.
    record("menu.client", {{"name", kindName(kind)},
                           {"menuKind", std::to_string(menuKind)},
                           {"origin", origin},
                           {"owner", lum::describe(owner)},
                           {"rect", std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                                        std::to_string(rect.right) + "," + std::to_string(rect.bottom)},
                           {"items", shown},
                           {"selection", context ? describeItems(*context) : "(null)"},
                           {"chosen", std::to_string(chosen)}});
    // Numbers start at 1, so choice 3 runs items[2]. The choice can only be 0 or an id from
    // numbered, which keeps the index in range.
    if (chosen > 0) items[static_cast<std::size_t>(chosen - 1)].action();
    return chosen;
}

}  // namespace client

// Only the Chat and Contact values are told apart, and any other number is treated as Call. The
// raw menuKind is passed on too, so the transcript shows the value the caller really gave.
LONG PopupMenuHost::ShowClientMenu(LONG menuKind, HWND owner, const RECT& rect, SelectionContext context) {
    // A button the client gave no kind is its call button.
    client::ClientMenuKind kind = client::ClientMenuKind::Call;
    if (menuKind == static_cast<LONG>(client::ClientMenuKind::Chat)) kind = client::ClientMenuKind::Chat;
    if (menuKind == static_cast<LONG>(client::ClientMenuKind::Contact)) kind = client::ClientMenuKind::Contact;
    return client::showClientMenu(kind, menuKind, "plugin", owner, rect, context);
}
