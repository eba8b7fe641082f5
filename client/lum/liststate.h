// The toolkit's side of a list control (CLumListCtrlView::State). Internal to the toolkit.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "client/lum/windowtree.h"
#include "lum/lumlistctrl.h"

struct CLumListCtrlView::State {
    // The items are chained through their window records (ItemLinks::prev/next), so stepping,
    // inserting next to an item and deleting one cost the same however many items there are.
    // Positions are worked out when someone needs them (a rectangle, a hit test, painting);
    // the content height is kept up to date as items come, go, change height, show or hide.
    CLumListCtrlView* view = nullptr;
    HWND window = nullptr;     // the container the list is attached to
    HWND itemHost = nullptr;   // where items are made
    HWND scrollBox = nullptr;  // scrolls the item host, may be null
    UINT objectId = 0;
    COLORREF background = 0;
    UINT style = 0;
    int moveFactor = 1;
    HWND first = nullptr;
    HWND last = nullptr;
    std::size_t count = 0;
    HWND focusItem = nullptr;
    HWND anchor = nullptr;
    float scrollPos = 0;
    float contentHeight = 0;   // the visible items' heights
    double heightSum = 0;      // the same, summed without float rounding creeping in
    bool queued = false;       // waits in the toolkit's list of lists to settle
    bool widthsDirty = false;  // the host's width may differ from the items'
    bool clampDirty = false;   // the content or the page changed: the scroll position may be past the end
    bool placeDirty = false;   // item positions are stale
    bool tearingDown = false;
    bool bulk = false;         // DeleteAllItems: one notification at the end
    bool bulkChanged = false;
    // The selected items, kept as the selection changes, so that a click does not visit every item.
    std::unordered_set<HWND> selectedSet;
    // The items in list order, made by the next placing or hit test after an item came or went
    // (which empties it); their places in it are current while placeDirty is false.
    std::vector<HWND> placedOrder;
    // The item found by the last look-up by position and its index, kept right as items come and
    // go (the items' order keys tell whether a removed one was before it), so that a look-up near
    // the last one (rows replaced one after the other) walks a step or two instead of half the list.
    mutable HWND cursor = nullptr;
    mutable std::size_t cursorIndex = 0;

    // The item's window record when `item` is an item of this list, else null.
    client::lum::Window* itemWindow(HWND item) const;
    bool contains(HWND item) const { return itemWindow(item) != nullptr; }
    int indexOf(HWND item) const;
    HWND itemAt(std::size_t index) const;  // null past the end
    std::vector<HWND> itemList() const;
    template <class F>
    void forEachItem(F&& f) const;

    // `before` null: at the end; else the item whose place the new one takes.
    void link(client::lum::Window& item, HWND before);
    void unlink(client::lum::Window& item);
    // Gives every item an evenly spaced order key again (when an insertion finds no key between
    // its neighbours).
    void renumberKeys();
    // The room an item takes (its height, 0 while hidden) went from `before` to `after`.
    void roomChanged(float before, float after);
    static float roomOf(const client::lum::Window& item) { return (item.style & WS_VISIBLE) ? item.h : 0; }

    // Settling: the items take the host's width (WM_SIZE to those that changed), the scroll
    // position comes back inside the content, and with `place` the items get their positions.
    void settle(bool place);
    void syncWidths();
    void clampScroll();
    void placeItems();             // top-down from the scroll position; hidden ones take no room
    void setScrollPos(float position);
    void itemDestroyed(HWND item);
    void releaseItem(client::lum::Window& item);
    void clickSelect(HWND item, bool control, bool shift);
    bool setSelection(const std::vector<HWND>& selected, HWND focus);  // true when it changed
    void updateStates(HWND old);
    std::vector<HWND> selectedItems() const;
    void ensureVisible(HWND item);
    void notifySelectionChanged();
    void detachWindows();      // clears the container's and host's pointers to this list
    void dropItems();          // gives up every item: the windows stay, the references go
};

inline client::lum::Window* CLumListCtrlView::State::itemWindow(HWND item) const {
    client::lum::Window* w = client::lum::win(item);
    return w && w->itemOf() == this ? w : nullptr;
}

template <class F>
void CLumListCtrlView::State::forEachItem(F&& f) const {
    for (HWND h = first; h;) {
        client::lum::Window* w = client::lum::win(h);
        if (!w) break;
        HWND next = w->item().next;
        f(*w);
        h = next;
    }
}

namespace client::lum {
void listItemClicked(HWND item);
// Every list control that exists, oldest first.
const std::vector<CLumListCtrlView::State*>& liveLists();
}
