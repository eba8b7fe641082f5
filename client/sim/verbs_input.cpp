// What the user does with the tab: pointer, keyboard, scrolling, window size and DPI, filters and
// drop-down items; and the answers the client gives for the user (message boxes).
#include <algorithm>

#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/sim/runner.h"
#include "client/sim/show.h"
#include "client/sim/suggest.h"
#include "client/sim/target.h"
#include "client/utils/popupmenus.h"
#include "client/win/winstate.h"
#include "orlimutils/stringutils.h"
#include "resources/ids.h"

namespace chsim {
namespace {

namespace lum = client::lum;

// One word a script may use for a fixed window. Exactly one of the two ids is nonzero in each
// entry, and findAnywhere() picks the kind of search from that; `what` is the wording for the
// error when the window isn't there.
struct Named {
    const char* name;
    int controlId;  // 0: use the object
    int objectId;
    const char* what;
};

// Both checkTargetWords() and resolveTarget() compare the lowercased first word with these names,
// so an entry must be written in lower case. They test row, item, object, control and text first,
// so an entry with one of those names would never be reached. The help text in addInputVerbs()
// repeats the names by hand and has to follow a change here.
const Named kNamed[] = {
    {"kind-filter", res::kIdKindFilterButton, 0, "the kind filter button"},
    {"line-filter", res::kIdLineFilterButton, 0, "the line filter button"},
    {"dialpad-button", res::kIdDialpadButton, 0, "the dial-pad button"},
    {"dialpad-close", res::kIdDialpadClose, 0, "the dial pad's close button"},
    {"dialpad-call", res::kIdDialpadCallButton, 0, "the dial pad's call button"},
    {"number-field", res::kIdNumberField, 0, "the dial pad's number field"},
    {"backspace", res::kIdBackspaceKey, 0, "the dial pad's backspace key"},
    {"key-1", res::kIdKey1, 0, "dial-pad key 1"},
    {"key-2", res::kIdKey2, 0, "dial-pad key 2"},
    {"key-3", res::kIdKey3, 0, "dial-pad key 3"},
    {"key-4", res::kIdKey4, 0, "dial-pad key 4"},
    {"key-5", res::kIdKey5, 0, "dial-pad key 5"},
    {"key-6", res::kIdKey6, 0, "dial-pad key 6"},
    {"key-7", res::kIdKey7, 0, "dial-pad key 7"},
    {"key-8", res::kIdKey8, 0, "dial-pad key 8"},
    {"key-9", res::kIdKey9, 0, "dial-pad key 9"},
    {"key-0", res::kIdKeyZero, 0, "dial-pad key 0"},
    {"key-star", res::kIdKeyStar, 0, "dial-pad key *"},
    {"key-pound", res::kIdKeyPound, 0, "dial-pad key #"},
    {"list", res::kIdListContainer, 0, "the list"},
    {"scrollbox", res::kIdScrollBox, 0, "the list's scroll box"},
    {"empty-state", res::kIdEmptyView, 0, "the empty-state view"},
    {"panel", 0, res::kObjPanel, "the panel"},
    {"detail-add-contact", 0, res::kObjDetailAddContact, "the detail view's add-contact button"},
    {"detail-chat", 0, res::kObjDetailChat, "the detail view's chat button"},
    {"detail-call", 0, res::kObjDetailCall, "the detail view's call button"},
    {"detail-split-call", 0, res::kObjDetailSplitCall, "the detail view's split call button"},
    {"detail-vistrel", 0, res::kObjDetailVistrel, "the detail view's Vistrel button"},
};

// A part of a list row, found by its control id below that row's window and not in the whole tab,
// since the same id occurs in one row after another.
struct RowPart {
    const char* name;
    int controlId;
};
// The part names are also spelled out in targetHelp(), in two error messages and in the verbs'
// help, so a new part has to be added there too. Lower case, as the user's word is lowercased
// before the comparison.
const RowPart kRowParts[] = {
    {"call", res::kIdRowCallButton}, {"avatar", res::kIdRowAvatar}, {"name", res::kIdRowName},
    {"time", res::kIdRowTime},       {"line", res::kIdRowLineIndicator},
};

// The order sets precedence: when the same id or text occurs in several places, the open drop-down
// wins over the tab, and the tab over the detail view. Parents that don't exist yet are left out,
// so the result may be empty.
std::vector<HWND> searchRoots(Runner& runner) {
    std::vector<HWND> roots;
    if (HWND popup = lum::openedPopup()) roots.push_back(popup);
    if (runner.tabParent()) roots.push_back(runner.tabParent());
    if (runner.detailParent()) roots.push_back(runner.detailParent());
    return roots;
}

// A nonzero controlId decides the search and objectId is then ignored; callers pass 0 for the one
// they don't use. The first root with a match ends the search, in the order of searchRoots().
HWND findAnywhere(Runner& runner, int controlId, int objectId) {
    for (HWND root : searchRoots(runner)) {
        HWND w = controlId ? lum::findByControlId(root, static_cast<UINT>(controlId))
                           : lum::findByObjectId(root, static_cast<UINT>(objectId));
        if (w) return w;
    }
    return nullptr;
}

// Visible windows under `root` whose text is `text`, in tree order.
void findText(HWND root, const std::wstring& text, std::vector<HWND>& out) {
    // A window that can't be inspected ends this branch without an error; the search goes on with
    // its siblings.
    auto info = lum::inspect(root);
    if (!info) return;
    // The window itself is added before its children, so a container showing the same text comes
    // ahead of the label inside it. A hidden window isn't added, but its children are still
    // searched.
    if (info->visible && info->text == text) out.push_back(root);
    for (HWND child : info->children) findText(child, text, out);
}

// The visible menu items of the open drop-down in tree order, or none when no drop-down is open.
// That order is a contract: `item N` in resolveTarget() and the line position in doFilter() both
// index into this list.
std::vector<HWND> popupItems() {
    std::vector<HWND> items;
    HWND popup = lum::openedPopup();
    if (!popup) return items;
    std::vector<HWND> stack{popup};
    while (!stack.empty()) {
        HWND w = stack.back();
        stack.pop_back();
        auto info = lum::inspect(w);
        if (!info) continue;
        // The stack hands back the last window pushed, so children go on in reverse: for A, B, C
        // the pushes are C, B, A and A is taken next. Pushed in forward order, the items would
        // come out backwards and item 1 would be the last one.
        for (auto it = info->children.rbegin(); it != info->children.rend(); ++it) stack.push_back(*it);
        // Hidden items are skipped and so take up no number.
        if (info->kind == "menuitem" && info->visible) items.push_back(w);
    }
    return items;
}

std::string targetHelp() {
    return "row N [call|avatar|name|time|line], item TEXT|N (in the open drop-down), object N, control N, "
           "text TEXT, or a named control (kind-filter, line-filter, dialpad-button, list, detail-call, ...)";
}

// "3 rows: 1 Ada Park, 2 Ben, 3 (hidden) Cy": what the list holds, for an error that names no row of it.
std::string describeRows(const std::vector<HWND>& rows) {
    std::string out = std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The name is read from the row's own name window; if that gives nothing, the row is still
        // listed, with "?" for its name, so the numbers stay in step with what `row N` accepts.
        auto name = lum::inspect(lum::findByControlId(rows[i], static_cast<UINT>(res::kIdRowName)));
        auto row = lum::inspect(rows[i]);
        out += (i == 0 ? ": " : ", ") + std::to_string(i + 1) + (row && !row->visible ? " (hidden)" : "") + " " +
               (name ? orlim::toNarrowString(name->text) : std::string("?"));
    }
    return out;
}

}  // namespace

// Checks only the form of a target, from the words alone, and returns an empty string when it is
// acceptable. Whether the row, item or window exists can't be told here; resolveTarget() finds
// that out when the step runs.
std::string checkTargetWords(const std::vector<std::string>& words) {
    if (words.empty()) return "missing target: " + targetHelp();
    const std::string first = lower(words[0]);
    // `allowed` counts the target word itself. For "row 2 call now", extra(3) finds four words and
    // names words[3], "now"; with three words or fewer it returns the empty string, which means
    // accepted.
    auto extra = [&](std::size_t allowed) -> std::string {
        if (words.size() <= allowed) return {};
        return "unexpected word '" + words[allowed] + "' after the target";
    };
    if (first == "row") {
        if (words.size() < 2) return "'row' needs the row's number: row 2";
        // Row numbers start at 1, so 0 and negative numbers are refused here; the upper limit
        // depends on the list and is tested in resolveTarget().
        auto n = parseInteger(words[1]);
        if (!n || *n < 1) return "row: expected a row number from 1, got '" + words[1] + "'";
        if (words.size() >= 3) {
            std::vector<std::string> parts;
            for (const auto& part : kRowParts) parts.push_back(part.name);
            if (std::find(parts.begin(), parts.end(), lower(words[2])) == parts.end())
                return "unknown part '" + words[2] + "' of a row" + didYouMean(words[2], parts) +
                       " (call, avatar, name, time, line)";
        }
        return extra(3);
    }
    if (first == "object" || first == "control") {
        if (words.size() < 2) return "'" + words[0] + "' needs a number: " + first + " 1200";
        auto n = parseInteger(words[1]);
        // Ids are unsigned 32-bit values. resolveTarget() passes them through an int on the way to
        // UINT, which keeps the bits: 4294967295 becomes -1 and then 4294967295 again. A larger
        // number would lose its upper bits and name a different window.
        if (!n || *n < 0 || *n > 0xFFFFFFFFLL) return first + ": expected an id number, got '" + words[1] + "'";
        return extra(2);
    }
    // The text has to arrive as a single word: with the three words item, All, Lines, the check
    // refuses "Lines".
    if (first == "item" || first == "text") {
        if (words.size() < 2) return "'" + words[0] + "' needs the text: " + first + " Missed";
        return extra(2);
    }
    // The list grows while the loop looks for a match, so it is complete exactly when nothing
    // matched, which is when didYouMean() needs it.
    std::vector<std::string> names = {"row", "item", "object", "control", "text"};
    for (const auto& named : kNamed) {
        if (first == named.name) return extra(1);
        names.push_back(named.name);
    }
    return "unknown target '" + words[0] + "'" + didYouMean(words[0], names) + ": " + targetHelp();
}

// The window the words name, or null with `error` set.
HWND resolveTarget(Runner& runner, const std::vector<std::string>& words, std::string& error) {
    // Repeats part of checkTargetWords() because a caller may come here without that check, as the
    // `choose` verb does with words it builds itself. On this path and the others that return
    // null, `error` gets the reason; on success it is left alone.
    if (words.empty()) {
        error = "missing target: " + targetHelp();
        return nullptr;
    }
    const std::string first = lower(words[0]);
    // `n` includes the target word itself, so the message subtracts one: need(2) on a lone "row"
    // reports 1 more word. Callers must return at once on false, since they read words[1] next.
    auto need = [&](std::size_t n) {
        if (words.size() >= n) return true;
        error = "'" + words[0] + "' needs " + std::to_string(n - 1) + " more word(s)";
        return false;
    };
    if (first == "row") {
        if (!need(2)) return nullptr;
        auto n = parseInteger(words[1]);
        auto rows = listRows(runner);
        // Must come before the indexing below, which subtracts 1: with two rows, "row 2" reads
        // rows[1], and "row 3" gets an error that lists the rows there are.
        if (!n || *n < 1 || static_cast<std::size_t>(*n) > rows.size()) {
            error = "unknown row " + words[1] + ": the list has " + describeRows(rows);
            return nullptr;
        }
        HWND row = rows[static_cast<std::size_t>(*n - 1)];
        auto info = lum::inspect(row);
        // A hidden row keeps its number but can't be a target, so hiding one doesn't shift the
        // numbers of those after it. The test covers the parts as well, because it precedes the
        // search for one.
        if (info && !info->visible) {
            error = "row " + words[1] + " is hidden";
            return nullptr;
        }
        if (words.size() < 3) return row;
        for (const auto& part : kRowParts)
            if (lower(words[2]) == part.name) {
                // The search starts at the row, so the part belongs to this row even though its
                // neighbours use the same control id. A part the row lacks gives null together
                // with the error.
                HWND w = lum::findByControlId(row, static_cast<UINT>(part.controlId));
                if (!w) error = "row " + words[1] + " has no " + words[2];
                return w;
            }
        error = "unknown part '" + words[2] + "' of a row (call, avatar, name, time, line)";
        return nullptr;
    }
    if (first == "item") {
        if (!need(2)) return nullptr;
        auto items = popupItems();
        if (items.empty()) {
            error = "no drop-down is open (`click kind-filter` or `click line-filter` opens one)";
            return nullptr;
        }
        // A number is taken as a position first, and as text only when it is out of range. With
        // four items, "2" is the second item whatever it says, while "7" falls through and matches
        // an item whose text is "7".
        if (auto n = parseInteger(words[1]); n && *n >= 1 && static_cast<std::size_t>(*n) <= items.size())
            return items[static_cast<std::size_t>(*n - 1)];
        std::wstring wanted = orlim::toWideString(words[1]);
        // The text must match in full and in case: "missed" doesn't find "Missed".
        for (HWND item : items)
            if (auto info = lum::inspect(item); info && info->text == wanted) return item;
        error = "the open drop-down has no item '" + words[1] + "'";
        return nullptr;
    }
    if (first == "object" || first == "control") {
        if (!need(2)) return nullptr;
        auto n = parseInteger(words[1]);
        // Just one of the two ids is passed on, the other being 0. A word that isn't a number
        // gives no window and ends in the same error as an id nobody has.
        HWND w = n ? findAnywhere(runner, first == "control" ? static_cast<int>(*n) : 0,
                                  first == "object" ? static_cast<int>(*n) : 0)
                   : nullptr;
        if (!w) error = "no window with " + first + " " + words[1];
        return w;
    }
    if (first == "text") {
        if (!need(2)) return nullptr;
        std::vector<HWND> found;
        // Matches are gathered from each root and the first is used, so a text shown in both the
        // open drop-down and the tab means the one in the drop-down.
        for (HWND root : searchRoots(runner)) findText(root, orlim::toWideString(words[1]), found);
        if (found.empty()) error = "no visible window shows the text '" + words[1] + "'";
        return found.empty() ? nullptr : found.front();
    }
    // Finding the name in the table isn't enough: parts of the interface such as the dial pad or
    // the detail view may not have been created, and then the error carries the entry's `what`.
    for (const auto& named : kNamed)
        if (first == named.name) {
            HWND w = findAnywhere(runner, named.controlId, named.objectId);
            if (!w) error = std::string(named.what) + " does not exist (yet)";
            return w;
        }
    error = "unknown target '" + words[0] + "': " + targetHelp();
    return nullptr;
}

namespace {

// Turns the ctrl and shift switches into the toolkit's flags. pointer() calls this for each verb
// it serves, but only `click` declares the switches and passes the result on.
unsigned modifiers(const Args& args) {
    unsigned m = lum::kNone;
    if (args.on("ctrl")) m |= lum::kCtrl;
    if (args.on("shift")) m |= lum::kShift;
    return m;
}

// The common path of click, double-click, right-click and hover; `act` is the toolkit call and
// `what` its name in the transcript. A target that doesn't resolve returns before anything is
// recorded, so the transcript holds only input that was really attempted.
Outcome pointer(Runner& runner, const Step& step, const char* what, HWND (*act)(HWND, unsigned)) {
    std::string error;
    HWND target = resolveTarget(runner, step.args.words(), error);
    if (!target) return Outcome::error(step.verb->name + ": " + error);
    // Cuts the verb and the blank after it from the step's text: for "click row 2" that is 5 + 1
    // characters, leaving "row 2". Recorded before `act` runs, so the input stands ahead of
    // whatever it sets off.
    client::record("client.input", {{"what", what}, {"target", step.text.substr(step.verb->name.size() + 1)}});
    HWND got = act(target, modifiers(step.args));
    runner.settle();
    noteViewedRows(runner);
    // Tested only after settling, so a refused action also leaves the client at rest and the
    // viewed rows noted before the step fails.
    if (!got) return Outcome::error(step.verb->name + ": the target is hidden, disabled or covered");
    return Outcome::ok();
}

// ---- keys ---------------------------------------------------------------------------------------

struct KeyName {
    // A key's name in lower case, as parseKey() lowercases its input, with its Windows virtual-key
    // code.
    const char* name;
    UINT vk;
};
// Several names may share a code, such as enter and return, or apps and menu. Letters, digits and
// F1 to F12 aren't listed; parseKey() computes those.
const KeyName kKeys[] = {
    {"enter", 0x0D},  {"return", 0x0D}, {"space", 0x20},    {"delete", 0x2E}, {"escape", 0x1B}, {"esc", 0x1B},
    {"tab", 0x09},    {"backspace", 0x08}, {"up", 0x26},    {"down", 0x28},   {"left", 0x25},   {"right", 0x27},
    {"home", 0x24},   {"end", 0x23},    {"pageup", 0x21},   {"pagedown", 0x22}, {"apps", 0x5D}, {"menu", 0x5D},
};

// "ctrl+shift+a", "Down", "F10": the key and its modifiers, or nothing.
std::optional<std::pair<UINT, unsigned>> parseKey(const std::string& text) {
    // The text is lowercased as a whole, so a capital doesn't imply Shift: "A" and "a" both give
    // the plain A key, and Shift has to be written as "shift+a".
    unsigned mods = lum::kNone;
    std::string rest = lower(text);
    // Strips one prefix per turn, so the modifiers may come in either order and a repeated one
    // changes nothing. "ctrl+shift+a" leaves "a" with both flags set.
    for (;;) {
        if (rest.rfind("ctrl+", 0) == 0) {
            mods |= lum::kCtrl;
            rest = rest.substr(5);
        } else if (rest.rfind("shift+", 0) == 0) {
            mods |= lum::kShift;
            rest = rest.substr(6);
        } else {
            break;
        }
    }
    for (const auto& k : kKeys)
        if (rest == k.name) return std::make_pair(k.vk, mods);
    // Virtual-key codes of letters and digits equal their upper-case ASCII codes: "a" gives 0x41,
    // and "7" stays 0x37 because toupper leaves digits alone.
    if (rest.size() == 1 && ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= '0' && rest[0] <= '9')))
        return std::make_pair(static_cast<UINT>(std::toupper(static_cast<unsigned char>(rest[0]))), mods);
    // A lone "f" has already been taken as the letter. The function keys are consecutive from F1
    // at 0x70, so "f10" gives 0x70 + 10 - 1 = 0x79; "f0" and "f13" fall out of the range and give
    // nothing.
    if (rest.size() >= 2 && rest[0] == 'f') {
        auto n = parseInteger(rest.substr(1));
        if (n && *n >= 1 && *n <= 12) return std::make_pair(static_cast<UINT>(0x70 + *n - 1), mods);
    }
    return std::nullopt;
}

// Uses the parsed key without testing it, so it depends on the check registered with the `key`
// verb, which refuses a KEY that parseKey() can't read. Loosening that check means adding a test
// here.
Outcome doKey(Runner& runner, const Step& step) {
    auto key = parseKey(step.args.text("KEY"));
    client::record("client.input", {{"what", "key"}, {"key", step.args.text("KEY")}});
    lum::pressKey(key->first, key->second);
    runner.settle();
    noteViewedRows(runner);
    return Outcome::ok();
}

// Names no window: the characters go to whichever one has the focus, so an earlier step has to
// have put it there.
Outcome doType(Runner& runner, const Step& step) {
    client::record("client.input", {{"what", "type"}, {"text", step.args.text("TEXT")}});
    lum::typeText(orlim::toWideString(step.args.text("TEXT")));
    runner.settle();
    return Outcome::ok();
}

Outcome doScroll(Runner& runner, const Step& step) {
    HWND box = findAnywhere(runner, res::kIdScrollBox, 0);
    if (!box) return Outcome::error("scroll: the list's scroll box does not exist (yet)");
    client::record("client.input", {{"what", "scroll"}, {"by", step.args.text("NOTCHES")}});
    // `to` takes precedence: when it is given, the box is set to that position directly and
    // NOTCHES moves nothing.
    if (step.args.has("to")) {
        lum::scrollTo(box, static_cast<float>(step.args.number("to")));
    } else {
        // The wheel needs a window to receive it and a point over the scroll box. Lacking a host,
        // or having a wheel turn that isn't taken, gives the same error.
        auto [host, middle] = lum::pointOver(box);
        if (!host) return Outcome::error("scroll: nothing scrolls there");
        if (!lum::wheelAt(host, middle, static_cast<int>(step.args.number("NOTCHES", 1))))
            return Outcome::error("scroll: nothing scrolls there");
    }
    runner.settle();
    return Outcome::ok();
}

Outcome doResize(Runner& runner, const Step& step) {
    // Creates the areas if need be, because `resize` is declared without needing the tab and
    // tabParent() is used below.
    runner.ensureTabAreas();
    auto width = step.args.number("WIDTH");
    auto height = step.args.number("HEIGHT");
    // Tested before recording and resizing, so a refused size leaves no trace in the transcript. 0
    // is refused, 1 and 10000 are accepted.
    if (width <= 0 || height <= 0 || width > 10000 || height > 10000)
        return Outcome::error("resize: WIDTH and HEIGHT must be between 1 and 10000");
    client::record("client.resize", {{"width", std::to_string(width)}, {"height", std::to_string(height)}});
    lum::resize(runner.tabParent(), static_cast<float>(width), static_cast<float>(height));
    runner.settle();
    return Outcome::ok();
}

Outcome doDpi(Runner& runner, const Step& step) {
    auto dpi = step.args.number("DPI");
    // With 96 as 100 %, the limits are 50 % and 1000 %.
    if (dpi < 48 || dpi > 960) return Outcome::error("dpi: expected 48 to 960");
    runner.ensureTabAreas();
    client::record("client.dpi", {{"dpi", std::to_string(dpi)}});
    // Taking the window to the other screen is a press outside an open drop-down.
    if (lum::openedPopup()) lum::dismissPopup();
    // The hub and both parents change together, so that they agree on the DPI; those that don't
    // exist are skipped. The drop-down needs no turn of its own, having been closed above.
    for (HWND root : {runner.hubWindow(), runner.tabParent(), runner.detailParent()})
        if (root) lum::changeDpi(root, static_cast<UINT>(dpi));
    runner.settle();
    return Outcome::ok();
}

// Opens a filter's drop-down with its button, then clicks the item, as the user does.
Outcome doFilter(Runner& runner, const Step& step) {
    // checkFilter() has already vetted the wording, but only here can it be seen whether the
    // button, the drop-down and the line exist.
    bool kind = step.args.choice("WHICH") == "kind";
    std::string choice = step.args.text("CHOICE");
    HWND button = findAnywhere(runner, kind ? res::kIdKindFilterButton : res::kIdLineFilterButton, 0);
    if (!button) return Outcome::error("filter: the " + std::string(kind ? "kind" : "line") + " filter button does not exist (yet)");
    client::record("client.input", {{"what", "filter"}, {"filter", kind ? "kind" : "line"}, {"choice", choice}});
    // If this filter's drop-down is already open, it is used as it stands and the button isn't
    // clicked again. If the other filter's is open, or none, the button is clicked.
    if (lum::openedPopupButton() != button) {
        if (!lum::click(button)) return Outcome::error("filter: the filter button is hidden or disabled");
        runner.settle();
    }
    // A click that was accepted doesn't prove that a drop-down opened, so that is tested
    // separately before its items are read.
    if (!lum::openedPopup()) return Outcome::error("filter: the filter's drop-down did not open");
    // Both branches reduce the choice to the item's control id, and 0 means none found yet.
    UINT key = 0;
    if (kind) {
        static const std::pair<const char*, int> kKinds[] = {{"all", res::kIdKindItemAll},
                                                             {"outgoing", res::kIdKindItemOutgoing},
                                                             {"incoming", res::kIdKindItemIncoming},
                                                             {"missed", res::kIdKindItemMissed}};
        for (const auto& [word, id] : kKinds)
            if (lower(choice) == word) key = static_cast<UINT>(id);
        if (!key) return Outcome::error("filter: kind is all, outgoing, incoming or missed");
    } else {
        auto items = popupItems();
        if (lower(choice) == "all") {
            key = static_cast<UINT>(res::kIdLineItemAll);
        } else {
            // The drop-down lists the lines in the client's order after "All Lines".
            auto lines = runner.services().telephony ? runner.services().telephony->getLines() : nullptr;
            auto id = parseInteger(choice);
            std::size_t position = 0;
            if (lines && id)
                for (std::size_t i = 0; i < lines->size(); ++i)
                    if ((*lines)[i] && static_cast<std::int64_t>((*lines)[i]->getId()) == *id) position = i + 1;
            if (!position) return Outcome::error("filter: the client has no line " + choice);
            // Guards the indexing below when the drop-down shows fewer items than the client has
            // lines: position 2 needs at least three items.
            if (position >= items.size()) return Outcome::error("filter: the line drop-down has no item for line " + choice);
            auto info = lum::inspect(items[position]);
            key = info ? info->controlId : 0;
        }
    }
    if (!lum::choosePopupItem(key)) return Outcome::error("filter: the drop-down has no such item");
    runner.settle();
    return Outcome::ok();
}

Outcome doAnswerMessageBox(Runner& runner, const Step& step) {
    // The values are the standard Windows message box results, IDOK (1) to IDNO (7). checkAnswer()
    // repeats the words and has to be kept in step: a word accepted there but absent here would be
    // queued as 0.
    static const std::pair<const char*, LONG> kResults[] = {{"ok", 1}, {"cancel", 2}, {"abort", 3}, {"retry", 4},
                                                            {"ignore", 5}, {"yes", 6}, {"no", 7}};
    std::string word = lower(step.args.text("RESULT"));
    LONG result = 0;
    for (const auto& [name, value] : kResults)
        if (word == name) result = value;
    // No word has the value 0, so 0 means the text is still to be read as a number; "6" and "yes"
    // therefore queue the same result.
    if (!result) result = static_cast<LONG>(parseInteger(word).value_or(0));
    client::record("client.answer", {{"to", "messagebox"}, {"result", std::to_string(result)}});
    // Only queues the result and shows nothing, so the step has to come before the one that brings
    // up the message box.
    runner.client().host().messageBox.queueResult(result);
    return Outcome::ok();
}

// Returns an empty string for an acceptable answer, like the other checks. Any number passes,
// including ones outside 1 to 7, so a script can give a result that has no word.
std::string checkAnswer(const Args& a) {
    std::string word = lower(a.text("RESULT"));
    for (const char* name : {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"})
        if (word == name) return {};
    if (parseInteger(word)) return {};
    return "RESULT: expected ok, cancel, yes, no, abort, retry, ignore or a number, got '" + a.text("RESULT") + "'";
}

std::string targetCheck(const Args& a) { return checkTargetWords(a.words()); }

// For the kind filter, the words here must match the table in doFilter(). For the line filter,
// only the form is checked, "all" or an unsigned 32-bit id; whether the client has such a line is
// found out when the step runs.
std::string checkFilter(const Args& a) {
    const std::string choice = lower(a.text("CHOICE"));
    if (a.choice("WHICH") == "kind") {
        const std::vector<std::string> kinds = {"all", "outgoing", "incoming", "missed"};
        if (std::find(kinds.begin(), kinds.end(), choice) != kinds.end()) return {};
        return "CHOICE: kind takes all, outgoing, incoming or missed, got '" + a.text("CHOICE") + "'" +
               didYouMean(choice, kinds);
    }
    if (choice == "all") return {};
    auto id = parseInteger(choice);
    if (id && *id >= 0 && *id <= 0xFFFFFFFFLL) return {};
    return "CHOICE: line takes all or a line id, got '" + a.text("CHOICE") + "'" + didYouMean(choice, {"all"});
}

// The names "ctrl" and "shift" are what modifiers() asks for, so they have to be changed in both
// places.
Param ctrl() { return {"ctrl", ArgType::Switch, true, false, false, {}, "hold Control"}; }
Param shift() { return {"shift", ArgType::Switch, true, false, false, {}, "hold Shift"}; }

}  // namespace

// Ties each verb's help and parameters to the function that runs it and, where the wording can be
// judged beforehand, to a check. The second of the two flags is true for exactly those verbs whose
// words form a TARGET, which pointer() reads through words().
void addInputVerbs(std::vector<Verb>& verbs) {
    const std::string group = "user input";
    const std::string targets =
        "TARGET is one of: row N (the row numbered N in show; add call, avatar, name, time or line for a part of "
        "it), item TEXT or item N (an item of the open drop-down), object N or control N (any window by layout "
        "object or control id), text TEXT (the first visible window showing exactly that text), or a named control: "
        "kind-filter, line-filter, dialpad-button, dialpad-close, dialpad-call, number-field, backspace, key-0 to "
        "key-9, key-star, key-pound, list, scrollbox, empty-state, panel, detail-add-contact, detail-chat, "
        "detail-call, detail-split-call, detail-vistrel.";
    verbs.push_back({"click", group, "a left click on a window", targets, "click row 2\nclick row 1 call\nclick kind-filter",
                     {ctrl(), shift()}, false, true,
                     [](Runner& r, const Step& s) { return pointer(r, s, "click", lum::click); }, targetCheck});
    verbs.push_back({"double-click", group, "a double click on a window", targets, "double-click row 1", {}, false, true,
                     [](Runner& r, const Step& s) {
                         // The toolkit call takes no modifiers, so a small lambda gives it the
                         // signature pointer() expects and drops the flags. It must capture
                         // nothing, or it wouldn't convert to a function pointer. The same goes
                         // for right-click and hover.
                         return pointer(r, s, "double-click", [](HWND w, unsigned) { return lum::doubleClick(w); });
                     }, targetCheck});
    verbs.push_back({"right-click", group, "a right click on a window (and its context menu request)", targets,
                     "right-click row 3", {}, false, true, [](Runner& r, const Step& s) {
                         return pointer(r, s, "right-click", [](HWND w, unsigned) { return lum::rightClick(w); });
                     }, targetCheck});
    verbs.push_back({"hover", group, "the pointer moves over a window", targets, "hover row 1", {}, false, true,
                     [](Runner& r, const Step& s) {
                         return pointer(r, s, "hover", [](HWND w, unsigned) { return lum::hover(w); });
                     }, targetCheck});
    verbs.push_back({"leave", group, "the pointer leaves the tab", "", "hover row 1\nleave", {}, false, false,
                     [](Runner& r, const Step&) {
                         client::record("client.input", {{"what", "leave"}});
                         lum::leave();
                         r.settle();
                         return Outcome::ok();
                     }});
    verbs.push_back({"key", group, "a key press (down, its character, up) to the focused window",
                     "KEY is a letter or digit, F1 to F12, Enter, Space, Delete, Escape, Tab, Backspace, Up, Down, "
                     "Left, Right, Home, End, PageUp, PageDown or Apps, after ctrl+ and/or shift+ for held keys.",
                     "key Down\nkey Enter\nkey ctrl+a\nkey shift+F10",
                     {{"KEY", ArgType::Text, false, true, false, {}, "the key"}}, false, false, doKey,
                     [](const Args& a) -> std::string {
                         if (parseKey(a.text("KEY"))) return {};
                         return "KEY: unknown key '" + a.text("KEY") + "'";
                     }});
    verbs.push_back({"type", group, "characters typed into the focused window", "", "dialpad open\ntype 0301234",
                     {{"TEXT", ArgType::Text, false, true, false, {}, "the characters"}}, false, false, doType});
    verbs.push_back({"scroll", group, "the scroll wheel over the list (positive: down)",
                     "Each notch moves the list's scroll box; to=PIXELS scrolls to a position instead.",
                     "scroll 3\nscroll to=0",
                     {{"NOTCHES", ArgType::Integer, false, false, false, {}, "wheel notches (default 1)"},
                      {"to", ArgType::Integer, true, false, false, {}, "scroll to this position from the top"}},
                     false, false, doScroll});
    verbs.push_back({"resize", group, "the user resizes the tab's area", "", "resize 420 720",
                     {{"WIDTH", ArgType::Integer, false, true, false, {}, "toolkit units (pixels at 96 DPI)"},
                      {"HEIGHT", ArgType::Integer, false, true, false, {}, "toolkit units (pixels at 96 DPI)"}},
                     false, false, doResize});
    verbs.push_back({"dpi", group, "the windows move to a screen with another DPI",
                     "An open drop-down closes (taking the window there is a press outside it). The windows keep "
                     "their sizes in toolkit units, so they grow in pixels; pointer steps still land on the window "
                     "they name, and snapshots are drawn in the screen's pixels.",
                     "dpi 144",
                     {{"DPI", ArgType::Integer, false, true, false, {}, "96 is 100 %"}}, false, false, doDpi});
    verbs.push_back({"filter", group, "choose a filter: opens its drop-down and clicks the item",
                     "kind takes all, outgoing, incoming or missed; line takes all or a line id.",
                     "filter kind missed\nfilter line 2\nfilter line all",
                     {{"WHICH", ArgType::Choice, false, true, false, {"kind", "line"}, "which filter"},
                      {"CHOICE", ArgType::Text, false, true, false, {}, "the item"}},
                     false, false, doFilter, checkFilter});
    verbs.push_back({"choose", group, "click an item of the open drop-down", "Same as click item TEXT.",
                     "click kind-filter\nchoose Missed",
                     {{"ITEM", ArgType::Text, false, true, false, {}, "the item's text or its position (1 = first)"}},
                     false, false, [](Runner& r, const Step& s) {
                         std::string error;
                         // Puts "item" in front and goes through resolveTarget(), so numbers and
                         // texts follow the same rules as in `click item`, and a closed drop-down
                         // gives the same error.
                         HWND item = resolveTarget(r, {"item", s.args.text("ITEM")}, error);
                         if (!item) return Outcome::error("choose: " + error);
                         client::record("client.input", {{"what", "choose"}, {"item", s.args.text("ITEM")}});
                         lum::click(item);
                         r.settle();
                         return Outcome::ok();
                     }});
    verbs.push_back({"dismiss", group, "close the open drop-down by clicking elsewhere", "", "dismiss", {}, false,
                     false, [](Runner& r, const Step&) {
                         client::record("client.input", {{"what", "dismiss"}});
                         lum::dismissPopup();
                         r.settle();
                         return Outcome::ok();
                     }});
    verbs.push_back({"foreground", group, "whether the client's hub is the foreground window",
                     "The hub is in front from the moment it loads.", "foreground other",
                     {{"WHICH", ArgType::Choice, false, true, false, {"hub", "other"}, "hub or another window"}}, false,
                     false, [](Runner& r, const Step& s) {
                         client::record("client.foreground", {{"window", s.args.choice("WHICH")}});
                         // No window handle stands for "other": the foreground is then simply not
                         // the hub.
                         client::setForegroundWindow(s.args.choice("WHICH") == "hub" ? r.hubWindow() : nullptr);
                         return Outcome::ok();
                     }});
    verbs.push_back({"answer messagebox", group, "how the user answers the next message box",
                     "Queued: each message box the plug-in shows takes the next answer; with none queued the user "
                     "presses OK.",
                     "answer messagebox cancel",
                     {{"RESULT", ArgType::Text, false, true, false, {}, "ok, cancel, yes, no, abort, retry, ignore or a number"}},
                     false, false, doAnswerMessageBox, checkAnswer});
    verbs.push_back({"answer menu", group, "what the user chooses in the next popup menu",
                     "Queued: each popup menu the plug-in opens takes the next answer, an item by its text "
                     "(\"Delete\") or by its id; \"none\" closes the menu without a choice, as happens when "
                     "nothing is queued.",
                     "answer menu Delete",
                     {{"ITEM", ArgType::Text, false, true, false, {}, "the item's text, its id, or none"}}, false,
                     false, [](Runner&, const Step& s) {
                         const std::string item = s.args.text("ITEM");
                         client::record("client.answer", {{"to", "menu"}, {"item", item}});
                         // The order of the tests matters: "none" is taken first and queued as 0,
                         // then a number as an id, and the rest as text. A menu item whose text is
                         // itself "none" or a number can therefore be chosen only by its id.
                         if (lower(item) == "none")
                             client::queuePopupMenuChoice(LONG{0});
                         else if (auto id = parseInteger(item))
                             client::queuePopupMenuChoice(static_cast<LONG>(*id));
                         else
                             client::queuePopupMenuChoice(orlim::toWideString(item));
                         return Outcome::ok();
                     }});
}

// States what must be in place before each verb runs. The names have to match those in
// addInputVerbs(), and a new verb there needs an entry in one of the two lists.
void declareInputVerbs(Declarations& d) {
    const Declaration onTab{.needs = {Need::Tab}};
    for (const char* verb : {"click", "double-click", "right-click", "hover", "scroll", "filter", "choose", "dismiss"})
        d.add(verb, onTab);
    // These can run before the tab is there. `resize` and `dpi` call ensureTabAreas() themselves,
    // and the two `answer` verbs only queue something for later.
    for (const char* verb : {"leave", "key", "type", "resize", "dpi", "foreground", "answer messagebox", "answer menu"})
        d.add(verb, {});
}

}  // namespace chsim
