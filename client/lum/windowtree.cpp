#include "client/lum/windowtree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

#include "client/lum/liststate.h"
#include "client/record/transcript.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"

namespace client::lum {
namespace detail {

HWND Table::allocate(Pool pool) {
    FreeSlots& slots = free[static_cast<std::size_t>(pool)];
    if (slots.empty()) {
        // A chunk of the pool's own.
        const auto base = static_cast<std::uint32_t>(chunks.size() * kChunkSize);
        chunks.push_back(std::make_unique<Slot[]>(kChunkSize));
        itemChunks.push_back(pool == Pool::ListItems ? std::make_unique<ItemLinks[]>(kChunkSize) : nullptr);
        chunkPool.push_back(pool);
        liveGeneration.resize(base + kChunkSize, 0);
        generation.resize(base + kChunkSize, 1);
        slots.addRange(base, kChunkSize);
    }
    const std::uint32_t index = slots.takeLowest();
    // A freed record was left blank but for its handle, so only that is written here; the new
    // window writes what it has.
    Slot& slot = at(index);
    liveGeneration[index] = generation[index];
    ++live;
    auto value = (static_cast<std::uint64_t>(generation[index]) << 32) | (std::uint64_t(index) + 1);
    HWND handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    slot.window.handle = handle;
    if (pool == Pool::ListItems) {
        slot.window.itemSlot = true;
        itemAt(index) = ItemLinks{};
    }
    return handle;
}

void Table::release(HWND handle) {
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    auto index = static_cast<std::uint32_t>(value & 0xFFFFFFFFu) - 1;
    Slot& slot = at(index);
#if defined(_WIN32)
    if (slot.window.extra && slot.window.extra->nativeWindow)
        std::erase_if(natives, [&](const auto& n) { return n.second == handle; });
#endif
    // The record is left blank for its next window, while it is still at hand.
    const ResourceModel* model = modelOf(slot.window);
    Window& w = slot.window;
    w.extra.reset();
    w.text.reset();
    w.parent = w.firstChild = w.next = w.prev = nullptr;
    w.entry = nullptr;
    w.ctrlId = 0;
    w.style = 0;
    w.delegate = LumDelegate{};
    w.x = w.y = w.w = w.h = 0;
    w.childCount = 0;
    w.laidW = w.laidH = w.contentBottom = 0;
    w.dpi = 96;
    w.cls = WindowClass::Window;
    w.native = w.popup = w.destroying = w.itemSlot = w.listed = w.moreDelegates = false;
    if (model) dropModel(model);
    liveGeneration[index] = 0;
    if (++generation[index] == 0) generation[index] = 1;
    free[static_cast<std::size_t>(chunkPool[index >> kChunkBits])].add(index);
    --live;
}

void Table::holdModel(const std::shared_ptr<const ResourceModel>& model, std::size_t windows) {
    for (auto it = models.rbegin(); it != models.rend(); ++it)
        if (it->model == model) {
            it->windows += windows;
            return;
        }
    models.push_back(HeldModel{model, windows});
}

void Table::dropModel(const ResourceModel* model) {
    for (auto it = models.begin(); it != models.end(); ++it)
        if (it->model.get() == model) {
            if (--it->windows == 0) {
                // The layout may go with its last window: it leaves the list first.
                std::shared_ptr<const ResourceModel> last = std::move(it->model);
                models.erase(it);
            }
            return;
        }
}

const std::shared_ptr<const ResourceModel>& Table::heldModel(const ResourceModel* model) const {
    static const std::shared_ptr<const ResourceModel> none;
    for (const HeldModel& held : models)
        if (held.model.get() == model) return held.model;
    return none;
}

#if defined(_WIN32)
Window* Table::ofNative(HWND real) {
    for (const auto& [native, handle] : natives)
        if (native == real) return get(handle);
    return nullptr;
}
#endif

}  // namespace detail

void OwnText::assign(std::wstring_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    if (m_block && m_block->capacity >= size) {
        // The text may be the window's own, or part of it.
        std::char_traits<wchar_t>::move(m_block->chars, text.data(), size);
    } else {
        // Room for a few more characters: an edit field's text grows one at a time.
        const std::uint32_t capacity = size < 8 ? 8 : size;
        void* memory = ::operator new(offsetof(Block, chars) + (std::size_t{capacity} + 1) * sizeof(wchar_t));
        auto* block = static_cast<Block*>(memory);
        block->capacity = capacity;
        std::char_traits<wchar_t>::copy(block->chars, text.data(), size);
        reset();
        m_block = block;
    }
    m_block->size = size;
    m_block->chars[size] = L'\0';
}

void OwnText::reset() {
    if (!m_block) return;
    ::operator delete(m_block);
    m_block = nullptr;
}

namespace {

using detail::Slot;
using detail::Table;
using detail::kChunkBits;
using detail::kChunkSize;
using detail::table;

HWND g_focus = nullptr;
// Every link and unlink of a window counts here: what was worked out from the tree's shape holds
// while the count stays the same.
std::uint64_t g_treeChanges = 0;
// The focused window and its ancestors, found again only when the focus or the tree has changed
// since: a list hides thousands of rows in one pass, and each asks whether it holds the focus.
struct FocusAncestors {
    HWND focus = nullptr;
    std::uint64_t treeChanges = 0;
    std::vector<HWND> chain;
};
FocusAncestors g_focusAncestors;
PopupState g_popup;
// Lists with something to settle, in the order they were marked.
std::vector<CLumListCtrlView::State*> g_dirtyLists;

void link(Window& child, HWND parent) {
    ++g_treeChanges;
    child.parent = parent;
    Window* p = win(parent);
    if (!p) return;
    p->contentBottom = std::max(p->contentBottom, child.y + child.h);
    if (Window* first = win(p->firstChild)) {
        // The first child's prev is the last child.
        if (Window* last = win(first->prev)) last->next = child.handle;
        child.prev = first->prev;
        first->prev = child.handle;
    } else {
        p->firstChild = child.handle;
        child.prev = child.handle;
    }
    ++p->childCount;
}

void unlink(Window& child) {
    ++g_treeChanges;
    Window* p = win(child.parent);
    if (p) {
        Window* first = win(p->firstChild);
        if (first == &child) {
            p->firstChild = child.next;
            if (Window* next = win(child.next)) next->prev = child.prev;
        } else {
            if (Window* prev = win(child.prev)) prev->next = child.next;
            if (Window* next = win(child.next)) next->prev = child.prev;
            else if (first) first->prev = child.prev;  // it was the last
        }
        if (p->childCount) --p->childCount;
    }
    child.parent = child.prev = child.next = nullptr;
}

// The caller holds the model for the windows it made (Table::holdModel).
HWND makeWindow(const Entry& entry, HWND parent, float x, float y, detail::Pool pool = detail::Pool::Windows) {
    HWND handle = table().allocate(pool);
    Window& w = *win(handle);
    w.entry = &entry;
    w.cls = entry.cls;
    w.ctrlId = entry.ctrlId;
    w.style = entry.style;
    w.x = x;
    w.y = y;
    w.w = entry.rect.right - entry.rect.left;
    w.h = entry.rect.bottom - entry.rect.top;
    w.laidW = w.w;
    w.laidH = w.h;
    if (Window* p = win(parent)) w.dpi = p->dpi;
    link(w, parent);
    return handle;
}

void buildChildren(const Entry& entry, HWND handle, std::size_t& count) {
    for (const Entry* child : entry.children) {
        HWND made = makeWindow(*child, handle, child->rect.left - entry.rect.left, child->rect.top - entry.rect.top);
        ++count;
        if (!child->children.empty()) buildChildren(*child, made, count);
    }
}

}  // namespace

std::size_t liveWindowCount() { return table().live; }

HWND buildTree(const std::shared_ptr<const ResourceModel>& model, const Entry& entry, HWND parent,
               std::optional<POINTF> position, bool listItem) {
    float x = 0, y = 0;
    if (position) {
        x = position->x;
        y = position->y;
    } else {
        if (entry.parent) {
            x = entry.rect.left - entry.parent->rect.left;
            y = entry.rect.top - entry.parent->rect.top;
        }
        // An object made again inside the window of its own design parent (one more item of a
        // drop-down) goes below what that window holds.
        if (Window* p = win(parent); p && p->entry && entry.parent && p->objectId() == entry.parent->number)
            y = p->contentBottom;
    }
    HWND root = makeWindow(entry, parent, x, y, listItem ? detail::Pool::ListItems : detail::Pool::Windows);
    std::size_t count = 1;
    buildChildren(entry, root, count);
    table().holdModel(model, count);
    fitButtonsToText(root);
    return root;
}

void announceTree(HWND root, ILumWindowFactory* factory) {
    if (factory && win(root)) factory->OnWindowCreated(root);
    HandleBuffer tree;
    subtreeInto(root, tree.windows);
    for (HWND h : tree.windows)
        if (win(h)) dispatch(h, WM_CREATE, 0, 0);
}

HWND createNativeWindow(const std::wstring& name, RECTF rect, HWND parent, bool popup) {
    HWND handle = table().allocate();
    Window& w = *win(handle);
    w.cls = WindowClass::Native;
    w.native = true;
    w.popup = popup;
    w.style = popup ? 0 : WS_VISIBLE;
    w.x = rect.left;
    w.y = rect.top;
    w.w = rect.right - rect.left;
    w.h = rect.bottom - rect.top;
    w.laidW = w.w;
    w.laidH = w.h;
    w.ext().note().name = name;
    if (!popup) link(w, parent);
    else w.parent = nullptr;
    attachNative(w);
    return handle;
}

namespace {
// Pre-order, by recursion: trees are a few levels deep, and no stack of its own has to grow.
void collectSubtree(const Window& w, std::vector<HWND>& out) {
    out.push_back(w.handle);
    for (HWND c = w.firstChild; c;) {
        const Window* cw = win(c);
        if (!cw) break;
        collectSubtree(*cw, out);
        c = cw->next;
    }
}
}  // namespace

std::vector<HWND> subtree(HWND root) {
    std::vector<HWND> out;
    subtreeInto(root, out);
    return out;
}

void subtreeInto(HWND root, std::vector<HWND>& out) {
    const Window* w = win(root);
    if (!w) return;
    out.reserve(out.size() + w->childCount + 1);
    collectSubtree(*w, out);
}

bool isAncestorOrSelf(HWND ancestor, HWND window) {
    for (Window* w = win(window); w; w = win(w->parent))
        if (w->handle == ancestor) return true;
    return false;
}

namespace {
// Whether `window` is the focused window or one of its ancestors (so that hiding or destroying it
// takes the focus along).
bool holdsFocus(HWND window) {
    if (!g_focus) return false;
    FocusAncestors& a = g_focusAncestors;
    if (a.focus != g_focus || a.treeChanges != g_treeChanges) {
        a.chain.clear();
        for (Window* w = win(g_focus); w; w = win(w->parent)) a.chain.push_back(w->handle);
        a.focus = g_focus;
        a.treeChanges = g_treeChanges;
    }
    return std::find(a.chain.begin(), a.chain.end(), window) != a.chain.end();
}
}  // namespace

HWND nativeHost(HWND window) {
    for (Window* w = win(window); w; w = win(w->parent))
        if (w->native) return w->handle;
    return nullptr;
}

#if defined(_WIN32)
namespace {

// The real window's rectangle: on the screen for a top-level window, else in the client area of the
// native window hosting its parent, in pixels; and its client area in the toolkit's units.
std::pair<RECT, SIZE> nativePlace(const Window& w) {
    const float scale = pixelsPerUnit(w);
    POINTF at = screenOrigin(w.handle);
    if (Window* parent = win(w.parent)) {
        const POINTF base = screenOrigin(nativeHost(parent->handle));
        at = POINTF{at.x - base.x, at.y - base.y};
    }
    const LONG left = std::lround(at.x), top = std::lround(at.y);
    const RECT rect{left, top, left + std::lround(w.w * scale), top + std::lround(w.h * scale)};
    return {rect, SIZE{std::lround(w.w), std::lround(w.h)}};
}

NativeWindow* realOf(const Window& w) { return w.extra ? w.extra->nativeWindow.get() : nullptr; }

}  // namespace

void attachNative(Window& window) {
    if (!window.native || realOf(window)) return;
    Window* host = win(window.parent) ? win(nativeHost(window.parent)) : nullptr;
    const NativeWindow* parent = host ? realOf(*host) : nullptr;
    const HWND handle = window.handle;
    const auto [rect, client] = nativePlace(window);
    // Someone moved the real window (the module's MoveWindow): the toolkit moves its own, as it
    // does for a MoveWindow on the toolkit's handle, and the real one takes the toolkit's place again.
    auto onMoved = [handle](const RECT& r) {
        lumSetWindowPos(handle, nullptr, static_cast<float>(r.left), static_cast<float>(r.top),
                        static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top),
                        SWP_NOZORDER | SWP_NOACTIVATE);
        if (Window* w = win(handle)) syncNative(*w);
    };
    auto real = std::make_unique<NativeWindow>(parent, rect, std::move(onMoved), client);
    if (!real->handle()) return;  // no desktop: the toolkit's handle stands for it
    table().natives.emplace_back(real->handle(), handle);
    window.ext().nativeWindow = std::move(real);
    syncNative(window);
}

void syncNative(Window& window) {
    NativeWindow* real = realOf(window);
    if (!real) return;
    const auto [rect, client] = nativePlace(window);
    real->place(rect, client);
    real->show((window.style & WS_VISIBLE) != 0);
}

HWND nativeHandle(HWND native) {
    Window* w = win(native);
    if (!w) return nullptr;
    // Whatever moved since (an ancestor, the DPI), the real windows stand where the toolkit's do.
    std::vector<Window*> chain;
    for (Window* n = w; n; n = win(n->parent))
        if (n->native) chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) syncNative(**it);
    NativeWindow* real = realOf(*w);
    return real ? real->handle() : w->handle;
}
#else
void attachNative(Window&) {}
void syncNative(Window&) {}
HWND nativeHandle(HWND native) { return win(native) ? native : nullptr; }
#endif

namespace {
// WM_DESTROY to the window, then to its children as they are when their turn comes (a handler may
// have destroyed some or made others meanwhile: a panel empties its list first, so the rows are not
// visited at all). Every window reached is appended to `reached`, parents first. The toolkit's own
// handling has nothing to do for the message: a window nobody subclassed is not sent it.
void sendDestroy(HWND handle, std::vector<HWND>& reached) {
    Window* w = win(handle);
    if (!w || w->destroying) return;
    w->destroying = true;
    reached.push_back(handle);
    if (!w->chain().empty()) {
        dispatch(handle, WM_DESTROY, 0, 0);
        w = win(handle);
        if (!w) return;
    }
    for (HWND child = w->firstChild; child;) {
        sendDestroy(child, reached);
        // A window being destroyed stays until its WM_NCDESTROY, so its place among its siblings
        // still tells which comes next, unless a handler moved it elsewhere.
        if (const Window* done = win(child); done && done->parent == handle) {
            child = done->next;
            continue;
        }
        child = nullptr;
        if (const Window* self = win(handle))
            for (HWND c = self->firstChild; c;) {
                const Window* cw = win(c);
                if (!cw) break;
                if (!cw->destroying) {
                    child = c;
                    break;
                }
                c = cw->next;
            }
    }
}
}  // namespace

namespace {
std::vector<std::vector<HWND>> g_spareHandles;
constexpr std::size_t kKeptHandles = 256;  // a larger buffer (a whole panel's windows) goes
}  // namespace

HandleBuffer::HandleBuffer() {
    if (g_spareHandles.empty()) return;
    windows = std::move(g_spareHandles.back());
    g_spareHandles.pop_back();
}

HandleBuffer::~HandleBuffer() {
    if (windows.capacity() > kKeptHandles) return;
    windows.clear();
    g_spareHandles.push_back(std::move(windows));
}

bool destroyTree(HWND root) {
    Window* r = win(root);
    if (!r || r->destroying) return false;
    // Lists that go with the tree tell nobody of the selection their items take with them.
    for (CLumListCtrlView::State* list : liveLists())
        if (list->window && isAncestorOrSelf(root, list->window)) list->tearingDown = true;
    if (holdsFocus(root)) setFocusWindow(nullptr);
    if (g_popup.popup && (isAncestorOrSelf(root, g_popup.popup) || isAncestorOrSelf(root, g_popup.button))) {
        HWND popup = g_popup.popup;
        g_popup = {};
        record("lum.popup.close", {{"popup", describe(popup)}, {"reason", "destroyed"}});
    }
    HandleBuffer reached;
    std::vector<HWND>& all = reached.windows;
    sendDestroy(root, all);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window* w = win(*it);
        if (!w) continue;
        if (!w->chain().empty()) {
            dispatch(*it, WM_NCDESTROY, 0, 0);
            w = win(*it);
            if (!w) continue;
        }
        if (CLumListCtrlView::State* list = w->itemOf()) list->itemDestroyed(*it);
        if (w->listed) {
            if (w->hostOf()) w->hostOf()->itemHost = nullptr;
            if (w->listOf()) w->listOf()->window = nullptr;
            if (w->hostOf()) forgetList(w->hostOf());
        }
        // Children made while the window was going go with it.
        for (;;) {
            Window* self = win(*it);
            HWND child = self ? self->firstChild : nullptr;
            if (!self || !child) break;
            if (!win(child)) {
                self->firstChild = nullptr;
                self->childCount = 0;
                break;
            }
            if (!destroyTree(child))
                if (Window* c = win(child)) unlink(*c);
        }
        w = win(*it);
        if (!w) continue;
        unlink(*w);
        table().release(*it);
    }
    return true;
}

LRESULT dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (handled) *handled = false;
    Window* w = win(window);
    if (!w) return 0;
    const bool final = message == WM_NCDESTROY;
    const DelegateChain handlers = w->chain();
    const std::size_t count = handlers.size();
    if (count == 1) {
        // Most windows have one handler: nothing can have taken it away before it is called, so it
        // needs no copy of the chain to be checked against.
        const LumDelegate only = *handlers.begin();
        LRESULT result = 0;
        const BOOL taken = only.process(only.object, window, message, wParam, lParam, result);
        if (taken && !final) {
            if (handled) *handled = true;
            return result;
        }
    } else if (count > 1) {
        // A copy of the chain as it is now: a handler may add or remove handlers while it runs, and
        // a handler removed meanwhile is not called.
        LumDelegate inlineCopy[6];
        std::vector<LumDelegate> heapCopy;
        LumDelegate* chain = inlineCopy;
        if (count > 6) {
            heapCopy.assign(handlers.begin(), handlers.end());
            chain = heapCopy.data();
        } else {
            std::copy(handlers.begin(), handlers.end(), inlineCopy);
        }
        for (std::size_t i = count; i-- > 0;) {
            w = win(window);
            if (!w) return 0;
            if (const DelegateChain now = w->chain(); std::find(now.begin(), now.end(), chain[i]) == now.end())
                continue;
            LRESULT result = 0;
            BOOL taken = chain[i].process(chain[i].object, window, message, wParam, lParam, result);
            if (taken && !final) {
                if (handled) *handled = true;
                return result;
            }
        }
    }
    w = win(window);
    if (!w) return 0;
    bool own = false;
    LRESULT result = defaultProcess(*w, message, wParam, lParam, own);
    if (handled) *handled = own;
    return result;
}

namespace {

void queue(CLumListCtrlView::State* list) {
    if (list->queued) return;
    list->queued = true;
    g_dirtyLists.push_back(list);
}

bool hasWork(const CLumListCtrlView::State& list, bool place) {
    return list.widthsDirty || list.clampDirty || (place && list.placeDirty);
}

void settleLists(bool place) {
    // Settling dispatches (WM_SIZE, scroll notifications), and handlers may mark or forget lists
    // meanwhile: look for work afresh after each one.
    for (;;) {
        auto it = std::find_if(g_dirtyLists.begin(), g_dirtyLists.end(),
                               [&](const CLumListCtrlView::State* l) { return hasWork(*l, place); });
        if (it == g_dirtyLists.end()) break;
        (*it)->settle(place);
    }
    std::erase_if(g_dirtyLists, [](CLumListCtrlView::State* l) {
        if (hasWork(*l, true)) return false;
        l->queued = false;
        return true;
    });
}

}  // namespace

void markLayoutDirty(CLumListCtrlView::State* list) {
    if (!list) return;
    list->widthsDirty = list->clampDirty = list->placeDirty = true;
    queue(list);
}

void markItemsMoved(CLumListCtrlView::State* list) {
    if (!list) return;
    list->clampDirty = list->placeDirty = true;
    queue(list);
}

void forgetList(CLumListCtrlView::State* list) {
    if (!list->queued) return;
    list->queued = false;
    std::erase(g_dirtyLists, list);
}

void flushLayouts() {
    if (!g_dirtyLists.empty()) settleLists(true);
}

void flushListMetrics() {
    if (!g_dirtyLists.empty()) settleLists(false);
}

POINTF originInHost(const Window& window) {
    POINTF p{0, 0};
    for (const Window* w = &window; w && !w->native; w = win(w->parent)) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

RECTF hostRect(const Window& window) {
    if (window.native) return RECTF{0, 0, window.w, window.h};
    POINTF p = originInHost(window);
    return RECTF{p.x, p.y, p.x + window.w, p.y + window.h};
}

float pixelsPerUnit(const Window& window) { return window.dpi ? static_cast<float>(window.dpi) / 96.0f : 1.0f; }

POINTF screenOrigin(HWND handle) {
    Window* w = win(handle);
    if (!w) return {0, 0};
    if (!w->native) return toScreen(nativeHost(handle), originInHost(*w));
    Window* parent = win(w->parent);
    // A top-level window's place is on the screen already.
    if (!parent) return {w->x, w->y};
    // A child native window's place is in its parent's client area, in the parent's units.
    POINTF at = parent->native ? POINTF{0, 0} : originInHost(*parent);
    return toScreen(nativeHost(parent->handle), {at.x + w->x, at.y + w->y});
}

POINTF toScreen(HWND native, POINTF point) {
    Window* n = win(native);
    if (!n) return point;
    const POINTF origin = screenOrigin(native);
    const float scale = pixelsPerUnit(*n);
    return {origin.x + point.x * scale, origin.y + point.y * scale};
}

bool isVisible(const Window& window) {
    for (const Window* w = &window; w; w = win(w->parent))
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

void restack(HWND parent) {
    Window* p = win(parent);
    if (!p || !p->entry) return;
    if (p->entry->horizontalFlow) {
        float x = p->entry->padding[0];
        forEachChild(*p, [&](Window& c) {
            if (!(c.style & WS_VISIBLE) || c.popup) return;
            float left = c.entry ? c.entry->margin[0] : 0, right = c.entry ? c.entry->margin[2] : 0;
            c.x = x + left;
            x = c.x + c.w + right;
        });
        // The row grows to hold what it shows (a button outside it could not be reached); its
        // buttons do not follow that change as they would a resize.
        const float needed = x + p->entry->padding[2];
        if (needed > p->w) p->w = p->laidW = needed;
        return;
    }
    if (!p->entry->verticalFlow) return;
    float y = p->entry->padding[1];
    forEachChild(*p, [&](Window& c) {
        if (!(c.style & WS_VISIBLE) || c.popup) return;
        float top = c.entry ? c.entry->margin[1] : 0, bottom = c.entry ? c.entry->margin[3] : 0;
        c.y = y + top;
        y = c.y + c.h + bottom;
    });
}

void setVisible(Window& window, bool visible) { setVisible(window.handle, window, visible); }

void setVisible(HWND handle, Window& window, bool visible) {
    bool was = (window.style & WS_VISIBLE) != 0;
    if (was == visible) return;
    if (visible) window.style |= WS_VISIBLE;
    else window.style &= ~WS_VISIBLE;
    // An item's parent is the window its list makes items in: a list's showing and hiding of its
    // items reads no more of their records than the style, size and list.
    HWND parent;
    if (CLumListCtrlView::State* list = window.itemOf()) {
        const float room = window.h;
        list->roomChanged(visible ? 0 : room, visible ? room : 0);
        markItemsMoved(list);
        parent = list->itemHost ? list->itemHost : window.parent;
    } else {
        parent = window.parent;
    }
    restack(parent);
    if (window.native) syncNative(window);
    if (!visible && holdsFocus(handle)) setFocusWindow(nullptr);
    dispatch(handle, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
}

namespace {
// `origin` is where w's parent sits in the native host: a list's host has many items, and each
// would otherwise walk up its ancestors for its rectangle.
HWND hitIn(const Window& w, POINTF point, POINTF origin) {
    if (!(w.style & WS_VISIBLE)) return nullptr;
    const POINTF at = w.native ? POINTF{0, 0} : POINTF{origin.x + w.x, origin.y + w.y};
    if (!w.native && (point.x < at.x || point.x >= at.x + w.w || point.y < at.y || point.y >= at.y + w.h))
        return nullptr;
    CLumListCtrlView::State* list = w.hostOf();
    if (list && !list->placeDirty && list->placedOrder.size() != list->count && w.childCount == list->count)
        list->placedOrder = list->itemList();
    if (list && !list->placeDirty && list->placedOrder.size() == list->count && w.childCount == list->count) {
        // Only the list's items are in it, placed top-down without overlapping: the one under the
        // point is found by its place, as walking them all from the last would find it.
        const auto& order = list->placedOrder;
        const float y = point.y - at.y;
        auto after = std::upper_bound(order.begin(), order.end(), y, [](float value, HWND h) {
            const Window* item = win(h);
            return item && value < item->y;
        });
        // Hidden items sit where the next one starts and the one before ends there: only the last
        // item starting at or above the point can hold it.
        if (after != order.begin())
            if (const Window* item = win(*(after - 1)); item && item->parent == w.handle)
                if (HWND hit = hitIn(*item, point, at)) return hit;
    } else {
        for (HWND c = w.lastChild(); c;) {
            Window* cw = win(c);
            if (!cw) break;
            if (!cw->native)
                if (HWND hit = hitIn(*cw, point, at)) return hit;
            c = c == w.firstChild ? nullptr : cw->prev;
        }
    }
    // Static texts and pictures take no pointer input, as on Windows.
    if (!w.native && w.cls == WindowClass::Static) return nullptr;
    // A plain container paints nothing of its own: the pointer goes through it to what lies below.
    bool container = w.cls == WindowClass::Window || w.cls == WindowClass::Manage;
    bool background = (w.extra && w.extra->bkPic && *w.extra->bkPic) || (w.entry && w.entry->bkPic);
    if (!w.native && container && !background && !w.itemOf()) return nullptr;
    return w.handle;
}
}  // namespace

HWND windowAt(HWND native, POINTF point) {
    flushLayouts();
    Window* w = win(native);
    if (!w) return nullptr;
    if (point.x < 0 || point.y < 0 || point.x >= w->w || point.y >= w->h) return nullptr;
    return hitIn(*w, point, POINTF{0, 0});
}

std::wstring attrText(const Window& window, AttrId id) {
    if (id == attr::Text && window.text.has()) return std::wstring(window.text.view());
    if (window.extra) {
        const WindowExtra& e = *window.extra;
        if (e.notes && id == attr::Hint && e.notes->hint) return *e.notes->hint;
        if (e.notes && id == attr::AccText && e.notes->accText) return *e.notes->accText;
    }
    if (window.entry)
        if (const std::wstring* v = window.entry->find(id)) return *v;
    return {};
}

std::wstring textOf(const Window& window) { return std::wstring(textViewOf(window)); }

std::wstring_view textViewOf(const Window& window) {
    if (window.native && !window.entry)
        return window.extra && window.extra->notes ? std::wstring_view(window.extra->notes->name) : std::wstring_view();
    if (window.text.has()) return window.text.view();
    if (window.entry)
        if (const std::wstring* v = window.entry->find(attr::Text)) return *v;
    return {};
}

LumFont fontOf(const Window& window) {
    for (const Window* w = &window; w; w = win(w->parent))
        if (w->entry && w->entry->font) return *w->entry->font;
    return LumFont{L"Segoe UI", 10};
}

float fontSizeOf(const Window& window) {
    for (const Window* w = &window; w; w = win(w->parent))
        if (w->entry && w->entry->font) return w->entry->font->size;
    return 10;
}

std::uint32_t textColorOf(const Window& window) {
    if (window.extra && window.extra->textColor) return *window.extra->textColor;
    if (window.entry && window.entry->textColor) return *window.entry->textColor;
    return 0xFF000000u;
}

HWND focusWindow() {
    if (g_focus && !win(g_focus)) g_focus = nullptr;
    return g_focus;
}

namespace {
std::vector<CLumListCtrlView::State*> listsAround(HWND window) {
    std::vector<CLumListCtrlView::State*> lists;
    for (Window* w = win(window); w; w = win(w->parent))
        if (w->listOf()) lists.push_back(w->listOf());
    return lists;
}
}  // namespace

void setFocusWindow(HWND window) {
    if (window && !win(window)) return;
    HWND old = focusWindow();
    if (old == window) return;
    auto before = listsAround(old);
    auto after = listsAround(window);
    g_focus = window;
    if (window) {
        Window* w = win(window);
        record("lum.focus", {{"window", describe(window)}, {"id", std::to_string(w->ctrlId)}});
    } else {
        record("lum.focus", {{"window", ""}, {"id", "0"}});
    }
    if (old) dispatch(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    for (auto* list : before)
        if (std::find(after.begin(), after.end(), list) == after.end() && list->window && list->window != old)
            dispatch(list->window, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && g_focus == window) {
        dispatch(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        for (auto* list : after)
            if (std::find(before.begin(), before.end(), list) == before.end() && list->window &&
                list->window != window)
                dispatch(list->window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
}

PopupState openPopup() {
    if (g_popup.popup && !win(g_popup.popup)) g_popup = {};
    return g_popup;
}

void showPopup(HWND popup, HWND button) {
    Window* p = win(popup);
    if (!p) return;
    if (openPopup().popup && g_popup.popup != popup) closePopup(false);
    // It pops up on the screen: a drop-down that would hang over an edge moves in, as menus do.
    if (p->native && !win(p->parent)) {
        const RECTF area = screen();
        p->x = std::max(area.left, std::min(p->x, area.right - p->w));
        p->y = std::max(area.top, std::min(p->y, area.bottom - p->h));
    }
    g_popup = {popup, button};
    record("lum.popup.show", {{"popup", describe(popup)}, {"button", describe(button)}});
    setVisible(*p, true);
}

void closePopup(bool restoreFocus) {
    PopupState state = openPopup();
    if (!state.popup) return;
    g_popup = {};
    record("lum.popup.close", {{"popup", describe(state.popup)}, {"reason", restoreFocus ? "focus" : "plain"}});
    if (Window* p = win(state.popup)) setVisible(*p, false);
    if (restoreFocus && win(state.button)) setFocusWindow(state.button);
    dispatch(state.popup, LUM_WM_POPUPCLOSED, 0, reinterpret_cast<LPARAM>(state.button));
}

void setDpiTree(HWND root, UINT dpi) {
    std::vector<HWND> all = subtree(root);
    for (HWND h : all)
        if (Window* w = win(h)) w->dpi = dpi;
    for (HWND h : all)
        if (Window* w = win(h); w && w->native) syncNative(*w);
    for (HWND h : all)
        if (win(h)) dispatch(h, LUM_WM_DPICHANGED, dpi, 0);
}

std::string describe(HWND window) {
    Window* w = win(window);
    if (!w) return "";
    if (w->native && !w->entry) return orlim::toNarrowString(w->extra && w->extra->notes ? w->extra->notes->name : std::wstring());
    return std::to_string(w->objectId());
}

std::vector<HWND> rootWindows() {
    std::vector<HWND> roots;
    for (std::uint32_t i = 0; i < table().made(); ++i) {
        Slot& slot = table().at(i);
        if (table().isLive(i) && !win(slot.window.parent)) roots.push_back(slot.window.handle);
    }
    return roots;
}

std::vector<HWND> allWindows() {
    std::vector<HWND> out;
    for (std::uint32_t i = 0; i < table().made(); ++i)
        if (table().isLive(i)) out.push_back(table().at(i).window.handle);
    return out;
}

void resetWindows() {
    std::vector<HWND> roots;
    for (std::uint32_t i = 0; i < table().made(); ++i) {
        Slot& slot = table().at(i);
        if (table().isLive(i) && !win(slot.window.parent)) roots.push_back(slot.window.handle);
    }
    for (HWND h : roots) destroyTree(h);
    g_focus = nullptr;
    g_popup = {};
    for (auto* list : g_dirtyLists) list->queued = false;
    g_dirtyLists.clear();
}

}  // namespace client::lum
