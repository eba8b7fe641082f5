// The toolkit's window operations on element handles (lumwindow.h) and the user32 calls on them.
#include "lum/lumwindow.h"

#include <algorithm>
#include <cmath>

#include "client/lum/liststate.h"
#include "client/lum/toolkit.h"
#include "client/lum/windowtree.h"
#include "client/record/transcript.h"
#include "client/win/messageloop.h"
#include "lum/lumapp.h"
#include "lum/lumuser32.h"

using namespace client::lum;

namespace {

// Scaling and subtracting floats leaves tiny differences; without the tolerance they would count
// as a move or a new size and send messages for nothing. 100 and 100.0004 are the same.
bool sameSize(float a, float b) { return std::fabs(a - b) < 0.001f; }

// The frame an element's rectangle is given in: its host's client area.
POINTF parentOriginInHost(const Window& w) {
    // lumSetWindowPos subtracts this origin to store a position relative to the parent. A native
    // parent is itself the host, so nothing has to be subtracted there.
    Window* p = win(w.parent);
    if (!p || p->native) return {0, 0};
    return originInHost(*p);
}

// A native window inside a living parent is not top-level, and its size is taken in units.
bool topLevel(const Window& w) { return w.native && !win(w.parent); }

// Whether the window's parent or one above it is a list item (which the list places).
bool insideItem(const Window& w) {
    // The walk starts at the parent, so an item does not count as inside itself, and it ends at
    // the first native window, where another coordinate frame begins.
    for (const Window* p = win(w.parent); p && !p->native; p = win(p->parent))
        if (p->itemOf()) return true;
    return false;
}

// Matches either the control id or the layout's object id; the first hit in tree order wins. The
// root itself is not tested.
HWND findItem(HWND root, UINT key) {
    Window* r = win(root);
    if (!r) return nullptr;
    // Depth first, children in order, along the tree's own links (no stack to allocate).
    Window* w = win(r->firstChild);
    while (w) {
        if (w->ctrlId == key || w->objectId() == key) return w->handle;
        if (Window* child = win(w->firstChild)) {
            w = child;
            continue;
        }
        // No child to enter: go to the next sibling, or to that of the nearest ancestor that has
        // one. With root children A and B, and A1 below A, the order is A, A1, B. Stopping at r
        // keeps the search out of the root's own siblings.
        while (w) {
            if (Window* next = win(w->next)) {
                w = next;
                break;
            }
            Window* parent = win(w->parent);
            w = parent && parent != r ? parent : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

UINT lumGetDlgCtrlObjectID(HWND window) {
    Window* w = win(window);
    return w ? w->objectId() : 0;
}

std::wstring lumGetWindowText(HWND window) {
    Window* w = win(window);
    return w ? textOf(*w) : std::wstring();
}

std::wstring lumGetHint(HWND window) {
    Window* w = win(window);
    return w ? attrText(*w, attr::Hint) : std::wstring();
}

HWND lumGetParent(HWND window) {
    Window* w = win(window);
    // The link alone is not enough: the handle is given out only while the window behind it still
    // lives.
    return w && win(w->parent) ? w->parent : nullptr;
}

BOOL lumCreateByObjectID(HWND* window, HWND parent, HINSTANCE module, UINT objectId, ILumWindowFactory* factory,
                         DWORD) {
    // Cleared first, so the caller holds null after every failure below.
    if (window) *window = nullptr;
    auto model = loadedResources(module);
    const Entry* entry = model ? model->find(objectId) : nullptr;
    // An id can belong to an entry of another section; only window entries can be built into a
    // tree.
    if (!entry || entry->section != Section::Wnd) {
        client::record("lum.create.failed",
                       {{"object", std::to_string(objectId)},
                        {"reason", model ? "no such layout object" : "no resources loaded"}});
        return FALSE;
    }
    // A null parent is allowed and gives a top-level window, but a handle that is no longer valid
    // is refused before anything is built.
    if (parent && !win(parent)) {
        client::record("lum.create.failed", {{"object", std::to_string(objectId)}, {"reason", "stale parent"}});
        return FALSE;
    }
    HWND root = buildTree(model, *entry, parent);
    if (!win(parent)) {
        // Without a parent the root stands alone as a top-level window.
        Window* r = win(root);
        r->native = true;
        // Done before announceTree, so the handlers it runs already find the root marked as native
        // and attached.
        attachNative(*r);
    }
    announceTree(root, factory);
    // A handler called during the announcement may destroy the new tree. The caller then gets
    // FALSE and no handle.
    if (!win(root)) return FALSE;
    if (window) *window = root;
    return TRUE;
}

BOOL lumDestroyWindow(HWND window) { return destroyTree(window) ? TRUE : FALSE; }

BOOL lumIsWindow(HWND window) { return win(window) ? TRUE : FALSE; }

// Key 0 is refused because it would match the first element whose ctrlId is 0.
HWND lumGetDlgItem(HWND window, UINT key) { return key == 0 ? nullptr : findItem(window, key); }

UINT lumGetDlgCtrlID(HWND window) {
    Window* w = win(window);
    return w ? w->ctrlId : 0;
}

void lumSetDlgCtrlID(HWND window, UINT id) {
    if (Window* w = win(window)) w->ctrlId = id;
}

// Elements have no native window of their own, so all elements under one host get the same handle.
HWND lumGetHWND(HWND window) { return nativeHandle(nativeHost(window)); }

HWND lumGetFirstChild(HWND window) {
    Window* w = win(window);
    return w && win(w->firstChild) ? w->firstChild : nullptr;
}

HWND lumGetNextSibling(HWND window) {
    Window* w = win(window);
    return w && win(w->next) ? w->next : nullptr;
}

LRESULT lumSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch(window, message, wParam, lParam);
}

// TRUE means queued, not handled. The arguments are kept as plain values, so anything lParam
// points to must still exist when the loop runs the call.
BOOL lumPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!win(window)) return FALSE;
    client::MessageLoop::instance().post([=] {
        // Checked a second time because the window can be destroyed between posting and running;
        // the message is then dropped.
        if (win(window)) dispatch(window, message, wParam, lParam);
    });
    return TRUE;
}

BOOL lumSubclassWindow(HWND window, LumDelegate delegate) {
    Window* w = win(window);
    if (!w || !delegate.process) return FALSE;
    DelegateChain chain = w->chain();
    // A delegate already in the chain is refused, so a single lumUnsubclassWindow is enough to
    // take it out again.
    if (std::find(chain.begin(), chain.end(), delegate) != chain.end()) return FALSE;
    chain.push_back(delegate);
    return TRUE;
}

BOOL lumUnsubclassWindow(HWND window, LumDelegate delegate) {
    Window* w = win(window);
    if (!w) return FALSE;
    DelegateChain chain = w->chain();
    auto it = std::find(chain.begin(), chain.end(), delegate);
    if (it == chain.end()) return FALSE;
    chain.erase(it);
    return TRUE;
}

// Takes x and y in the host's client coordinates and stores them relative to the parent. The new
// geometry is stored completely before any message goes out, so handlers read final values.
// Handlers can destroy the window, and the result is TRUE even then.
BOOL lumSetWindowPos(HWND window, HWND, float x, float y, float cx, float cy, UINT flags) {
    Window* w = win(window);
    if (!w) return FALSE;
    bool moved = false, sized = false;
    // Has to be read before the position and size change, because roomChanged below needs both the
    // old and the new room.
    const float oldRoom = w->itemOf() ? CLumListCtrlView::State::roomOf(*w) : 0;
    if (!(flags & SWP_NOMOVE)) {
        // The frame is the host's: an item's inside needs the item where it sits now.
        if (!w->native && insideItem(*w)) flushLayouts();
        POINTF base = w->native ? POINTF{0, 0} : parentOriginInHost(*w);
        // With a parent at (40, 20) in the host, a request for (50, 25) is stored as (10, 5).
        float nx = x - base.x, ny = y - base.y;
        moved = !sameSize(nx, w->x) || !sameSize(ny, w->y);
        w->x = nx;
        w->y = ny;
    }
    if (!(flags & SWP_NOSIZE)) {
        // A top-level window is placed on the screen, so its size comes in pixels too.
        if (topLevel(*w)) {
            // At 1.5 pixels per unit, a width of 300 pixels is stored as 200 units.
            cx /= pixelsPerUnit(*w);
            cy /= pixelsPerUnit(*w);
        }
        // Negative sizes become 0 before the comparison, so shrinking an already empty window
        // further is no change.
        cx = std::max(0.0f, cx);
        cy = std::max(0.0f, cy);
        sized = !sameSize(cx, w->w) || !sameSize(cy, w->h);
        w->w = cx;
        w->h = cy;
    }
    if (CLumListCtrlView::State* list = w->itemOf(); list && (sized || moved)) {
        list->roomChanged(oldRoom, CLumListCtrlView::State::roomOf(*w));
        markItemsMoved(list);
    }
    if (sized || moved) restack(w->parent);
    if (sized) {
        if (w->hostOf()) markLayoutDirty(w->hostOf());
        // Children follow first, so the window's own WM_SIZE handler finds them in place; then
        // each window whose size changed hears of it, parents first.
        HandleBuffer resized;
        // Handles are gathered instead of pointers, since a handler run by sendSize can destroy
        // windows that come later in the list.
        arrangeTree(*w, resized.windows);
        sendSize(window);
        for (HWND h : resized.windows) sendSize(h);
    }
    // The size handlers may have destroyed the window, so w is not used from here on; the handle
    // is looked up before the message and once more after it.
    if (moved && win(window)) dispatch(window, WM_MOVE, 0, 0);
    if (Window* again = win(window)) {
        // If both flags are set, showing wins.
        if (flags & SWP_SHOWWINDOW) setVisible(*again, true);
        else if (flags & SWP_HIDEWINDOW) setVisible(*again, false);
        // Comes last, so the native window takes over the final rectangle in one step, and only if
        // something really changed.
        if (again->native && (moved || sized)) syncNative(*again);
    }
    return TRUE;
}

BOOL lumGetWindowRect(HWND window, RECTF* rect) {
    Window* w = win(window);
    if (!w || !rect) return FALSE;
    // Pending layouts are carried out first, otherwise the caller would read positions that are
    // about to change.
    flushLayouts();
    if (w->native) {
        POINTF origin = screenOrigin(window);
        // The stored size is in units, the origin in screen pixels. An origin of 100 with a width
        // of 200 units at scale 1.5 gives a right edge of 400.
        const float scale = pixelsPerUnit(*w);
        *rect = RECTF{origin.x, origin.y, origin.x + w->w * scale, origin.y + w->h * scale};
    } else {
        *rect = hostRect(*w);
    }
    return TRUE;
}

// For an element without a native window this is the same rectangle as from lumGetWindowRect; the
// two differ for native windows only, where the other one answers in screen pixels.
BOOL lumGetClientRect(HWND window, RECTF* rect) {
    Window* w = win(window);
    if (!w || !rect) return FALSE;
    flushLayouts();
    *rect = hostRect(*w);
    return TRUE;
}

// The point is in the client area of the native host, not relative to the element; the window only
// serves to find that host.
BOOL lumClientToScreen(HWND window, POINTF* point) {
    if (!win(window) || !point) return FALSE;
    *point = toScreen(nativeHost(window), *point);
    return TRUE;
}

BOOL lumClientToScreen(HWND window, RECTF* rect) {
    if (!win(window) || !rect) return FALSE;
    HWND host = nativeHost(window);
    // Both corners are converted on their own, so any scaling in toScreen reaches the size as well
    // as the position.
    const POINTF topLeft = toScreen(host, {rect->left, rect->top});
    const POINTF bottomRight = toScreen(host, {rect->right, rect->bottom});
    *rect = RECTF{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return TRUE;
}

BOOL lumScreenToClient(HWND window, POINTF* point) {
    if (!win(window) || !point) return FALSE;
    // Pixels stay pixels, as ScreenToClient gives them: the caller scales to units by DPI / 96.
    POINTF origin = screenOrigin(nativeHost(window));
    // With the host at 100 and a point at 130, the result is 30 pixels; at 150% the caller turns
    // that into 20 units.
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL lumShowWindow(HWND window, BOOL show) {
    Window* w = win(window);
    if (!w) return FALSE;
    // Read before setVisible changes the bit. It is the window's own flag and tells nothing about
    // hidden ancestors.
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    setVisible(window, *w, show != FALSE);
    return was;
}

BOOL lumIsWindowVisible(HWND window) {
    Window* w = win(window);
    return w && isVisible(*w) ? TRUE : FALSE;
}

void lumInvalidate(HWND) {}

BOOL lumEnableWindow(HWND window, BOOL enable) {
    Window* w = win(window);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // No change of state, so no WM_ENABLE. As with user32's EnableWindow, the result says whether
    // the window was disabled before.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    // A disabled window must not keep the keyboard, nor may anything inside it. The focus is gone
    // and the style bit set by the time the WM_ENABLE handler runs.
    if (!enable && isAncestorOrSelf(window, focusWindow())) setFocusWindow(nullptr);
    dispatch(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL lumIsWindowEnabled(HWND window) {
    Window* w = win(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

DWORD lumGetStyle(HWND window) {
    Window* w = win(window);
    return w ? w->style : 0;
}

void lumSetStyle(HWND window, DWORD style) {
    Window* w = win(window);
    if (!w) return;
    bool visible = (style & WS_VISIBLE) != 0;
    // All bits but WS_VISIBLE are taken over at once. That one keeps its old value, so that
    // setVisible still finds the real previous state and makes the change itself.
    w->style = (style & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
    setVisible(*w, visible);
}

DWORD lumGetExStyle(HWND window) {
    Window* w = win(window);
    return w && w->extra ? w->extra->exStyle : 0;
}

void lumSetExStyle(HWND window, DWORD exStyle) {
    // Writing 0 where no extra data exists is skipped: lumGetExStyle answers 0 in that case
    // anyway. lumSetTag does the same.
    if (Window* w = win(window); w && (exStyle || w->extra)) w->ext().exStyle = exStyle;
}

void lumSetWindowText(HWND window, const std::wstring& text) {
    // Sent as a message, so handlers of the window take part in the change. The pointer is the
    // caller's string and is good only for the duration of this call.
    dispatch(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void lumSetHint(HWND window, const std::wstring& hint) {
    if (Window* w = win(window)) w->ext().note().hint = hint;
}

std::wstring lumGetAccText(HWND window) {
    Window* w = win(window);
    return w ? attrText(*w, attr::AccText) : std::wstring();
}

std::wstring lumGetPrompt(HWND window) {
    Window* w = win(window);
    return w ? attrText(*w, attr::Prompt) : std::wstring();
}

std::wstring lumGetTooltip(HWND window) {
    Window* w = win(window);
    // The tooltip lies in optional storage at three levels, each of which may be absent.
    if (!w || !w->extra || !w->extra->notes || !w->extra->notes->tooltip) return {};
    return *w->extra->notes->tooltip;
}

void lumSetTag(HWND window, LONG_PTR tag) {
    if (Window* w = win(window); w && (tag || w->extra)) w->ext().tag = tag;
}

LONG_PTR lumGetTag(HWND window) {
    Window* w = win(window);
    return w && w->extra ? w->extra->tag : 0;
}

UINT lumGetDPI(HWND window) {
    Window* w = win(window);
    return w ? w->dpi : 0;
}

LumFont lumGetFont(HWND window) {
    Window* w = win(window);
    return w ? fontOf(*w) : LumFont{};
}

std::uint32_t lumGetTextColor(HWND window) {
    Window* w = win(window);
    return w ? textColorOf(*w) : 0;
}

void lumSetBkPic(HWND window, UINT pictureId, HINSTANCE module) {
    Window* w = win(window);
    if (!w) return;
    w->ext().bkPic = pictureId;
    w->ext().bkPicModule = module;
}

// A picture set at run time comes before the layout's. Since a stored 0 counts as set, lumSetBkPic
// with 0 hides the layout's picture.
UINT lumGetBkPic(HWND window) {
    Window* w = win(window);
    if (!w) return 0;
    if (w->extra && w->extra->bkPic) return *w->extra->bkPic;
    return w->entry ? w->entry->bkPic : 0;
}

HWND lumGetFocus() { return focusWindow(); }

BOOL lumDoMenuPop(HWND popup, HWND button) {
    if (!win(popup)) return FALSE;
    // A button that no longer exists is replaced by null, so the popup opens without one.
    showPopup(popup, win(button) ? button : nullptr);
    return TRUE;
}

HWND lumGetMenuPop(HWND button) {
    // Keeps a null button from matching a popup that was opened without a button.
    if (!win(button)) return nullptr;
    PopupState state = openPopup();
    return state.button == button ? state.popup : nullptr;
}

CLumApp* lumGetApp20190619(HWND) { return CLumApp::GetCurrentSession(); }

#if !defined(_WIN32)  // on Windows the native windows are real ones (nativewindow.h)
// user32 over toolkit windows: integer rectangles are the toolkit's rounded.
namespace {
// Halves go away from zero: 10.5 becomes 11 and -10.5 becomes -11.
LONG rounded(float value) { return static_cast<LONG>(std::lround(value)); }
// Edges are rounded one by one, so rectangles that share an edge still meet. The width can differ
// from the rounded width: 10.4 to 20.6 becomes 10 to 21.
RECT toRect(const RECTF& r) { return RECT{rounded(r.left), rounded(r.top), rounded(r.right), rounded(r.bottom)}; }
}  // namespace

extern "C" {

// Sets both position and size, with x and y in the host's client area as lumSetWindowPos takes
// them. The repaint argument has no effect.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    return lumSetWindowPos(window, nullptr, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                           static_cast<float>(height), SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND window, RECT* rect) {
    RECTF r{};
    // The caller's rectangle is written only on success; the other functions here follow the same
    // rule.
    if (!rect || !lumGetClientRect(window, &r)) return FALSE;
    *rect = toRect(r);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    RECTF r{};
    if (!rect || !lumGetWindowRect(window, &r)) return FALSE;
    *rect = toRect(r);
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (!point) return FALSE;
    POINTF p{static_cast<float>(point->x), static_cast<float>(point->y)};
    if (!lumClientToScreen(window, &p)) return FALSE;
    *point = POINT{rounded(p.x), rounded(p.y)};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!point) return FALSE;
    POINTF p{static_cast<float>(point->x), static_cast<float>(point->y)};
    if (!lumScreenToClient(window, &p)) return FALSE;
    *point = POINT{rounded(p.x), rounded(p.y)};
    return TRUE;
}

BOOL IsWindow(HWND window) { return lumIsWindow(window); }

BOOL IsWindowVisible(HWND window) { return lumIsWindowVisible(window); }

}  // extern "C"
#endif
