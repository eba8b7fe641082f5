// The toolkit's side of a list control (CLumListCtrlView::State). Internal to the toolkit.
#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include "lum/lumlistctrl.h"

struct CLumListCtrlView::State {
    struct Item {
        HWND window;
        CListItem* object;
        float height;
    };
    // A linked list with an index by window: inserting and deleting any item costs the same however
    // many items there are.
    using ItemList = std::list<Item>;

    CLumListCtrlView* view = nullptr;
    HWND window = nullptr;     // the container the list is attached to
    HWND itemHost = nullptr;   // where items are made
    HWND scrollBox = nullptr;  // scrolls the item host, may be null
    UINT objectId = 0;
    COLORREF background = 0;
    UINT style = 0;
    int moveFactor = 1;
    ItemList items;
    std::unordered_map<HWND, ItemList::iterator> byWindow;
    HWND focusItem = nullptr;
    HWND anchor = nullptr;
    float scrollPos = 0;
    float contentHeight = 0;
    bool layoutDirty = false;
    bool tearingDown = false;
    bool bulk = false;         // DeleteAllItems: one notification at the end
    bool bulkChanged = false;

    ItemList::iterator find(HWND item);
    int indexOf(HWND item) const;
    void layout();             // places the items top-down; hidden ones take no room
    void setScrollPos(float position);
    void itemDestroyed(HWND item);
    void releaseItem(const Item& item);
    void clickSelect(HWND item, bool control, bool shift);
    bool setSelection(const std::vector<HWND>& selected, HWND focus);  // true when it changed
    void updateStates(HWND old);
    std::vector<HWND> selectedItems() const;
    void ensureVisible(HWND item);
    void notifySelectionChanged();
    void detachWindows();      // clears the windows' pointers to this list
};

namespace client::lum {
void listItemClicked(HWND item);
}
