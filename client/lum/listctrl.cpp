// The toolkit's list control: items made from a layout object each, stacked top-down in the item
// host, selection, key navigation and scrolling.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "client/lum/liststate.h"
#include "client/lum/windowtree.h"
#include "client/win/steered.h"
#include "win/win.h"

using namespace client::lum;

namespace {

constexpr UINT kVkEnd = 0x23;
constexpr UINT kVkHome = 0x24;
constexpr UINT kListStyleMultiSelect = 8;

// The modifiers the input being handled holds, as the toolkit's input sets them (on Windows the
// system's keyboard state knows nothing of them).
bool keyHeld(int key) { return (client::steered::getKeyState(key) & 0x8000) != 0; }

// The first scroll box under `root` (tree order), or null.
HWND firstScrollBox(HWND root) {
    // The walk may include `root` itself, so a root that is a scroll box must be passed over: only
    // one inside it can scroll the list's items.
    for (HWND h : subtree(root))
        if (h != root)
            if (Window* w = win(h); w && w->cls == WindowClass::ScrollBox) return h;
    return nullptr;
}

}  // namespace

// ---- State ----

int CLumListCtrlView::State::indexOf(HWND item) const {
    // A handle that is not an item of this list has no index and gives -1, so callers need no
    // separate membership test.
    Window* w = itemWindow(item);
    if (!w) return -1;
    // The cursor answers for itself and its two neighbours without a walk. With the cursor at
    // index 7, the item whose `next` is the cursor is 6, and the one whose `prev` is the cursor is
    // 8.
    if (cursor) {
        if (item == cursor) return static_cast<int>(cursorIndex);
        if (w->item().next == cursor) return static_cast<int>(cursorIndex - 1);
        if (w->item().prev == cursor) return static_cast<int>(cursorIndex + 1);
    }
    // Anything farther away is counted from the top. The item found becomes the cursor, so the
    // next question about it or a neighbour is answered above.
    int index = 0;
    for (HWND h = first; h; ++index) {
        if (h == item) {
            cursor = item;
            cursorIndex = static_cast<std::size_t>(index);
            return index;
        }
        Window* at = win(h);
        h = at ? at->item().next : nullptr;
    }
    return -1;
}

HWND CLumListCtrlView::State::itemAt(std::size_t index) const {
    // This check also keeps the unsigned `count - 1 - index` below from wrapping.
    if (index >= count) return nullptr;
    // From the nearest of the top, the bottom and the cursor.
    HWND h = first;
    std::size_t at = 0;
    // With 10 items and index 7, the bottom is 2 steps away and the top 7, so the walk starts at
    // `last` with `at` = 9. A cursor at index 6 is 1 step away and is taken instead.
    if (count - 1 - index < index) {
        h = last;
        at = count - 1;
    }
    const auto distance = [](std::size_t a, std::size_t b) { return a > b ? a - b : b - a; };
    if (cursor && distance(cursorIndex, index) < distance(at, index)) {
        h = cursor;
        at = cursorIndex;
    }
    while (h && at != index) {
        Window* w = win(h);
        if (!w) return nullptr;
        if (at < index) {
            h = w->item().next;
            ++at;
        } else {
            h = w->item().prev;
            --at;
        }
    }
    // A chain that ends early leaves `h` null, and the old cursor then stays as it was.
    if (h) {
        cursor = h;
        cursorIndex = index;
    }
    return h;
}

std::vector<HWND> CLumListCtrlView::State::itemList() const {
    std::vector<HWND> out;
    out.reserve(count);
    forEachItem([&](Window& w) { out.push_back(w.handle); });
    return out;
}

// Puts the item in the chain, gives it an order key between its neighbours' and corrects the
// count, the cursor's index and the content height. `placedOrder` is emptied because it no longer
// matches the chain.
void CLumListCtrlView::State::link(Window& item, HWND before) {
    placedOrder.clear();
    // If `before` is not an item of this list, `next` is null and the new item goes to the end.
    Window* next = itemWindow(before);
    Window* prev = next ? win(next->item().prev) : win(last);
    ItemLinks& links = item.item();
    links.list = this;
    links.prev = prev ? prev->handle : nullptr;
    links.next = next ? next->handle : nullptr;
    // The chain must be complete before a key is chosen, since `renumberKeys` walks it and has to
    // reach the new item too.
    if (prev) prev->item().next = item.handle;
    else first = item.handle;
    if (next) next->item().prev = item.handle;
    else last = item.handle;
    ++count;
    // Keys start 2^32 apart so that many insertions fit between two neighbours: between 0 and 2^32
    // the first gets 2^31, and inserting again and again before the same item halves the gap until
    // it is 1 and the keys are renumbered. The edge at half the type's range keeps adding or
    // subtracting a step from overflowing.
    constexpr std::int64_t kKeyStep = std::int64_t{1} << 32;
    constexpr std::int64_t kKeyEdge = std::numeric_limits<std::int64_t>::max() / 2;
    if (prev && next) {
        const std::int64_t low = prev->item().key, high = next->item().key;
        if (high - low > 1) links.key = low + (high - low) / 2;
        else renumberKeys();
    } else if (prev) {
        if (prev->item().key < kKeyEdge) links.key = prev->item().key + kKeyStep;
        else renumberKeys();
    } else if (next) {
        if (next->item().key > -kKeyEdge) links.key = next->item().key - kKeyStep;
        else renumberKeys();
    } else {
        links.key = 0;
    }
    // A smaller key than the cursor's means that the new item came in above it and pushed it down
    // one place. The comparison needs the final key, so it stands after any renumbering.
    if (const Window* at = cursor ? win(cursor) : nullptr; at && links.key < at->item().key) ++cursorIndex;
    roomChanged(0, roomOf(item));
    markItemsMoved(this);
}

// Takes the item out of the chain without touching its object, the selection, the focus item or
// the anchor; `itemDestroyed` sees to those. The cursor is corrected first, while the item's links
// and key still tell where it was.
void CLumListCtrlView::State::unlink(Window& item) {
    placedOrder.clear();
    ItemLinks& links = item.item();
    if (cursor == item.handle) {
        // The following item moves up into the removed one's index, so `cursorIndex` stays. When
        // the last item goes, the cursor steps back to the previous one and the index drops by
        // one.
        if (links.next) {
            cursor = links.next;
        } else {
            cursor = links.prev;
            if (cursorIndex) --cursorIndex;
        }
    } else if (cursor && links.next == cursor) {
        --cursorIndex;
    } else if (cursor && links.prev != cursor) {
        const Window* at = win(cursor);
        if (!at) cursor = nullptr;
        else if (links.key < at->item().key && cursorIndex) --cursorIndex;
    }
    if (Window* prev = win(links.prev)) prev->item().next = links.next;
    else first = links.next;
    if (Window* next = win(links.next)) next->item().prev = links.prev;
    else last = links.prev;
    links.prev = links.next = nullptr;
    // The count goes down before the room is given back, so that removing the last item makes
    // `roomChanged` set the sum to exactly zero.
    --count;
    roomChanged(roomOf(item), 0);
    links.list = nullptr;
    markItemsMoved(this);
}

void CLumListCtrlView::State::renumberKeys() {
    // The keys become 0, 2^32, 2 * 2^32 and so on down the chain. The order stays the same, so the
    // cursor and its index remain right.
    std::int64_t key = 0;
    forEachItem([&](Window& w) {
        w.item().key = key;
        key += std::int64_t{1} << 32;
    });
}

void CLumListCtrlView::State::roomChanged(float before, float after) {
    // Only the difference is applied: hiding an item of height 20 passes 20 and 0 and takes 20 off
    // the sum. An empty list or a negative sum is reset to zero, so rounding leftovers cannot
    // survive there.
    heightSum += static_cast<double>(after) - static_cast<double>(before);
    if (count == 0 || heightSum < 0) heightSum = 0;
    contentHeight = static_cast<float>(heightSum);
}

void CLumListCtrlView::State::settle(bool place) {
    // The order matters. The first placing brings the content height up to date, the widths send
    // WM_SIZE, whose handlers may alter items, and the clamp then works with the resulting height.
    // Whatever these steps made stale is placed once more at the end.
    if (place && placeDirty) placeItems();
    if (widthsDirty) syncWidths();
    if (clampDirty) clampScroll();
    if (place && placeDirty) placeItems();
}

namespace {
void prefetchForWrite(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    // The 1 announces a write, the 3 asks to keep the data in all cache levels. It is only a hint,
    // so other compilers can do without it.
    __builtin_prefetch(address, 1, 3);
#else
    (void)address;
#endif
}
}  // namespace

void CLumListCtrlView::State::placeItems() {
    placeDirty = false;
    float y = 0;
    // A hidden item gets a position but does not advance `y`. With heights 20, 20 (hidden) and 20
    // and a scroll position of 10, the items land at -10, 10 and 10, and the content height is 40.
    auto place = [&](Window& w) {
        w.x = 0;
        w.y = y - scrollPos;
        if (w.style & WS_VISIBLE) y += w.h;
    };
    // `link` and `unlink` empty the array, so equal sizes mean that it still holds the chain's
    // order. An empty list also comes this way and loops zero times.
    if (placedOrder.size() == count) {
        // The order is known: the items' records are read from an array, not one after the other
        // along the chain, which a long list's placing after each show or hide would wait on, and
        // asked for a few items ahead.
        constexpr std::size_t kAhead = 8;
        const std::size_t n = placedOrder.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                if (const Window* ahead = win(placedOrder[i + kAhead])) prefetchForWrite(&ahead->x);
            if (Window* w = win(placedOrder[i])) place(*w);
        }
    } else {
        placedOrder.clear();
        placedOrder.reserve(count);
        forEachItem([&](Window& w) {
            placedOrder.push_back(w.handle);
            place(w);
        });
    }
    // The running sum must have seen every change of an item's room.
    assert(std::fabs(heightSum - static_cast<double>(y)) < 0.5);
    // The total just placed replaces the running sum, which drops rounding differences gathered
    // since the last placing.
    heightSum = y;
    contentHeight = static_cast<float>(y);
}

void CLumListCtrlView::State::syncWidths() {
    widthsDirty = false;
    // Items follow the width of the window they are in.
    Window* host = win(itemHost);
    // A host without a width yet leaves the items' widths alone.
    if (!host || host->w <= 0) return;
    const float width = host->w;
    // The messages go out only after the walk, because a WM_SIZE handler may insert or destroy
    // items and upset the chain. Handles are kept rather than records, and looked up again before
    // sending.
    std::vector<HWND> resized;
    forEachItem([&](Window& w) {
        if (w.w != width) {
            w.w = width;
            resized.push_back(w.handle);
        }
    });
    for (HWND h : resized)
        if (Window* w = win(h))
            dispatch(h, WM_SIZE, 0, MAKELPARAM(static_cast<int>(std::lround(w->w)), static_cast<int>(std::lround(w->h))));
}

void CLumListCtrlView::State::clampScroll() {
    clampDirty = false;
    // With a content height of 100 and a box height of 60 the range is 40, so a scroll position of
    // 70 goes back to 40. Without a scroll box this step changes nothing.
    if (Window* box = win(scrollBox)) {
        box->ext().contentHeight = contentHeight;
        float range = std::max(0.0f, contentHeight - box->h);
        // The content shrank under the view: scroll back so no empty space shows.
        if (scrollPos > range) setScrollPos(range);
    }
}

void CLumListCtrlView::State::setScrollPos(float position) {
    Window* box = win(scrollBox);
    // Without a scroll box the host's own height serves as the page. Content shorter than the page
    // gives a range of 0, which pins the position to the top.
    float page = box ? box->h : (win(itemHost) ? win(itemHost)->h : 0);
    float range = std::max(0.0f, contentHeight - page);
    position = std::clamp(position, 0.0f, range);
    // An unchanged position sends no message, so a handler that sets the same position again does
    // not start a loop.
    if (position == scrollPos) return;
    // The new position is stored before the message goes out, so a handler that asks the list sees
    // it.
    scrollPos = position;
    markItemsMoved(this);
    if (box) {
        box->ext().scrollPos = position;
        // The message carries a pointer to this local, which is valid only while the dispatch
        // runs.
        float reported = position;
        dispatch(scrollBox, LUM_WM_SCROLLPOSCHANGED, 0, reinterpret_cast<LPARAM>(&reported));
    }
}

void CLumListCtrlView::State::itemDestroyed(HWND item) {
    Window* w = itemWindow(item);
    if (!w) return;
    // The object is fetched up front and asked for its selection before `releaseItem`, since the
    // release may be the last reference to it.
    CListItem* object = w->item().object;
    unlink(*w);
    if (focusItem == item) focusItem = nullptr;
    if (anchor == item) anchor = nullptr;
    const bool inSelection = selectedSet.erase(item) > 0;
    bool wasSelected = inSelection || (object && object->GetSel());
    releaseItem(*w);
    // A selected item's going is a selection change. `DeleteAllItems` only notes it and reports
    // once at the end; while `tearingDown` is set nothing is sent.
    if (wasSelected && !tearingDown) {
        if (bulk) bulkChanged = true;
        else notifySelectionChanged();
    }
}

void CLumListCtrlView::State::releaseItem(Window& item) {
    CListItem* object = item.item().object;
    // The record's pointer and the object's pointer back to the list are cleared before `Release`,
    // which may destroy the object.
    item.item().object = nullptr;
    if (!object) return;
    object->m_list = nullptr;
    object->Release();
}

bool CLumListCtrlView::State::setSelection(const std::vector<HWND>& selected, HWND focus) {
    // Only the items that leave or join the selection are touched.
    std::unordered_set<HWND> wanted;
    wanted.reserve(selected.size());
    for (HWND h : selected)
        if (Window* w = itemWindow(h); w && w->item().object) wanted.insert(h);
    // Both groups are gathered before anything changes: erasing from `selectedSet` while looping
    // over it would invalidate the iterator, and `SetSel` runs the objects' code, which is also
    // why each window is looked up again below.
    std::vector<HWND> leaving;
    for (HWND h : selectedSet)
        if (!wanted.count(h)) leaving.push_back(h);
    std::vector<HWND> joining;
    for (HWND h : wanted)
        if (!selectedSet.count(h)) joining.push_back(h);
    bool changed = false;
    for (HWND h : leaving) {
        selectedSet.erase(h);
        Window* w = itemWindow(h);
        if (w && w->item().object && w->item().object->GetSel() != 0) {
            w->item().object->SetSel(0);
            changed = true;
        }
    }
    for (HWND h : joining) {
        Window* w = itemWindow(h);
        if (!w || !w->item().object) continue;
        selectedSet.insert(h);
        // An object that already reports 1 joins the set but does not count as a change.
        if (w->item().object->GetSel() != 1) {
            w->item().object->SetSel(1);
            changed = true;
        }
    }
    // Moving the focus alone is not part of the result, so it leads to no selection notification.
    if (focus != focusItem) {
        HWND old = focusItem;
        focusItem = focus;
        updateStates(old);
    }
    return changed;
}

void CLumListCtrlView::State::updateStates(HWND old) {
    // The focus state shows only while the list has the keyboard focus. Focus messages pass null
    // for `old`, which leaves just the current focus item to update.
    bool focused = view && view->HasFocus();
    for (HWND h : {old, focusItem}) {
        Window* w = itemWindow(h);
        if (!w || !w->item().object) continue;
        int state = h == focusItem && focused ? LUM_STATE_FOCUS : LUM_STATE_NORMAL;
        if (w->item().object->GetState() != state) w->item().object->SetState(state);
    }
}

std::vector<HWND> CLumListCtrlView::State::selectedItems() const {
    // None or one needs no ordering, so the usual click does not walk the chain.
    if (selectedSet.size() <= 1) return {selectedSet.begin(), selectedSet.end()};
    // Several: in list order, stopping at the last one.
    std::vector<HWND> out;
    out.reserve(selectedSet.size());
    for (HWND h = first; h && out.size() < selectedSet.size();) {
        Window* w = win(h);
        if (!w) break;
        if (selectedSet.count(h)) out.push_back(h);
        h = w->item().next;
    }
    return out;
}

void CLumListCtrlView::State::clickSelect(HWND item, bool control, bool shift) {
    if (!contains(item)) return;
    bool multi = (style & kListStyleMultiSelect) != 0;
    std::vector<HWND> selected;
    // Shift selects from the anchor to the clicked item and leaves the anchor in place, so a
    // further Shift click spans from the same start. Without a usable anchor the click falls
    // through to the Control or the plain case.
    if (multi && shift && anchor && contains(anchor)) {
        int a = indexOf(anchor), b = indexOf(item);
        // The anchor may lie below the click: anchor 6 and item 2 become the range 2 to 6, five
        // items.
        if (a > b) std::swap(a, b);
        int index = 0;
        forEachItem([&](Window& w) {
            if (index >= a && index <= b) selected.push_back(w.handle);
            ++index;
        });
        // With Control held too, items selected outside the range stay selected; the set keeps
        // those inside from being added twice.
        if (control) {
            const std::unordered_set<HWND> range(selected.begin(), selected.end());
            for (HWND h : selectedItems())
                if (!range.count(h)) selected.push_back(h);
        }
    } else if (multi && control) {
        // Control alone toggles the clicked item. It becomes the anchor and gets the focus even
        // when the click deselects it.
        selected = selectedItems();
        auto it = std::find(selected.begin(), selected.end(), item);
        if (it != selected.end()) selected.erase(it);
        else selected.push_back(item);
        anchor = item;
    } else {
        selected.push_back(item);
        anchor = item;
    }
    if (setSelection(selected, item)) notifySelectionChanged();
}

void CLumListCtrlView::State::ensureVisible(HWND item) {
    // Positions may be stale after insertions or size changes, so they are settled before `w->y`
    // is read.
    flushLayouts();
    Window* w = win(item);
    Window* box = win(scrollBox);
    if (!w || !box) return;
    // `w->y` is relative to the visible page, and adding the scroll position makes it relative to
    // the content. At scroll position 100 with a box of height 200, an item at 190 with height 30
    // spans 290 to 320; the page ends at 300, so the list scrolls to 120.
    float top = w->y + scrollPos, bottom = top + w->h;
    if (top < scrollPos) setScrollPos(top);
    else if (bottom > scrollPos + box->h) setScrollPos(bottom - box->h);
}

void CLumListCtrlView::State::notifySelectionChanged() {
    if (win(window)) dispatch(window, LUM_WM_LISTSELCHANGED, 0, 0);
}

void CLumListCtrlView::State::detachWindows() {
    if (Window* w = win(window)) w->setListOf(nullptr);
    if (Window* w = win(itemHost)) w->setHostOf(nullptr);
    forgetList(this);
}

void CLumListCtrlView::State::dropItems() {
    // The items' windows stay with their parent; the list only gives up its references.
    std::vector<HWND> all = itemList();
    selectedSet.clear();
    placedOrder.clear();
    cursor = nullptr;
    first = last = nullptr;
    count = 0;
    heightSum = 0;
    contentHeight = 0;
    for (HWND h : all)
        if (Window* w = win(h)) {
            w->item().list = nullptr;
            w->item().prev = w->item().next = nullptr;
            releaseItem(*w);
        }
}

// ---- CLumListCtrlView ----

namespace {
std::vector<CLumListCtrlView::State*>& lists() {
    // Being local to the function, the vector exists as soon as the first list registers, even one
    // constructed during static initialization.
    static std::vector<CLumListCtrlView::State*> all;
    return all;
}
}  // namespace

const std::vector<CLumListCtrlView::State*>& client::lum::liveLists() { return lists(); }

CLumListCtrlView::CLumListCtrlView() : m_state(std::make_unique<State>()) {
    m_state->view = this;
    lists().push_back(m_state.get());
}

CLumListCtrlView::~CLumListCtrlView() {
    State& s = *m_state;
    // The window records hold plain pointers to the state, which is freed right after this body,
    // so they are cleared first, and the entry in `lists()` goes as well.
    s.detachWindows();
    s.dropItems();
    UnsubclassWindow();
    std::erase(lists(), &s);
}

BOOL CLumListCtrlView::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    State& s = *m_state;
    switch (uMsg) {
    case WM_KEYDOWN:
        // A key that moved the selection is consumed. One that did nothing returns FALSE and goes
        // on to further handling.
        if (KeyNavigate(static_cast<UINT>(wParam))) {
            lResult = 0;
            return TRUE;
        }
        return FALSE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.updateStates(nullptr);
        return FALSE;
    default: return FALSE;
    }
}

BOOL CLumListCtrlView::Initialize(UINT objectId, COLORREF background, UINT flags) {
    State& s = *m_state;
    Window* container = win(m_hWnd);
    if (!container) return FALSE;
    (void)flags;
    // This reads the old `window` and `itemHost`, so it must come before they are overwritten when
    // the control is initialized again.
    s.detachWindows();
    s.window = m_hWnd;
    s.objectId = objectId;
    s.background = background;
    s.scrollBox = firstScrollBox(m_hWnd);
    // Items are made in the container itself unless there is a scroll box with a child, which then
    // becomes the host.
    s.itemHost = m_hWnd;
    if (Window* box = win(s.scrollBox))
        if (win(box->firstChild)) s.itemHost = box->firstChild;
    container->setListOf(&s);
    if (Window* host = win(s.itemHost)) host->setHostOf(&s);
    markLayoutDirty(&s);
    return TRUE;
}

void CLumListCtrlView::SetListStyle(UINT style) { m_state->style = style; }

UINT CLumListCtrlView::GetListStyle() const { return m_state->style; }

HWND CLumListCtrlView::InsertItem(const LumListItemInfo& info, int index, BOOL) {
    State& s = *m_state;
    Window* host = win(s.itemHost);
    Window* container = win(s.window);
    const Entry* entry = nullptr;
    if (host && container && modelOf(*container)) entry = modelOf(*container)->find(info.objectId);
    // The call takes over the caller's reference to `info.item`, so it is released here when the
    // layout has no window entry with this id.
    if (!entry || entry->section != Section::Wnd) {
        if (info.item) info.item->Release();
        return nullptr;
    }
    // The new item takes the place of the one at `index`, so with five items and index 2 the old
    // third becomes the fourth. A negative index, or one past the end, appends.
    HWND before = index >= 0 ? s.itemAt(static_cast<std::size_t>(index)) : nullptr;
    HWND root = buildTree(sharedModelOf(*container), *entry, s.itemHost, POINTF{0, 0}, true);
    Window* w = win(root);
    // Height and width must be final before `link`, which adds the item's height to the content. A
    // height of 0 or less keeps the layout's own.
    if (info.height > 0) w->h = info.height;
    // Items are as wide as the window they are made in; their insides follow before anyone looks.
    if (host->w > 0 && host->w != w->w) {
        w->w = host->w;
        arrangeChildren(*w, false);
    }
    w->item().object = info.item;
    s.link(*w, before);
    // An object that arrives already selected is entered in the set, so that the set and the
    // object agree. No notification is sent for it.
    if (info.item && info.item->GetSel()) s.selectedSet.insert(root);
    if (info.item) info.item->m_list = this;

    announceTree(root, info.item);
    if (!win(root)) return nullptr;  // a creation handler destroyed it
    // `Init` runs only if the object is attached to the new window. It may destroy the item as
    // well, hence the second look-up before the handle is returned.
    if (info.item && info.item->m_hWnd == root) info.item->Init(info.text, info.param);
    return win(root) ? root : nullptr;
}

BOOL CLumListCtrlView::DeleteItem(HWND item, BOOL) {
    if (!m_state->contains(item)) return FALSE;
    destroyTree(item);
    return TRUE;
}

void CLumListCtrlView::DeleteAllItems() {
    State& s = *m_state;
    // A copy is walked because deleting changes the chain, and `contains` skips items that a
    // handler has removed in the meantime.
    std::vector<HWND> all = s.itemList();
    s.bulk = true;
    s.bulkChanged = false;
    for (HWND h : all) {
        if (!s.contains(h)) continue;
        if (!destroyTree(h)) {
            // Already going: drop it from the list anyway.
            s.itemDestroyed(h);
        }
    }
    s.bulk = false;
    s.setScrollPos(0);
    if (s.bulkChanged) s.notifySelectionChanged();
}

int CLumListCtrlView::GetItemCount() const { return static_cast<int>(m_state->count); }

HWND CLumListCtrlView::GetFirstItem() const { return m_state->first; }

HWND CLumListCtrlView::GetNextItem(HWND item) const {
    Window* w = m_state->itemWindow(item);
    return w ? w->item().next : nullptr;
}

HWND CLumListCtrlView::GetItem(int index) const {
    if (index < 0) return nullptr;
    return m_state->itemAt(static_cast<std::size_t>(index));
}

int CLumListCtrlView::GetItemIndex(HWND item) const { return m_state->indexOf(item); }

CListItem* CLumListCtrlView::GetItemData(HWND item) const {
    Window* w = m_state->itemWindow(item);
    return w ? w->item().object : nullptr;
}

void CLumListCtrlView::SetSelItem(HWND item, BOOL keepOthers) {
    State& s = *m_state;
    if (!s.contains(item)) return;
    std::vector<HWND> selected;
    // In a single-selection list `keepOthers` has no effect and the item replaces the selection.
    if (keepOthers && (s.style & kListStyleMultiSelect)) selected = s.selectedItems();
    if (std::find(selected.begin(), selected.end(), item) == selected.end()) selected.push_back(item);
    s.anchor = item;
    if (s.setSelection(selected, item)) s.notifySelectionChanged();
}

void CLumListCtrlView::SelectAllItems() {
    State& s = *m_state;
    std::vector<HWND> all;
    if (s.style & kListStyleMultiSelect) {
        all = s.itemList();
    } else if (s.count) {
        // A single-selection list cannot take them all, so it selects the focus item, or the first
        // item if none has the focus.
        all.push_back(s.focusItem ? s.focusItem : s.first);
    }
    HWND focus = s.focusItem ? s.focusItem : (all.empty() ? nullptr : all.front());
    if (s.setSelection(all, focus)) s.notifySelectionChanged();
}

void CLumListCtrlView::ClearSelection() {
    if (m_state->setSelection({}, m_state->focusItem)) m_state->notifySelectionChanged();
}

HWND CLumListCtrlView::GetSelectedItem() const {
    const State& s = *m_state;
    // The focus item comes first if it is selected, then a sole selected item. Otherwise the
    // topmost selected one is found by walking the chain, since the set has no order.
    if (s.selectedSet.count(s.focusItem)) return s.focusItem;
    if (s.selectedSet.size() <= 1) return s.selectedSet.empty() ? nullptr : *s.selectedSet.begin();
    for (HWND h = s.first; h;) {
        if (s.selectedSet.count(h)) return h;
        Window* w = win(h);
        h = w ? w->item().next : nullptr;
    }
    return nullptr;
}

int CLumListCtrlView::GetSelectedCount() const { return static_cast<int>(m_state->selectedSet.size()); }

BOOL CLumListCtrlView::KeyNavigate(UINT virtualKey) {
    State& s = *m_state;
    if (!s.count) return FALSE;
    if (virtualKey != VK_UP && virtualKey != VK_DOWN && virtualKey != kVkHome && virtualKey != kVkEnd) return FALSE;
    // Movement starts from the selected item, or from the focus item when nothing is selected.
    HWND current = GetSelectedItem();
    if (!current) current = s.focusItem;
    // Hidden items are skipped: they take no room and cannot be seen.
    auto firstShown = [](HWND from, bool down) -> HWND {
        for (Window* w = win(from); w; w = win(down ? w->item().next : w->item().prev))
            if (w->style & WS_VISIBLE) return w->handle;
        return nullptr;
    };
    HWND target = nullptr;
    // With no starting item, Down acts like Home and Up like End.
    if (virtualKey == kVkHome || (!current && virtualKey == VK_DOWN)) {
        target = firstShown(s.first, true);
    } else if (virtualKey == kVkEnd || (!current && virtualKey == VK_UP)) {
        target = firstShown(s.last, false);
    } else if (Window* at = s.itemWindow(current)) {
        target = virtualKey == VK_DOWN ? firstShown(at->item().next, true) : firstShown(at->item().prev, false);
    }
    // At the end of the list, or with no shown item in that direction, nothing changes and the key
    // counts as unhandled.
    if (!target || target == current) return FALSE;
    bool shift = keyHeld(VK_SHIFT) && (s.style & kListStyleMultiSelect);
    if (shift) {
        // `clickSelect` extends from the existing anchor, while a plain move below sets the anchor
        // to the new item.
        s.clickSelect(target, false, true);
    } else {
        s.anchor = target;
        if (s.setSelection({target}, target)) s.notifySelectionChanged();
    }
    s.ensureVisible(target);
    return TRUE;
}

void CLumListCtrlView::SetScrollMoveFactor(int factor) { m_state->moveFactor = std::max(1, factor); }

BOOL CLumListCtrlView::HasFocus() const {
    HWND focus = focusWindow();
    return focus && m_state->window && isAncestorOrSelf(m_state->window, focus) ? TRUE : FALSE;
}

void CLumListCtrlView::MoveList(float, float y) {
    // The scroll range needs the content height and the page, not where each item sits.
    flushListMetrics();
    m_state->setScrollPos(y);
}

HWND CLumListCtrlView::HitTest(POINTF point) const {
    flushLayouts();
    const State& s = *m_state;
    Window* host = win(s.itemHost);
    if (!host || !isVisible(*host)) return nullptr;
    // Left and top edges belong to a rectangle, right and bottom ones do not, so a point on the
    // border of two stacked items hits the lower one.
    RECTF area = hostRect(*host);
    if (point.x < area.left || point.x >= area.right || point.y < area.top || point.y >= area.bottom) return nullptr;
    // Items are the host's children: their rectangles are the host's origin plus their own place.
    const POINTF origin{area.left, area.top};
    HWND found = nullptr;
    for (HWND h = s.first; h && !found;) {
        Window* w = win(h);
        if (!w) break;
        h = w->item().next;
        if (!(w->style & WS_VISIBLE)) continue;
        // An item that no longer sits directly in the host cannot be placed from the host's
        // origin, so its rectangle is worked out on its own.
        RECTF r = w->parent == s.itemHost ? RECTF{origin.x + w->x, origin.y + w->y, origin.x + w->x + w->w, origin.y + w->y + w->h}
                                          : hostRect(*w);
        if (point.y >= r.top && point.y < r.bottom && point.x >= r.left && point.x < r.right) found = w->handle;
    }
    return found;
}

HWND CLumListCtrlView::GetItemHost() const { return win(m_state->itemHost) ? m_state->itemHost : nullptr; }

void CLumListCtrlView::OnFinalMessage(HWND window) {
    State& s = *m_state;
    // The items went before the container; whatever is left had no window any more.
    s.dropItems();
    s.detachWindows();
    s.window = nullptr;
    s.itemHost = nullptr;
    s.scrollBox = nullptr;
    // `dropItems` leaves these two handles alone, so they are cleared here, and a later
    // `Initialize` starts without them.
    s.focusItem = s.anchor = nullptr;
    s.tearingDown = false;
    s.scrollPos = 0;
    CLumWindowImpl<CLumListCtrlView, CLumWindow>::OnFinalMessage(window);
}

namespace client::lum {

// The list's own reaction to a click on one of its items: the button's release selects.
void listItemClicked(HWND item) {
    Window* w = win(item);
    if (!w || !w->itemOf()) return;
    w->itemOf()->clickSelect(item, keyHeld(VK_CONTROL), keyHeld(VK_SHIFT));
}

}  // namespace client::lum
