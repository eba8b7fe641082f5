// Finding windows, reading their state and dumping window trees (toolkit.h).
#include "client/lum/toolkit.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "client/lum/liststate.h"
#include "client/lum/windowtree.h"
#include "client/record/transcript.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"

namespace client::lum {
namespace {

// Adds the matching windows to `out` in the order `subtree` gives them. Each handle is looked up
// when its turn comes, and one without a window is passed over. With `firstOnly` the walk ends at
// the first match.
template <class Match>
void collect(HWND root, Match&& match, std::vector<HWND>& out, bool firstOnly) {
    for (HWND h : subtree(root)) {
        Window* w = win(h);
        if (w && match(*w)) {
            out.push_back(h);
            if (firstOnly) return;
        }
    }
}

// Values within 0.005 of a whole number print without decimals, so small float errors don't show
// up in dumps: 12.004 gives "12", while 12.5 gives "12.50".
std::string number(float value) {
    char buffer[32];
    if (std::fabs(value - std::round(value)) < 0.005f) std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(std::lround(value)));
    else std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%08X", value);
    return buffer;
}

std::string quoted(const std::wstring& text) { return quoteValue(orlim::toNarrowString(text)); }

}  // namespace

// A parent handle that no longer names a window counts as no parent, and the window becomes a
// top-level one. The parent's DPI is copied after creation; without a parent the window keeps the
// DPI it was created with.
HWND createHostWindow(const std::wstring& name, RECTF rect, HWND parent) {
    HWND handle = createNativeWindow(name, rect, win(parent) ? parent : nullptr, false);
    if (Window* w = win(handle))
        if (Window* p = win(parent)) w->dpi = p->dpi;
    return handle;
}

HWND findByControlId(HWND root, UINT controlId) {
    std::vector<HWND> out;
    collect(root, [&](const Window& w) { return w.ctrlId == controlId; }, out, true);
    return out.empty() ? nullptr : out.front();
}

HWND findByObjectId(HWND root, UINT objectId) {
    std::vector<HWND> out;
    // The `entry` test leaves out windows that were not made from a layout entry, whatever
    // `objectId()` returns for them.
    collect(root, [&](const Window& w) { return w.objectId() == objectId && w.entry; }, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<HWND> findAllByObjectId(HWND root, UINT objectId) {
    std::vector<HWND> out;
    collect(root, [&](const Window& w) { return w.objectId() == objectId && w.entry; }, out, false);
    return out;
}

std::vector<HWND> topLevelWindows() { return rootWindows(); }

std::vector<HWND> popupWindows() {
    std::vector<HWND> out;
    for (HWND h : rootWindows())
        if (Window* w = win(h); w && w->popup) out.push_back(h);
    return out;
}

HWND openedPopup() { return openPopup().popup; }

// The button can be gone while its popup is still open; the lookup then gives null instead of a
// dead handle.
HWND openedPopupButton() {
    PopupState state = openPopup();
    return state.popup && win(state.button) ? state.button : nullptr;
}

HWND focusedWindow() { return focusWindow(); }

std::size_t windowCount() { return liveWindowCount(); }

// Climbs from `list` through its parents until a window turns out to be a list, its host or one of
// its items, tested in that order. Starting from a child of an item therefore finds the list that
// item belongs to. Empty when the climb runs out of windows.
std::vector<HWND> listItems(HWND list) {
    // The nearest list at or above the window: nested lists answer for their own items.
    for (Window* w = win(list); w; w = win(w->parent)) {
        CLumListCtrlView::State* state = w->listOf() ? w->listOf() : w->hostOf() ? w->hostOf() : w->itemOf();
        if (state) return state->itemList();
    }
    return {};
}

// Takes a snapshot of the window's state, or gives nothing for a dead handle. The layouts are
// flushed before the first rectangle is read. The children are only handles, so whoever walks them
// has to expect that one no longer exists, as `dumpRec` does by calling this again for each.
std::optional<WindowInfo> inspect(HWND window) {
    Window* w = win(window);
    if (!w) return std::nullopt;
    flushLayouts();
    WindowInfo info;
    info.handle = window;
    info.parent = win(w->parent) ? w->parent : nullptr;
    info.objectId = w->objectId();
    info.controlId = w->ctrlId;
    info.native = w->native;
    info.popup = w->popup;
    // A native window made from a layout entry gets its class name; "native" is left for those
    // without an entry. `dumpLine` relies on this when it omits font and colour.
    info.kind = w->native && !w->entry ? "native" : windowClassName(w->cls);
    info.rect = hostRect(*w);
    lumGetWindowRect(window, &info.screenRect);
    // A native window's rectangle is already in screen coordinates; an element's is relative to
    // its host and has to be converted.
    if (!w->native) lumClientToScreen(window, &info.screenRect);
    info.ownVisible = (w->style & WS_VISIBLE) != 0;
    info.visible = isVisible(*w);
    info.enabled = !(w->style & WS_DISABLED);
    info.focused = focusWindow() == window;
    info.text = textOf(*w);
    info.hint = attrText(*w, attr::Hint);
    info.accText = attrText(*w, attr::AccText);
    info.tooltip = lumGetTooltip(window);
    info.prompt = attrText(*w, attr::Prompt);
    info.bkPic = lumGetBkPic(window);
    info.forePic = lumButtonGetForePic(window);
    info.buttonState = lumButtonGetState(window);
    info.picSize = lumButtonGetPicSize(window);
    info.font = fontOf(*w);
    info.textColor = textColorOf(*w);
    info.textFormat = w->entry ? w->entry->textFormat : 0;
    info.style = w->style;
    info.exStyle = w->extra ? w->extra->exStyle : 0;
    info.dpi = w->dpi;
    info.tag = w->extra ? w->extra->tag : 0;
    // `extra` may be null; the selection, tag and extended style then stay 0.
    if (w->extra) {
        info.selStart = w->extra->selStart;
        info.selEnd = w->extra->selEnd;
    }
    if (w->cls == WindowClass::ScrollBox) info.scroll = lumScrollBoxGetState(window);
    if (w->itemOf()) {
        info.listItem = true;
        // An item window can be without its object; it still counts as a list item, unselected and
        // with state 0.
        if (CListItem* object = w->item().object) {
            info.selected = object->GetSel() != 0;
            info.itemState = object->GetState();
        }
    }
    info.subclassCount = w->chain().size();
    forEachChild(*w, [&](Window& c) { info.children.push_back(c.handle); });
    return info;
}

namespace {

// Writes one line: two spaces per level, the kind, ids, place and size, then the attributes that
// are set, so a plain window gives a short line such as "static #12 id=5 [0,0 100x20]" followed by
// its font and colour. lumdump's --shown filter depends on the leading spaces and on the word "
// hidden", so a change to either has to be made there as well.
void dumpLine(std::ostringstream& out, const WindowInfo& info, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << info.kind;
    if (info.objectId) out << " #" << info.objectId;
    if (info.controlId) out << " id=" << info.controlId;
    out << " [" << number(info.rect.left) << "," << number(info.rect.top) << " " << number(info.rect.right - info.rect.left)
        << "x" << number(info.rect.bottom - info.rect.top) << "]";
    out << (info.ownVisible ? "" : " hidden");
    if (!info.enabled) out << " disabled";
    if (info.style & WS_TABSTOP) out << " tab";
    if (info.focused) out << " focused";
    if (info.popup) out << " popup";
    if (!info.text.empty()) out << " text=" << quoted(info.text);
    if (!info.accText.empty()) out << " acc=" << quoted(info.accText);
    if (!info.hint.empty()) out << " hint=" << quoted(info.hint);
    if (!info.prompt.empty()) out << " prompt=" << quoted(info.prompt);
    if (!info.tooltip.empty()) out << " tooltip=" << quoted(info.tooltip);
    // Host windows without a layout entry get no font or colour.
    if (info.kind != "native") {
        out << " font=" << quoteValue(orlim::toNarrowString(info.font.face) + ":" + number(info.font.size));
        out << " color=" << hex(info.textColor);
    }
    // The stream keeps its number format, so decimal and lower case are restored here; otherwise
    // the picture numbers and tags after it would print in hexadecimal.
    if (info.textFormat) out << " format=#" << std::hex << std::uppercase << info.textFormat << std::dec << std::nouppercase;
    if (info.bkPic) out << " bk=" << info.bkPic;
    if (info.forePic) out << " fore=" << info.forePic;
    if (info.picSize.cx || info.picSize.cy) out << " pic=" << info.picSize.cx << "x" << info.picSize.cy;
    if (info.kind == "scrollbox")
        out << " scroll=" << number(info.scroll.position) << "/" << info.scroll.range << " page=" << info.scroll.page;
    if (info.listItem) out << (info.selected ? " item selected" : " item");
    if (info.tag) out << " tag=" << info.tag;
    out << "\n";
}

// Writes a window before its children, depth first. Checking the window's own visible bit is
// enough to leave out hidden subtrees, since the walk never goes below a hidden window. A hidden
// `window` at the top then gives an empty dump.
void dumpRec(std::ostringstream& out, HWND window, int depth, bool hiddenToo) {
    auto info = inspect(window);
    if (!info) return;
    if (!hiddenToo && !info->ownVisible) return;
    dumpLine(out, *info, depth);
    for (HWND child : info->children) dumpRec(out, child, depth + 1, hiddenToo);
}

}  // namespace

std::string dumpTree(HWND root, bool hiddenToo) {
    std::ostringstream out;
    dumpRec(out, root, 0, hiddenToo);
    return out.str();
}

// Gives nothing when the module has no loaded resources, the id is unknown or the entry is not in
// the Wnd section.
std::optional<std::string> dumpLayoutObject(HINSTANCE module, UINT objectId) {
    auto model = loadedResources(module);
    const Entry* entry = model ? model->find(objectId) : nullptr;
    if (!entry || entry->section != Section::Wnd) return std::nullopt;
    const Entry* root = entry;
    while (root->parent) root = root->parent;
    // The scratch host gets the size of the whole root layout, even when the object asked for lies
    // deep inside it, and is moved to the origin: a root at 10,20 to 410,320 gives an area of 400
    // x 300.
    RECTF area{0, 0, root->rect.right - root->rect.left, root->rect.bottom - root->rect.top};
    HWND scratch = createNativeWindow(L"lumdump", area, nullptr, false);
    HWND made = buildTree(model, *entry, scratch);
    // Starts at the built window rather than at `scratch`, so the helper host adds no line and the
    // object itself is at depth 0.
    std::string text = dumpTree(made);
    // Only after the text is complete, since this also takes down the tree built under the host.
    destroyTree(scratch);
    return text;
}

}  // namespace client::lum
