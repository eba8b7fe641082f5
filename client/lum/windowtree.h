// The toolkit's windows: a handle table (a stale handle is recognised by its generation), the
// window tree, message dispatch through the subclass chain, geometry, focus and the open popup.
// UI thread. Internal to the toolkit; the module sees lumwindow.h.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/lum/nativewindow.h"
#include "client/lum/resourcemodel.h"
#include "client/lum/toolkit.h"  // isAncestorOrSelf
#include "lum/lumlistctrl.h"
#include "lum/lumtypes.h"

namespace client::lum {

// What fewer windows still carry: hints, accessible texts, tooltips and native windows' names, kept
// apart so that each of a row's texts and pictures does not carry room for them.
struct WindowNotes {
    std::optional<std::wstring> hint;
    std::optional<std::wstring> accText;
    std::optional<std::wstring> tooltip;
    std::wstring name;  // native windows
};

// A button's own foreground picture and its size.
struct WindowForeground {
    std::optional<UINT> forePic;
    HINSTANCE forePicModule = nullptr;
    LumPicture forePicture;
    std::optional<SIZE> picSize;
};

// A window's own text, in one block of its own: a text set on a window costs one allocation, which
// a later text that fits reuses. Unset (null) is not the same as empty: an own empty text hides the
// layout's text.
class OwnText {
public:
    OwnText() = default;
    OwnText(const OwnText&) = delete;
    OwnText& operator=(const OwnText&) = delete;
    ~OwnText() { reset(); }

    bool has() const { return m_block != nullptr; }
    std::wstring_view view() const { return m_block ? std::wstring_view(m_block->chars, m_block->size) : std::wstring_view(); }
    void assign(std::wstring_view text);
    void reset();

private:
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
        wchar_t chars[1];  // size of them, then a terminating zero
    };
    Block* m_block = nullptr;
};

// What few windows change at run time, kept apart so a made window stays small.
struct WindowExtra {
    std::optional<std::uint32_t> textColor;
    std::optional<UINT> bkPic;
    HINSTANCE bkPicModule = nullptr;
    int buttonState = 0;
    bool pressed = false;
    int selStart = 0;
    int selEnd = 0;
    float scrollPos = 0;
    float contentHeight = 0;
    DWORD exStyle = 0;
    LONG_PTR tag = 0;
    CLumListCtrlView::State* listOf = nullptr;  // the list's own window
    CLumListCtrlView::State* hostOf = nullptr;  // the window the list makes its items in
    std::vector<LumDelegate> delegates;         // the subclass chain, oldest first, when it has two or more
#if defined(_WIN32)
    std::unique_ptr<NativeWindow> nativeWindow;  // a native window's real one
#endif
    std::unique_ptr<WindowNotes> notes;
    std::unique_ptr<WindowForeground> foreground;

    WindowNotes& note() {
        if (!notes) notes = std::make_unique<WindowNotes>();
        return *notes;
    }
    WindowForeground& fore() {
        if (!foreground) foreground = std::make_unique<WindowForeground>();
        return *foreground;
    }
};

// What a list keeps of each of its items: its place in the list and the item's object. Item roots
// are made in chunks of their own, and these sit beside those chunks, one per slot.
struct ItemLinks {
    CLumListCtrlView::State* list = nullptr;  // the list the item belongs to, null once it left
    HWND prev = nullptr;                      // the neighbouring items, in list order
    HWND next = nullptr;
    std::int64_t key = 0;                     // grows along the list: tells which of two items comes first
    CListItem* object = nullptr;              // the item's object (the list holds its reference)
};

class DelegateChain;

// Two cache lines: what walks over the tree, look-ups by id and a teardown read in the first; the
// only handler, the text, the place, size and style, which messages, laying out and showing read,
// in the second. Lists, items, more handlers and what few windows are given live elsewhere.
// The children's chain is circular one way: the first child's `prev` is the last child.
struct alignas(64) Window {
    HWND handle = nullptr;
    HWND parent = nullptr;
    HWND firstChild = nullptr;
    HWND next = nullptr;
    HWND prev = nullptr;  // the previous sibling, or the last one for the first child
    const Entry* entry = nullptr;
    std::unique_ptr<WindowExtra> extra;
    UINT ctrlId = 0;
    DWORD style = 0;

    LumDelegate delegate;  // the only handler, while the chain has fewer than two
    OwnText text;
    float x = 0;  // from the parent's origin (elements), the parent's client (natives) or the screen (pixels)
    float y = 0;
    float w = 0;
    float h = 0;
    std::uint32_t childCount = 0;
    float laidW = 0;  // the size the children were last arranged for
    float laidH = 0;
    float contentBottom = 0;  // the lowest bottom edge of the children made in it
    UINT dpi = 96;
    WindowClass cls = WindowClass::Window;
    bool native : 1 = false;
    bool popup : 1 = false;
    bool destroying : 1 = false;
    bool itemSlot : 1 = false;      // made in a list-items chunk: has ItemLinks
    bool listed : 1 = false;        // a list's window or item host: extra holds the list
    bool moreDelegates : 1 = false;  // extra holds the chain

    WindowExtra& ext() {
        if (!extra) extra = std::make_unique<WindowExtra>();
        return *extra;
    }
    UINT objectId() const { return entry ? entry->number : 0; }
    HWND lastChild() const;
    DelegateChain chain();
    DelegateChain chain() const;
    ItemLinks& item() const;  // itemSlot only
    CLumListCtrlView::State* itemOf() const;
    CLumListCtrlView::State* listOf() const { return listed ? extra->listOf : nullptr; }
    CLumListCtrlView::State* hostOf() const { return listed ? extra->hostOf : nullptr; }
    void setListOf(CLumListCtrlView::State* list) {
        if (!list && !extra) return;
        ext().listOf = list;
        listed = extra->listOf || extra->hostOf;
    }
    void setHostOf(CLumListCtrlView::State* list) {
        if (!list && !extra) return;
        ext().hostOf = list;
        listed = extra->listOf || extra->hostOf;
    }
};
static_assert(sizeof(Window) == 128);

// A window's subclass chain, oldest first. Most windows have no handler or one: that one is kept in
// the record itself, so a message to such a window reads no other memory. Two or more live in the
// window's extra.
class DelegateChain {
public:
    explicit DelegateChain(Window& window) : m_w(&window) {}
    const LumDelegate* begin() const { return more() ? more()->data() : &m_w->delegate; }
    const LumDelegate* end() const { return begin() + size(); }
    std::size_t size() const { return more() ? more()->size() : (m_w->delegate.process ? 1 : 0); }
    bool empty() const { return size() == 0; }
    void push_back(const LumDelegate& delegate) {
        if (std::vector<LumDelegate>* all = more()) {
            all->push_back(delegate);
            return;
        }
        if (!m_w->delegate.process) {
            m_w->delegate = delegate;
            return;
        }
        std::vector<LumDelegate>& all = m_w->ext().delegates;
        all.push_back(m_w->delegate);
        all.push_back(delegate);
        m_w->delegate = LumDelegate{};
        m_w->moreDelegates = true;
    }
    void erase(const LumDelegate* at) {
        eraseIf([at](const LumDelegate& d) { return &d == at; });
    }
    template <class P>
    void eraseIf(P&& remove) {
        std::vector<LumDelegate>* all = more();
        if (!all) {
            if (m_w->delegate.process && remove(std::as_const(m_w->delegate))) m_w->delegate = LumDelegate{};
            return;
        }
        std::erase_if(*all, [&](const LumDelegate& d) { return remove(d); });
        if (all->size() <= 1) {
            m_w->delegate = all->empty() ? LumDelegate{} : all->front();
            all->clear();
            m_w->moreDelegates = false;
        }
    }
    void clear() {
        m_w->delegate = LumDelegate{};
        if (std::vector<LumDelegate>* all = more()) all->clear();
        m_w->moreDelegates = false;
    }

private:
    std::vector<LumDelegate>* more() const { return m_w->moreDelegates ? &m_w->extra->delegates : nullptr; }
    Window* m_w;
};

inline DelegateChain Window::chain() { return DelegateChain(*this); }
inline DelegateChain Window::chain() const { return DelegateChain(const_cast<Window&>(*this)); }

// The handle table. Handles are (generation << 32) | (slot + 1): a freed slot's next window gets a
// new generation. Window records live in fixed-size chunks, so a record never moves; whether a
// handle is live is read from a compact array of its own, so checking a handle does not touch the
// record. Every toolkit call looks handles up, many times over: the lookup is inline.
namespace detail {

struct alignas(64) Slot {
    Window window;
};

constexpr std::uint32_t kChunkBits = 8;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;

// Items of lists have chunks of their own: a list's item roots, which showing, hiding and placing
// items read one after the other, then lie side by side instead of among their children.
enum class Pool : std::uint8_t { Windows, ListItems };

// The free slots of one pool, given out lowest first: windows made after a long list went, or after
// every other row of it went, sit close together in the table again instead of across all it ever
// held. One bit per slot; no slot below `lowWord`'s is free.
struct FreeSlots {
    std::vector<std::uint64_t> bits;
    std::size_t lowWord = 0;
    std::size_t count = 0;

    bool empty() const { return count == 0; }
    void add(std::uint32_t index) {
        const std::size_t word = index / 64;
        if (word >= bits.size()) bits.resize(word + 1, 0);
        bits[word] |= std::uint64_t{1} << (index % 64);
        lowWord = std::min(lowWord, word);
        ++count;
    }
    // Slots [first, first + n), n a multiple of 64 and first too.
    void addRange(std::uint32_t first, std::uint32_t n) {
        const std::size_t word = first / 64, words = n / 64;
        if (word + words > bits.size()) bits.resize(word + words, 0);
        for (std::size_t w = word; w < word + words; ++w) bits[w] = ~std::uint64_t{0};
        lowWord = std::min(lowWord, word);
        count += n;
    }
    std::uint32_t takeLowest() {  // not empty
        while (bits[lowWord] == 0) ++lowWord;
        std::uint64_t& word = bits[lowWord];
        const auto bit = static_cast<std::uint32_t>(std::countr_zero(word));
        word &= word - 1;
        --count;
        return static_cast<std::uint32_t>(lowWord * 64) + bit;
    }
};

struct Table {
    std::vector<std::unique_ptr<Slot[]>> chunks;
    std::vector<std::unique_ptr<ItemLinks[]>> itemChunks;  // per chunk: a list-items chunk's, else null
    std::vector<Pool> chunkPool;                // per chunk
    std::vector<std::uint32_t> liveGeneration;  // per slot: its window's generation, 0 while free
    std::vector<std::uint32_t> generation;      // per slot: the generation of its next window
    FreeSlots free[2];                          // per pool
    std::size_t live = 0;

    std::uint32_t made() const { return static_cast<std::uint32_t>(liveGeneration.size()); }
    Slot& at(std::uint32_t index) { return chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }
    bool isLive(std::uint32_t index) const { return liveGeneration[index] != 0; }

    Window* get(HWND handle) {
        auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
        // Slot numbers start at 1: a handle with 0 there wraps past every slot.
        auto index = static_cast<std::uint32_t>(value) - 1u;
        auto generation = static_cast<std::uint32_t>(value >> 32);
#if defined(_WIN32)
        // No handle of the table has generation 0: a real window's handle is looked up among the
        // native windows'.
        if (generation == 0 && handle) return ofNative(handle);
#endif
        if (index >= made() || generation == 0 || liveGeneration[index] != generation) return nullptr;
        return &at(index).window;
    }
#if defined(_WIN32)
    std::vector<std::pair<HWND, HWND>> natives;  // real window, toolkit window
    Window* ofNative(HWND real);
#endif
    HWND allocate(Pool pool = Pool::Windows);
    void release(HWND handle);

    ItemLinks& itemAt(std::uint32_t index) { return itemChunks[index >> kChunkBits][index & (kChunkSize - 1)]; }
    static std::uint32_t indexOf(HWND handle) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle))) - 1u;
    }

    // The layouts windows are made from stay while any of their windows does: one count per layout,
    // not a shared reference in every window.
    struct HeldModel {
        std::shared_ptr<const ResourceModel> model;
        std::size_t windows = 0;
    };
    std::vector<HeldModel> models;
    void holdModel(const std::shared_ptr<const ResourceModel>& model, std::size_t windows);
    void dropModel(const ResourceModel* model);
    const std::shared_ptr<const ResourceModel>& heldModel(const ResourceModel* model) const;
};

inline Table& table() {
    static Table t;
    return t;
}

}  // namespace detail

inline Window* win(HWND handle) { return detail::table().get(handle); }

inline HWND Window::lastChild() const {
    const Window* first = win(firstChild);
    return first ? first->prev : nullptr;
}
inline ItemLinks& Window::item() const { return detail::table().itemAt(detail::Table::indexOf(handle)); }
inline CLumListCtrlView::State* Window::itemOf() const { return itemSlot ? item().list : nullptr; }
// The layout the window was made from (null for a window without one).
inline const ResourceModel* modelOf(const Window& window) { return window.entry ? window.entry->model : nullptr; }
inline const std::shared_ptr<const ResourceModel>& sharedModelOf(const Window& window) {
    return detail::table().heldModel(modelOf(window));
}
std::size_t liveWindowCount();

// Makes the windows of `entry` and everything under it below `parent` (no messages yet). The root
// goes to `position` in the parent's coordinates, or to its design place when none is given.
// `listItem`: the root is an item a list makes.
HWND buildTree(const std::shared_ptr<const ResourceModel>& model, const Entry& entry, HWND parent,
               std::optional<POINTF> position = std::nullopt, bool listItem = false);
// Attaches `factory` to the root, then sends WM_CREATE to the root and every window under it.
void announceTree(HWND root, ILumWindowFactory* factory);
HWND createNativeWindow(const std::wstring& name, RECTF rect, HWND parent, bool popup);
bool destroyTree(HWND root);

// Dispatch: the chain newest first, then the window's own handling. `handled` tells whether any
// handler or the window's own handling took the message.
LRESULT dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled = nullptr);
// The toolkit's own size handling: children follow the change of the window's size since they
// were last arranged, and their children theirs. arrangeTree collects the windows whose size
// changed, parents first; arrangeChildren with `notify` then sends each of them WM_SIZE.
void arrangeTree(Window& window, std::vector<HWND>& resized);
void arrangeChildren(Window& window, bool notify);
void sendSize(HWND window);  // WM_SIZE with the window's size
// Drop-down buttons made under `root` take the width of their text and picture (controls.cpp).
void fitButtonsToText(HWND root);
// The window's own handling (controls.cpp).
LRESULT defaultProcess(Window& window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

// Tree walks.
template <class F>
void forEachChild(const Window& window, F&& f) {
    for (HWND child = window.firstChild; child;) {
        Window* c = win(child);
        if (!c) break;
        HWND next = c->next;
        f(*c);
        child = next;
    }
}
std::vector<HWND> subtree(HWND root);  // pre-order
void subtreeInto(HWND root, std::vector<HWND>& out);  // appends
// A buffer of handles taken from those kept for the next: rows are made and go one after the
// other, each a handful of windows, and a handler may make or destroy another tree meanwhile.
struct HandleBuffer {
    std::vector<HWND> windows;
    HandleBuffer();
    ~HandleBuffer();
    HandleBuffer(const HandleBuffer&) = delete;
    HandleBuffer& operator=(const HandleBuffer&) = delete;
};
HWND nativeHost(HWND window);
// Windows: the real window behind a native window (attachNative makes it, syncNative places and
// shows it as the toolkit has it); elsewhere the native window is its own. nativeHandle(h) is h
// when there is none.
void attachNative(Window& window);
void syncNative(Window& window);
HWND nativeHandle(HWND native);

// Geometry (see lumwindow.h for the frames).
// Lists settle lazily: a change only marks the list, and whoever reads geometry settles it first.
void flushLayouts();      // every marked list, item positions too
void flushListMetrics();  // item widths and scroll positions only (no item positions)
void markLayoutDirty(CLumListCtrlView::State* list);  // the host changed: widths and positions
void markItemsMoved(CLumListCtrlView::State* list);   // items came, went, moved, resized, showed, hid
void forgetList(CLumListCtrlView::State* list);       // the list is going away
// Units: every window's place and size are kept in toolkit units (pixels at 96 DPI), in the frame
// lumwindow.h states, except that a top-level window's place is on the screen, in pixels. The screen
// is in device pixels: a native window's client area holds pixelsPerUnit pixels per unit.
POINTF originInHost(const Window& window);  // the element's top-left in its host's client area
RECTF hostRect(const Window& window);
float pixelsPerUnit(const Window& window);  // the window's DPI / 96
// The screen point, in pixels, of a native window's client origin, or of an element's top-left.
POINTF screenOrigin(HWND window);
// A point of the native window's client area in toolkit units, on the screen in pixels.
POINTF toScreen(HWND native, POINTF point);
bool isVisible(const Window& window);       // itself and every ancestor
void setVisible(Window& window, bool visible);
void setVisible(HWND handle, Window& window, bool visible);  // `window` is the record of `handle`
// Stacks the children of a vertical-flow window top-down again (see Entry::verticalFlow).
void restack(HWND parent);
HWND windowAt(HWND native, POINTF point);   // the deepest visible window under the point (units)

// Effective values.
std::wstring textOf(const Window& window);
std::wstring_view textViewOf(const Window& window);  // good until the window's text changes
std::wstring attrText(const Window& window, AttrId id);
LumFont fontOf(const Window& window);
float fontSizeOf(const Window& window);  // fontOf(window).size
std::uint32_t textColorOf(const Window& window);

// Focus and the open popup.
HWND focusWindow();
void setFocusWindow(HWND window);
struct PopupState {
    HWND popup = nullptr;
    HWND button = nullptr;
};
PopupState openPopup();
void showPopup(HWND popup, HWND button);
void closePopup(bool restoreFocus);

void setDpiTree(HWND root, UINT dpi);
std::string describe(HWND window);  // "53439" or a native window's name, for the transcript

// Windows without a parent, oldest slot first; every window.
std::vector<HWND> rootWindows();
std::vector<HWND> allWindows();

// Drops every window and the focus (tests).
void resetWindows();

}  // namespace client::lum
