/*
 * Builds the text report by reading the live toolkit windows afresh on each call. showText first
 * notes the selected rows, then appends the sections to one string in a fixed order: hub tab,
 * panel, detail view, open drop-down, history store. The section writers share the lookup helpers,
 * which turn an absent window into an empty optional, so an absent part reads as "missing", "none"
 * or "?" and the report goes on. What lasts between calls is the set of viewed rows, filled by
 * noteViewedRows and read by showRow.
 */
#include "client/sim/show.h"

#include <algorithm>
#include <optional>
#include <set>

#include "client/lum/toolkit.h"
#include "client/sim/runner.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/stringutils.h"
#include "resources/ids.h"

namespace chsim {
namespace {

using client::lum::WindowInfo;

std::string narrow(const std::wstring& text) { return orlim::toNarrowString(text); }

// Multi-line texts (a date over a time) read as one line.
std::string oneLine(const std::wstring& text) {
    std::string out;
    // Carriage returns vanish and line feeds become spaces, so "Mon\r\n10:15" reads "Mon 10:15".
    for (char c : narrow(text)) {
        if (c == '\r') continue;
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

std::string inQuotes(const std::wstring& text) { return "\"" + oneLine(text) + "\""; }

// Takes control ids (the kId constants). A null root and an id that is not found both give
// nullopt, so callers may pass a parent that does not exist yet.
std::optional<WindowInfo> byControl(HWND root, int id) {
    if (!root) return std::nullopt;
    HWND w = client::lum::findByControlId(root, static_cast<UINT>(id));
    return w ? client::lum::inspect(w) : std::nullopt;
}

// The same lookup for object ids (the kObj constants). The two kinds of id are looked up by
// different toolkit calls, so a constant must go to the matching helper.
std::optional<WindowInfo> byObject(HWND root, int id) {
    if (!root) return std::nullopt;
    HWND w = client::lum::findByObjectId(root, static_cast<UINT>(id));
    return w ? client::lum::inspect(w) : std::nullopt;
}

// The viewed rows, by window: a replaced row is a new window and starts unviewed.
std::set<HWND>& viewedRows() {
    // Made on the first call and shared by every caller until the process ends. It holds bare
    // handles and no lock, so it relies on use from the UI thread and on noteViewedRows dropping
    // the dead ones.
    static std::set<HWND> rows;
    return rows;
}

std::string lineOfPicture(UINT picture) {
    static const int kLinePictures[] = {res::kPicLine1Normal, res::kPicLine2Normal, res::kPicLine3Normal,
                                        res::kPicLine4Normal, res::kPicLine5Normal, res::kPicLine6Normal,
                                        res::kPicLine7Normal, res::kPicLine8Normal};
    // Must keep the order and length of the table above, because the loop tests both at the same
    // index and takes the line number from it.
    static const int kHighlight[] = {res::kPicLine1Highlight, res::kPicLine2Highlight, res::kPicLine3Highlight,
                                     res::kPicLine4Highlight, res::kPicLine5Highlight, res::kPicLine6Highlight,
                                     res::kPicLine7Highlight, res::kPicLine8Highlight};
    for (int i = 0; i < 8; ++i)
        if (picture == static_cast<UINT>(kLinePictures[i]) || picture == static_cast<UINT>(kHighlight[i]))
            return "line " + std::to_string(i + 1);
    if (picture == static_cast<UINT>(res::kPicLineUnknown)) return "line ?";
    return picture ? "line picture " + std::to_string(picture) : "line";
}

// The avatar as it is drawn: not loaded (never on screen), placeholder or photo, and its decorations.
std::string avatarState(HWND avatarWindow) {
    LumCroppedImage* image = avatarWindow ? LumCroppedImage::fromWindow(avatarWindow) : nullptr;
    if (!image) return "not loaded";
    std::string text = image->hasImage() ? "photo" : "placeholder";
    if (const auto& presence = image->presenceDecoration()) text += ", presence " + std::to_string(presence->id);
    if (image->outOfOfficeDecoration()) text += ", out of office";
    return text;
}

// Appends one line for the row, or nothing when the window can no longer be inspected. The parts
// are searched for under the row itself, since the same control ids occur in each row.
void showRow(std::string& out, std::size_t number, HWND row) {
    auto info = client::lum::inspect(row);
    if (!info) return;
    auto name = byControl(row, res::kIdRowName);
    auto second = byControl(row, res::kIdRowSecondLine);
    auto time = byControl(row, res::kIdRowTime);
    auto timeBox = byControl(row, res::kIdRowTimeBox);
    auto line = byControl(row, res::kIdRowLineIndicator);
    auto kind = byControl(row, res::kIdRowKindIndicator);
    auto call = byControl(row, res::kIdRowCallButton);
    auto avatar = byControl(row, res::kIdRowAvatarBox);

    // Single digits get one more space so that the columns meet: row 9 starts "  9  shown" and row
    // 10 starts "  10 shown".
    std::string text = "  " + std::to_string(number) + (number < 10 ? "  " : " ");
    text += info->ownVisible ? "shown  " : "hidden ";
    // An empty name line (a contact without a name) is shown as "" so the columns still read.
    text += !name ? "?" : name->text.empty() ? "\"\"" : oneLine(name->text);
    // A "?" means the window is missing, which differs from a window that is there with an empty
    // text.
    text += " | " + (second ? oneLine(second->text) : std::string("?"));
    // The box around the time decides whether it is printed; the time's own visibility is not
    // consulted.
    if (timeBox && timeBox->ownVisible && time) text += " | " + oneLine(time->text);
    if (call && call->ownVisible) text += " | [call]";
    if (line && line->ownVisible) text += " | " + lineOfPicture(line->bkPic);
    text += " | avatar: " + avatarState(client::lum::findByControlId(row, res::kIdRowAvatar));

    std::vector<std::string> marks;
    // The direction comes from the indicator's picture alone, whether or not the indicator is
    // shown.
    if (kind && kind->bkPic == static_cast<UINT>(res::kPicCallOutgoing)) marks.push_back("outgoing");
    // A missed call is recognised by the colour of the name, theme colour 26. If the rows start to
    // use another theme index for it, this test has to follow.
    if (name && name->textColor == SkinColorUtils::GetThemeSkinColor(26)) marks.push_back("missed");
    // Tells that the avatar's box is hidden, which is separate from the loaded state printed after
    // "avatar:".
    if (avatar && !avatar->ownVisible) marks.push_back("no photo");
    if (auto alert = byControl(row, res::kIdRowAlertBox); alert && alert->ownVisible) marks.push_back("alert");
    if (info->selected) marks.push_back("selected");
    // showText refreshes the set before the rows are printed, so a row that is selected now reads
    // "selected, viewed".
    if (viewedRows().count(row)) marks.push_back("viewed");
    // The focus may be on the row or on a window inside it, such as its call button; both count as
    // the row's focus.
    if (info->focused || (client::lum::focusedWindow() && client::lum::isAncestorOrSelf(row, client::lum::focusedWindow())))
        marks.push_back("focus");
    if (!marks.empty()) {
        text += "  (";
        for (std::size_t i = 0; i < marks.size(); ++i) text += (i ? ", " : "") + marks[i];
        text += ")";
    }
    out += text + "\n";
}

// "disabled" is added only for a shown window; a hidden one reads "hidden" whatever its enabled
// state.
std::string visibility(const std::optional<WindowInfo>& info) {
    if (!info) return "missing";
    if (!info->ownVisible) return "hidden";
    return info->enabled ? "shown" : "shown, disabled";
}

void showHubTab(Runner& runner, std::string& out) {
    auto tabs = runner.client().host().tabHost.tabs();
    if (tabs.empty()) {
        out += "hub tab: none\n";
        return;
    }
    for (const auto& tab : tabs) {
        // The task bar count is one value of the tab host, not of a tab, so it repeats on each
        // tab's line.
        out += "hub tab: \"" + tab.title + "\" on hub " + std::to_string(tab.hubId) + ", badge " +
               std::to_string(tab.badgeCount) + " \"" + tab.badgeText + "\", task bar " +
               std::to_string(runner.client().host().tabHost.taskbarCount()) + "\n";
    }
}

void showPanel(HWND tab, std::string& out, Runner& runner) {
    auto kind = byControl(tab, res::kIdKindFilterButton);
    auto line = byControl(tab, res::kIdLineFilterButton);
    out += "filters: kind " + (kind ? inQuotes(kind->text) : std::string("missing"));
    if (kind && !kind->ownVisible) out += " (hidden)";
    out += ", line " + (line ? inQuotes(line->text) : std::string("missing"));
    if (line && !line->ownVisible) out += " (hidden)";
    out += "\n";

    // The total includes hidden rows, so it can exceed what the screen shows; each row's line
    // tells which are hidden. Numbers start at 1 and follow the list order.
    auto rows = listRows(runner);
    auto list = byControl(tab, res::kIdListContainer);
    out += "list: " + std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows");
    if (list && !list->ownVisible) out += " (list hidden)";
    out += "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) showRow(out, i + 1, rows[i]);

    auto empty = byControl(tab, res::kIdEmptyView);
    auto title = byControl(tab, res::kIdEmptyTitle);
    auto subtitle = byControl(tab, res::kIdEmptySubtitle);
    out += "empty state: " + visibility(empty);
    if (empty && empty->ownVisible)
        out += " " + (title ? inQuotes(title->text) : std::string("?")) + " / " +
               (subtitle ? inQuotes(subtitle->text) : std::string("?"));
    out += "\n";

    auto padButton = byControl(tab, res::kIdDialpadButton);
    auto pad = byControl(tab, res::kIdDialpadContainer);
    out += "dial pad: " + std::string(pad && pad->ownVisible ? "open" : "closed");
    // The field and its two buttons are reported only while the pad is open; the button that
    // belongs to the panel is reported either way.
    if (pad && pad->ownVisible) {
        auto field = byControl(tab, res::kIdNumberField);
        auto call = byControl(tab, res::kIdDialpadCallButton);
        auto close = byControl(tab, res::kIdDialpadClose);
        out += ", field " + (field ? inQuotes(field->text) : std::string("missing"));
        if (field) {
            // The two ends can come in either order, so they are sorted first: start 5 and end 2
            // print "selection 2-5", while equal ends of 5 print "caret 5".
            const int from = std::min(field->selStart, field->selEnd), to = std::max(field->selStart, field->selEnd);
            out += from == to ? " caret " + std::to_string(from)
                              : " selection " + std::to_string(from) + "-" + std::to_string(to);
            if (field->exStyle & WS_EX_LAYOUTRTL) out += " right-to-left";
            if (field->focused) out += " (focus)";
        }
        out += ", call button " + visibility(call) + ", close button " + visibility(close);
    }
    out += ", button " + visibility(padButton) + "\n";
}

// The parent may be null: the lookups then find nothing and the section reads "none".
void showDetail(HWND detail, std::string& out) {
    auto view = byObject(detail, res::kObjDetailView);
    if (!view) {
        out += "detail view: none\n";
        return;
    }
    auto blank = byObject(detail, res::kObjDetailBlankPane);
    auto content = byObject(detail, res::kObjDetailContent);
    // The blank pane counts only while the content is not shown; when both are visible, the
    // content is what gets described.
    if (blank && blank->ownVisible && !(content && content->ownVisible)) {
        auto text = byObject(detail, res::kObjDetailBlankText);
        out += "detail view: blank" + (text && !text->text.empty() ? " " + inQuotes(text->text) : std::string()) + "\n";
        return;
    }
    out += "detail view:";
    // Printed in this order. Hidden or empty texts are left out together with their label, so the
    // line can end right after "detail view:".
    const std::pair<const char*, int> kTexts[] = {{"name", res::kObjDetailName},         {"presence", res::kObjDetailPresence},
                                                  {"date", res::kObjDetailDate},         {"time", res::kObjDetailTime},
                                                  {"kind", res::kObjDetailCallKind},     {"duration", res::kObjDetailDuration}};
    for (const auto& [label, id] : kTexts) {
        auto info = byObject(detail, id);
        if (info && info->ownVisible && !info->text.empty()) out += std::string(" ") + label + " " + inQuotes(info->text);
    }
    out += "\n";
    std::string avatar = "  avatar: " + avatarState(client::lum::findByControlId(detail, res::kIdDetailAvatar));
    // Tests only the picture, so the icon is reported even when the presence text above was left
    // out as empty or hidden.
    if (auto presence = byObject(detail, res::kObjDetailPresence); presence && presence->forePic)
        avatar += ", presence icon " + std::to_string(presence->forePic);
    out += avatar + "\n";
    const std::pair<const char*, int> kButtons[] = {{"add contact", res::kObjDetailAddContact},
                                                    {"chat", res::kObjDetailChat},
                                                    {"call", res::kObjDetailCall},
                                                    {"split call", res::kObjDetailSplitCall},
                                                    {"vistrel", res::kObjDetailVistrel}};
    // Each action button shown, whether it can be used, and its tooltip.
    std::string buttons;
    for (const auto& [label, id] : kButtons) {
        auto info = byObject(detail, id);
        if (!info || !info->visible) continue;
        buttons += (buttons.empty() ? "" : ", ") + std::string(label) + (info->enabled ? "" : " (disabled)");
        if (!info->tooltip.empty()) buttons += " " + inQuotes(info->tooltip);
    }
    out += "  buttons: " + (buttons.empty() ? std::string("none") : buttons) + "\n";
}

// Appends nothing when no drop-down is open. Otherwise it walks the popup's windows depth first
// and prints the visible menu items, with "*" after the focused one.
void showPopup(std::string& out) {
    HWND popup = client::lum::openedPopup();
    if (!popup) return;
    // The kind is told by an item that only that menu is expected to hold; with neither found, the
    // general word stays.
    std::string which = "drop-down";
    if (client::lum::findByObjectId(popup, res::kObjKindItemAll)) which = "kind drop-down";
    if (client::lum::findByObjectId(popup, res::kObjLineItemAll)) which = "line drop-down";
    out += which + ":";
    std::string items;
    std::vector<HWND> stack{popup};
    while (!stack.empty()) {
        HWND w = stack.back();
        stack.pop_back();
        auto info = client::lum::inspect(w);
        if (!info) continue;
        // Pushed in reverse so that the first child is popped first: A, B, C go on as C, B, A and
        // come off as A, B, C. This precedes the menu item test because items can sit inside
        // windows that are not items themselves.
        for (auto it = info->children.rbegin(); it != info->children.rend(); ++it) stack.push_back(*it);
        if (info->kind != "menuitem" || !info->visible) continue;
        items += " " + inQuotes(info->text);
        if (info->focused) items += "*";
    }
    out += items + "\n";
}

// Only while the store cannot keep up: writes that wait, or a database it cannot open yet.
void showHistoryStore(Runner& runner, std::string& out) {
    auto history = runner.services().history;
    if (!history) return;
    const auto state = history->storeState();
    // Waiting records come first: while there are some, the line about the unopened database is
    // not printed, even if the store is also unavailable.
    if (state.pending > 0) {
        out += "history: " + std::to_string(state.pending) + (state.pending == 1 ? " record" : " records") +
               " not yet saved (" + client::faultText(state.fault) + ")";
        if (!state.journalled) out += ", kept in memory only";
        out += "\n";
    } else if (!state.available) {
        out += std::string("history: the database is not open yet (") + client::faultText(state.fault) +
               "), trying again\n";
    }
}

}  // namespace

std::vector<HWND> listRows(Runner& runner) {
    HWND tab = runner.tabParent();
    if (!tab) return {};
    // The list's own order (the window tree keeps the order the rows were made in).
    HWND list = client::lum::findByControlId(tab, static_cast<UINT>(res::kIdListContainer));
    return list ? client::lum::listItems(list) : std::vector<HWND>{};
}

void noteViewedRows(Runner& runner) {
    auto& viewed = viewedRows();
    // Forget windows that are gone: a handle may come back for a new row.
    for (auto it = viewed.begin(); it != viewed.end();)
        it = lumIsWindow(*it) ? std::next(it) : viewed.erase(it);
    // Sees only what is selected at the moment of the call, so a selection that comes and goes
    // between two calls leaves no mark. Losing the selection later does not remove the row.
    for (HWND row : listRows(runner)) {
        auto info = client::lum::inspect(row);
        if (info && info->selected) viewed.insert(row);
    }
}

std::string showText(Runner& runner) {
    // Has to come before showPanel, or a row selected just now would miss its "viewed" mark in
    // this report.
    noteViewedRows(runner);
    std::string out;
    showHubTab(runner, out);
    HWND tab = runner.tabParent();
    // The parent can exist before its contents do, so the root object inside it decides whether
    // there is a panel to describe.
    HWND root = tab ? client::lum::findByObjectId(tab, static_cast<UINT>(res::kObjTabRoot)) : nullptr;
    if (!root) {
        out += "tab contents: none\n";
    } else {
        showPanel(tab, out, runner);
    }
    // With tab contents but no detail parent this prints "detail view: none"; with neither, the
    // section is left out.
    if (root || runner.detailParent()) showDetail(runner.detailParent(), out);
    showPopup(out);
    showHistoryStore(runner, out);
    return out;
}

}  // namespace chsim
