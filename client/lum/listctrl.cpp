// The toolkit's list control: items made from a layout object each, stacked top-down in the item
// host, selection, key navigation and scrolling.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "client/lum/liststate.h"
#include "client/lum/windowtree.h"
#include "win/win.h"

using namespace client::lum;

namespace {

constexpr UINT kVkEnd = 0x23;
constexpr UINT kVkHome = 0x24;
constexpr UINT kListStyleMultiSelect = 8;

bool keyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The first scroll box under `root` (tree order), or null.
HWND firstScrollBox(HWND root) {
    for (HWND h : subtree(root))
        if (h != root)
            if (Window* w = win(h); w && w->cls == WindowClass::ScrollBox) return h;
    return nullptr;
}

}  // namespace

// ---- State ----

CLumListCtrlView::State::ItemList::iterator CLumListCtrlView::State::find(HWND item) {
    auto it = byWindow.find(item);
    return it == byWindow.end() ? items.end() : it->second;
}

int CLumListCtrlView::State::indexOf(HWND item) const {
    if (!byWindow.count(item)) return -1;
    int index = 0;
    for (const Item& i : items) {
        if (i.window == item) return index;
        ++index;
    }
    return -1;
}

void CLumListCtrlView::State::layout() {
    layoutDirty = false;
    float y = 0;
    for (const Item& item : items) {
        Window* w = win(item.window);
        if (!w) continue;
        w->x = 0;
        w->y = y - scrollPos;
        if (w->style & WS_VISIBLE) y += w->h;
    }
    // Items follow the width of the window they are in.
    if (Window* host = win(itemHost); host && host->w > 0) {
        std::vector<HWND> resized;
        for (const Item& item : items)
            if (Window* w = win(item.window); w && w->w != host->w) {
                w->w = host->w;
                resized.push_back(item.window);
            }
        for (HWND h : resized)
            if (Window* w = win(h))
                dispatch(h, WM_SIZE, 0, MAKELPARAM(static_cast<int>(std::lround(w->w)), static_cast<int>(std::lround(w->h))));
    }
    contentHeight = y;
    if (Window* box = win(scrollBox)) {
        box->ext().contentHeight = y;
        float range = std::max(0.0f, y - box->h);
        if (scrollPos > range) {
            // The content shrank under the view: scroll back so no empty space shows.
            setScrollPos(range);
        }
    }
}

void CLumListCtrlView::State::setScrollPos(float position) {
    Window* box = win(scrollBox);
    float page = box ? box->h : (win(itemHost) ? win(itemHost)->h : 0);
    float range = std::max(0.0f, contentHeight - page);
    position = std::clamp(position, 0.0f, range);
    if (position == scrollPos) return;
    float delta = position - scrollPos;
    scrollPos = position;
    for (const Item& item : items)
        if (Window* w = win(item.window)) w->y -= delta;
    if (box) {
        box->ext().scrollPos = position;
        float reported = position;
        dispatch(scrollBox, LUM_WM_SCROLLPOSCHANGED, 0, reinterpret_cast<LPARAM>(&reported));
    }
}

void CLumListCtrlView::State::itemDestroyed(HWND item) {
    auto it = find(item);
    if (it == items.end()) return;
    Item gone = *it;
    byWindow.erase(item);
    items.erase(it);
    if (focusItem == item) focusItem = nullptr;
    if (anchor == item) anchor = nullptr;
    markLayoutDirty(this);
    bool wasSelected = gone.object && gone.object->GetSel();
    releaseItem(gone);
    if (wasSelected && !tearingDown) {
        if (bulk) bulkChanged = true;
        else notifySelectionChanged();
    }
}

void CLumListCtrlView::State::releaseItem(const Item& item) {
    if (!item.object) return;
    item.object->m_list = nullptr;
    item.object->Release();
}

bool CLumListCtrlView::State::setSelection(const std::vector<HWND>& selected, HWND focus) {
    bool changed = false;
    const std::unordered_set<HWND> wanted(selected.begin(), selected.end());
    for (const Item& item : items) {
        if (!item.object) continue;
        int want = wanted.count(item.window) ? 1 : 0;
        if (item.object->GetSel() != want) {
            item.object->SetSel(want);
            changed = true;
        }
    }
    if (focus != focusItem) {
        HWND old = focusItem;
        focusItem = focus;
        updateStates(old);
    }
    return changed;
}

void CLumListCtrlView::State::updateStates(HWND old) {
    bool focused = view && view->HasFocus();
    for (HWND h : {old, focusItem}) {
        auto it = find(h);
        if (it == items.end() || !it->object) continue;
        int state = h == focusItem && focused ? LUM_STATE_FOCUS : LUM_STATE_NORMAL;
        if (it->object->GetState() != state) it->object->SetState(state);
    }
}

std::vector<HWND> CLumListCtrlView::State::selectedItems() const {
    std::vector<HWND> out;
    for (const Item& item : items)
        if (item.object && item.object->GetSel()) out.push_back(item.window);
    return out;
}

void CLumListCtrlView::State::clickSelect(HWND item, bool control, bool shift) {
    if (find(item) == items.end()) return;
    bool multi = (style & kListStyleMultiSelect) != 0;
    std::vector<HWND> selected;
    if (multi && shift && anchor && find(anchor) != items.end()) {
        int a = indexOf(anchor), b = indexOf(item);
        if (a > b) std::swap(a, b);
        int index = 0;
        for (const Item& i : items) {
            if (index >= a && index <= b) selected.push_back(i.window);
            ++index;
        }
        if (control) {
            const std::unordered_set<HWND> range(selected.begin(), selected.end());
            for (HWND h : selectedItems())
                if (!range.count(h)) selected.push_back(h);
        }
    } else if (multi && control) {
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
    flushLayouts();
    Window* w = win(item);
    Window* box = win(scrollBox);
    if (!w || !box) return;
    float top = w->y + scrollPos, bottom = top + w->h;
    if (top < scrollPos) setScrollPos(top);
    else if (bottom > scrollPos + box->h) setScrollPos(bottom - box->h);
}

void CLumListCtrlView::State::notifySelectionChanged() {
    if (win(window)) dispatch(window, LUM_WM_LISTSELCHANGED, 0, 0);
}

void CLumListCtrlView::State::detachWindows() {
    if (Window* w = win(window)) w->listOf = nullptr;
    if (Window* w = win(itemHost)) w->hostOf = nullptr;
    for (const Item& item : items)
        if (Window* w = win(item.window)) w->itemOf = nullptr;
    forgetList(this);
}

// ---- CLumListCtrlView ----

CLumListCtrlView::CLumListCtrlView() : m_state(std::make_unique<State>()) { m_state->view = this; }

CLumListCtrlView::~CLumListCtrlView() {
    State& s = *m_state;
    s.detachWindows();
    // The rows' windows stay with their parent; the list only gives up its references.
    auto items = std::move(s.items);
    s.items.clear();
    s.byWindow.clear();
    for (const auto& item : items) s.releaseItem(item);
    UnsubclassWindow();
}

BOOL CLumListCtrlView::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    State& s = *m_state;
    switch (uMsg) {
    case WM_KEYDOWN:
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
    s.detachWindows();
    s.window = m_hWnd;
    s.objectId = objectId;
    s.background = background;
    s.scrollBox = firstScrollBox(m_hWnd);
    s.itemHost = m_hWnd;
    if (Window* box = win(s.scrollBox))
        if (win(box->firstChild)) s.itemHost = box->firstChild;
    container->listOf = &s;
    if (Window* host = win(s.itemHost)) host->hostOf = &s;
    for (const auto& item : s.items)
        if (Window* w = win(item.window)) w->itemOf = &s;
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
    if (host && container && container->model) entry = container->model->find(info.objectId);
    if (!entry || entry->section != Section::Wnd) {
        if (info.item) info.item->Release();
        return nullptr;
    }
    HWND root = buildTree(container->model, *entry, s.itemHost, POINTF{0, 0});
    Window* w = win(root);
    if (info.height > 0) w->h = info.height;
    // Items are as wide as the window they are made in; their insides follow before anyone looks.
    if (host->w > 0 && host->w != w->w) {
        w->w = host->w;
        arrangeChildren(*w, false);
    }
    w->itemOf = &s;

    auto at = s.items.end();
    if (index >= 0 && static_cast<std::size_t>(index) < s.items.size()) {
        // Walk from the nearer end: inserting at the top or the bottom stays cheap.
        if (static_cast<std::size_t>(index) <= s.items.size() / 2) {
            at = s.items.begin();
            std::advance(at, index);
        } else {
            at = s.items.end();
            std::advance(at, -static_cast<std::ptrdiff_t>(s.items.size() - static_cast<std::size_t>(index)));
        }
    }
    auto it = s.items.insert(at, State::Item{root, info.item, w->h});
    s.byWindow.emplace(root, it);
    if (info.item) info.item->m_list = this;
    markLayoutDirty(&s);

    announceTree(root, info.item);
    if (!win(root)) return nullptr;  // a creation handler destroyed it
    if (info.item && info.item->m_hWnd == root) info.item->Init(info.text, info.param);
    return win(root) ? root : nullptr;
}

BOOL CLumListCtrlView::DeleteItem(HWND item, BOOL) {
    if (m_state->find(item) == m_state->items.end()) return FALSE;
    destroyTree(item);
    return TRUE;
}

void CLumListCtrlView::DeleteAllItems() {
    State& s = *m_state;
    std::vector<HWND> all;
    all.reserve(s.items.size());
    for (const auto& item : s.items) all.push_back(item.window);
    s.bulk = true;
    s.bulkChanged = false;
    for (HWND h : all) {
        if (s.find(h) == s.items.end()) continue;
        if (!destroyTree(h)) {
            // Already going: drop it from the list anyway.
            s.itemDestroyed(h);
        }
    }
    s.bulk = false;
    s.setScrollPos(0);
    if (s.bulkChanged) s.notifySelectionChanged();
}

int CLumListCtrlView::GetItemCount() const { return static_cast<int>(m_state->items.size()); }

HWND CLumListCtrlView::GetFirstItem() const { return m_state->items.empty() ? nullptr : m_state->items.front().window; }

HWND CLumListCtrlView::GetNextItem(HWND item) const {
    auto it = m_state->find(item);
    if (it == m_state->items.end()) return nullptr;
    ++it;
    return it == m_state->items.end() ? nullptr : it->window;
}

HWND CLumListCtrlView::GetItem(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_state->items.size()) return nullptr;
    auto it = m_state->items.begin();
    std::advance(it, index);
    return it->window;
}

int CLumListCtrlView::GetItemIndex(HWND item) const { return m_state->indexOf(item); }

CListItem* CLumListCtrlView::GetItemData(HWND item) const {
    auto it = m_state->find(item);
    return it == m_state->items.end() ? nullptr : it->object;
}

void CLumListCtrlView::SetSelItem(HWND item, BOOL keepOthers) {
    State& s = *m_state;
    if (s.find(item) == s.items.end()) return;
    std::vector<HWND> selected;
    if (keepOthers && (s.style & kListStyleMultiSelect)) selected = s.selectedItems();
    if (std::find(selected.begin(), selected.end(), item) == selected.end()) selected.push_back(item);
    s.anchor = item;
    if (s.setSelection(selected, item)) s.notifySelectionChanged();
}

void CLumListCtrlView::SelectAllItems() {
    State& s = *m_state;
    std::vector<HWND> all;
    if (s.style & kListStyleMultiSelect) {
        for (const auto& item : s.items) all.push_back(item.window);
    } else if (!s.items.empty()) {
        all.push_back(s.focusItem ? s.focusItem : s.items.front().window);
    }
    HWND focus = s.focusItem ? s.focusItem : (all.empty() ? nullptr : all.front());
    if (s.setSelection(all, focus)) s.notifySelectionChanged();
}

void CLumListCtrlView::ClearSelection() {
    if (m_state->setSelection({}, m_state->focusItem)) m_state->notifySelectionChanged();
}

HWND CLumListCtrlView::GetSelectedItem() const {
    const State& s = *m_state;
    if (s.focusItem) {
        auto it = s.byWindow.find(s.focusItem);
        if (it != s.byWindow.end() && it->second->object && it->second->object->GetSel()) return s.focusItem;
    }
    for (const auto& item : s.items)
        if (item.object && item.object->GetSel()) return item.window;
    return nullptr;
}

int CLumListCtrlView::GetSelectedCount() const { return static_cast<int>(m_state->selectedItems().size()); }

BOOL CLumListCtrlView::KeyNavigate(UINT virtualKey) {
    State& s = *m_state;
    if (s.items.empty()) return FALSE;
    if (virtualKey != VK_UP && virtualKey != VK_DOWN && virtualKey != kVkHome && virtualKey != kVkEnd) return FALSE;
    HWND current = GetSelectedItem();
    if (!current) current = s.focusItem;
    // Hidden items are skipped: they take no room and cannot be seen.
    auto visible = [](HWND h) {
        Window* w = win(h);
        return w && (w->style & WS_VISIBLE);
    };
    HWND target = nullptr;
    if (virtualKey == kVkHome || (!current && virtualKey == VK_DOWN)) {
        for (const auto& item : s.items)
            if (visible(item.window)) {
                target = item.window;
                break;
            }
    } else if (virtualKey == kVkEnd || (!current && virtualKey == VK_UP)) {
        for (auto it = s.items.rbegin(); it != s.items.rend(); ++it)
            if (visible(it->window)) {
                target = it->window;
                break;
            }
    } else {
        auto it = s.find(current);
        if (virtualKey == VK_DOWN) {
            for (++it; it != s.items.end(); ++it)
                if (visible(it->window)) {
                    target = it->window;
                    break;
                }
        } else {
            while (it != s.items.begin()) {
                --it;
                if (visible(it->window)) {
                    target = it->window;
                    break;
                }
            }
        }
    }
    if (!target || target == current) return FALSE;
    bool shift = keyDown(VK_SHIFT) && (s.style & kListStyleMultiSelect);
    if (shift) {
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
    flushLayouts();
    m_state->setScrollPos(y);
}

HWND CLumListCtrlView::HitTest(POINTF point) const {
    flushLayouts();
    const State& s = *m_state;
    Window* host = win(s.itemHost);
    if (!host || !isVisible(*host)) return nullptr;
    RECTF area = hostRect(*host);
    if (point.x < area.left || point.x >= area.right || point.y < area.top || point.y >= area.bottom) return nullptr;
    for (const auto& item : s.items) {
        Window* w = win(item.window);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        RECTF r = hostRect(*w);
        if (point.y >= r.top && point.y < r.bottom && point.x >= r.left && point.x < r.right) return item.window;
    }
    return nullptr;
}

HWND CLumListCtrlView::GetItemHost() const { return win(m_state->itemHost) ? m_state->itemHost : nullptr; }

void CLumListCtrlView::OnFinalMessage(HWND window) {
    State& s = *m_state;
    // The items went before the container; whatever is left had no window any more.
    auto items = std::move(s.items);
    s.items.clear();
    s.byWindow.clear();
    for (const auto& item : items) s.releaseItem(item);
    s.detachWindows();
    s.window = nullptr;
    s.itemHost = nullptr;
    s.scrollBox = nullptr;
    s.focusItem = s.anchor = nullptr;
    s.tearingDown = false;
    s.scrollPos = 0;
    CLumWindowImpl<CLumListCtrlView, CLumWindow>::OnFinalMessage(window);
}

namespace client::lum {

// The list's own reaction to a click on one of its items: the button's release selects.
void listItemClicked(HWND item) {
    Window* w = win(item);
    if (!w || !w->itemOf) return;
    w->itemOf->clickSelect(item, keyDown(VK_CONTROL), keyDown(VK_SHIFT));
}

}  // namespace client::lum
