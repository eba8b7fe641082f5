// The windows' own handling of messages: texts, colours, the push button and menu item click, the
// edit field, the scroll box state, and commands and context menus going on to the parent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "client/lum/fonts.h"
#include "client/lum/liststate.h"
#include "client/lum/toolkit.h"
#include "client/lum/windowtree.h"
#include "lum/lumapp.h"
#include "lum/lumcontrols.h"
#include "lum/lumtext.h"
#include "lum/lumwindow.h"

namespace client::lum {
namespace {

constexpr UINT kVkBack = 0x08;
constexpr UINT kVkEnd = 0x23;
constexpr UINT kVkHome = 0x24;
constexpr UINT kVkLeft = 0x25;
constexpr UINT kVkRight = 0x27;

bool isButton(const Window& w) { return w.cls == WindowClass::PushButton || w.cls == WindowClass::MenuItem; }
bool isEnabled(const Window& w) { return !(w.style & WS_DISABLED); }

void notifyParent(HWND control, WORD code) {
    Window* w = win(control);
    if (!w) return;
    HWND parent = w->parent;
    UINT id = w->ctrlId;
    if (win(parent)) dispatch(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void editSetText(Window& w, std::wstring_view text, int caret) {
    HWND handle = w.handle;
    w.text.assign(text);
    WindowExtra& e = w.ext();
    e.selStart = e.selEnd = caret;
    notifyParent(handle, EN_CHANGE);
}

bool closeTo(float a, float b) { return std::fabs(a - b) <= 2.0f; }

// How a child follows its parent's change of size (dx, dy) from the old size (oldW, oldH).
// A window the client made (a native window without a layout) holds the module's root: the root
// takes the window's client size. A child made from the same layout as its parent follows the
// design (Entry::follow across; down, a child reaching the bottom edge grows with it). Any other
// child that spans the parent keeps spanning it; one holding on to the right or bottom edge moves.
void follow(const Window& parent, Window& c, float oldW, float oldH, float dx, float dy) {
    if (parent.native && !parent.entry && !c.native) {
        c.w = std::max(0.0f, parent.w - c.x);
        c.h = std::max(0.0f, parent.h - c.y);
        return;
    }
    const bool right = closeTo(c.x + c.w, oldW) || (c.x <= 2.0f && c.x + c.w >= oldW);
    const bool bottom = closeTo(c.y + c.h, oldH) || (c.y <= 2.0f && c.y + c.h >= oldH);
    const bool spansX = right && c.x <= 2.0f, spansY = bottom && c.y <= 2.0f;
    if (c.entry && parent.entry && c.entry->parent == parent.entry) {
        if (c.entry->follow == Follow::Stretch) c.w = std::max(0.0f, c.w + dx);
        else if (c.entry->follow == Follow::Move) c.x += dx;
        if (bottom) c.h = std::max(0.0f, c.h + dy);
        return;
    }
    if (spansX) c.w = std::max(0.0f, c.w + dx);
    else if (right) c.x += dx;
    if (spansY) c.h = std::max(0.0f, c.h + dy);
    else if (bottom) c.y += dy;
}

// A static that neither breaks its text nor ends it with an ellipsis is as wide as its text needs:
// a wider text widens it (about its centre when centred, leftwards when right-aligned, else
// rightwards), to its parent's width at most.
void fitStaticToText(Window& w) {
    if (w.cls != WindowClass::Static || !w.entry) return;
    const UINT format = w.entry->textFormat;
    if (format & (DT_WORDBREAK | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) return;
    // Measured as gxTextCreate measures, from the window's own text and font without copying them:
    // rows set their texts by the thousand.
    const std::wstring_view text = textViewOf(w);
    const float size = fontSizeOf(w);
    const float width = static_cast<float>(client::text::measure(text, size > 0 ? size : 10.0, format).width);
    const float needed = std::ceil(width);
    if (needed <= w.w) return;
    Window* parent = win(w.parent);
    const float room = parent ? parent->w : needed;
    const float grow = std::min(needed, std::max(w.w, room)) - w.w;
    const float left = (format & DT_CENTER) ? w.x - grow / 2 : (format & DT_RIGHT) ? w.x - grow : w.x;
    const POINTF base = parent && !parent->native ? originInHost(*parent) : POINTF{0, 0};
    lumSetWindowPos(w.handle, nullptr, base.x + left, base.y + w.y, w.w + grow, w.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A push button whose picture follows its text (a drop-down button: Alignment 2) is as wide as its
// padding, text, picture gap and picture; the windows that follow it in its row, each touching the
// one before through their margins, move with its right edge.
void fitButtonToText(Window& w, bool notify) {
    if (w.cls != WindowClass::PushButton || !w.entry) return;
    const Entry& e = *w.entry;
    auto number = [&](AttrId id) {
        const std::wstring* v = e.find(id);
        auto n = v ? parseNumber(*v) : std::nullopt;
        return n ? static_cast<float>(*n) : 0.0f;
    };
    const SIZE pic = lumButtonGetPicSize(w.handle);
    if (number(attr::Alignment) != 2 || pic.cx <= 0 || textViewOf(w).empty()) return;
    const float text = gxTextCreate(fontOf(w), textOf(w), DT_SINGLELINE).GetWidth();
    const float width = std::ceil(e.padding[0] + text + number(attr::PicMargin) + static_cast<float>(pic.cx) + e.padding[2]);
    const float change = width - w.w;
    if (std::fabs(change) < 0.5f) return;
    float edge = w.x + w.w + e.margin[2];
    w.w = width;
    for (Window* s = win(w.next); s && s->entry; s = win(s->next)) {
        if (std::fabs(s->x - s->entry->margin[0] - edge) > 1.5f) break;
        edge = s->x + s->w + s->entry->margin[2];
        s->x += change;
    }
    arrangeChildren(w, notify);
    if (notify) sendSize(w.handle);
}

}  // namespace

void fitButtonsToText(HWND root) {
    // Along the tree itself: fitting sends no message, so nothing comes or goes meanwhile.
    Window* w = win(root);
    if (!w) return;
    fitButtonToText(*w, false);
    forEachChild(*w, [](Window& c) { fitButtonsToText(c.handle); });
}

void arrangeTree(Window& w, std::vector<HWND>& resized) {
    float oldW = w.laidW, oldH = w.laidH;
    float dx = w.w - oldW, dy = w.h - oldH;
    w.laidW = w.w;
    w.laidH = w.h;
    if (dx == 0 && dy == 0) return;
    // List items are the list's to place and size.
    if (w.hostOf()) markLayoutDirty(w.hostOf());
    forEachChild(w, [&](Window& c) {
        if (c.itemOf() || c.popup) return;
        float cw = c.w, ch = c.h;
        follow(w, c, oldW, oldH, dx, dy);
        if (c.w == cw && c.h == ch) return;
        if (c.hostOf()) markLayoutDirty(c.hostOf());
        resized.push_back(c.handle);
        arrangeTree(c, resized);
    });
}

void sendSize(HWND window) {
    if (Window* w = win(window))
        dispatch(window, WM_SIZE, 0, MAKELPARAM(static_cast<int>(std::lround(w->w)), static_cast<int>(std::lround(w->h))));
}

void arrangeChildren(Window& w, bool notify) {
    HandleBuffer resized;
    arrangeTree(w, resized.windows);
    if (notify)
        for (HWND h : resized.windows) sendSize(h);
}

LRESULT defaultProcess(Window& w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = false;
    switch (message) {
    case WM_SETTEXT: {
        // Read where it stands and copied once, into the window's own text.
        const std::wstring_view text = lParam ? std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) : std::wstring_view();
        handled = true;
        if (w.cls == WindowClass::Edit) {
            editSetText(w, text, 0);
        } else if (w.native && !w.entry) {
            w.ext().note().name = text;
        } else {
            w.text.assign(text);
            fitStaticToText(w);
            fitButtonToText(w, true);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        handled = true;
        const std::wstring_view text = textViewOf(w);
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam == 0) return 0;
        std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        std::copy_n(text.begin(), n, buffer);
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        handled = true;
        return static_cast<LRESULT>(textViewOf(w).size());
    case LUM_WM_SETACCTEXT:
        handled = true;
        w.ext().note().accText = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        return TRUE;
    case LUM_WM_SETTOOLTIP:
        handled = true;
        w.ext().note().tooltip = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        return TRUE;
    case LUM_WM_SETTEXTCOLOR:
        handled = true;
        w.ext().textColor = static_cast<std::uint32_t>(wParam);
        return TRUE;
    case LUM_WM_GETSCROLLSTATE: {
        if (w.cls != WindowClass::ScrollBox) return 0;
        handled = true;
        flushListMetrics();
        auto* state = reinterpret_cast<LumScrollState*>(lParam);
        if (!state) return FALSE;
        float content = w.extra ? w.extra->contentHeight : 0;
        state->page = static_cast<int>(w.h);
        state->range = static_cast<int>(std::max(0.0f, content - w.h));
        state->position = w.extra ? w.extra->scrollPos : 0;
        return TRUE;
    }
    case WM_SIZE:
        handled = true;
        arrangeChildren(w, true);
        return 0;
    case WM_COMMAND:
    case WM_CONTEXTMENU:
        if (Window* parent = win(w.parent)) return dispatch(parent->handle, message, wParam, lParam, &handled);
        return 0;
    case WM_LBUTTONDOWN:
        if (isButton(w) && isEnabled(w)) {
            handled = true;
            w.ext().pressed = true;
            w.ext().buttonState = LUM_STATE_DOWN;
        }
        return 0;
    case WM_LBUTTONUP:
        if (isButton(w)) {
            handled = true;
            bool click = w.extra && w.extra->pressed && isEnabled(w);
            if (w.extra) {
                w.extra->pressed = false;
                w.extra->buttonState = LUM_STATE_NORMAL;
            }
            if (click) notifyParent(w.handle, BN_CLICKED);
        }
        return 0;
    case WM_KEYDOWN:
        if (isButton(w) && wParam == VK_RETURN && isEnabled(w)) {
            handled = true;
            notifyParent(w.handle, BN_CLICKED);
        } else if (w.cls == WindowClass::Edit) {
            std::wstring text = textOf(w);
            WindowExtra& e = w.ext();
            int size = static_cast<int>(text.size());
            switch (wParam) {
            case VK_DELETE:
                handled = true;
                if (e.selStart != e.selEnd) {
                    int a = std::min(e.selStart, e.selEnd), b = std::max(e.selStart, e.selEnd);
                    text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
                    editSetText(w, text, a);
                } else if (e.selEnd < size) {
                    text.erase(static_cast<std::size_t>(e.selEnd), 1);
                    editSetText(w, text, e.selEnd);
                }
                break;
            case kVkLeft: handled = true; e.selStart = e.selEnd = std::max(0, std::min(e.selStart, e.selEnd) - 1); break;
            case kVkRight: handled = true; e.selStart = e.selEnd = std::min(size, std::max(e.selStart, e.selEnd) + 1); break;
            case kVkHome: handled = true; e.selStart = e.selEnd = 0; break;
            case kVkEnd: handled = true; e.selStart = e.selEnd = size; break;
            default: break;
            }
        }
        return 0;
    case WM_KEYUP:
        if (isButton(w) && wParam == VK_SPACE && isEnabled(w)) {
            handled = true;
            notifyParent(w.handle, BN_CLICKED);
        }
        return 0;
    case WM_CHAR:
        if (w.cls == WindowClass::Edit && isEnabled(w)) {
            auto ch = static_cast<wchar_t>(wParam);
            std::wstring text = textOf(w);
            WindowExtra& e = w.ext();
            int size = static_cast<int>(text.size());
            int a = std::clamp(std::min(e.selStart, e.selEnd), 0, size);
            int b = std::clamp(std::max(e.selStart, e.selEnd), 0, size);
            if (ch == kVkBack) {
                handled = true;
                if (a < b) {
                    text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
                    editSetText(w, text, a);
                } else if (a > 0) {
                    text.erase(static_cast<std::size_t>(a - 1), 1);
                    editSetText(w, text, a - 1);
                }
            } else if (ch >= 32) {
                handled = true;
                text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), 1, ch);
                editSetText(w, text, a + 1);
            }
        }
        return 0;
    default:
        return 0;
    }
}

}  // namespace client::lum

using namespace client::lum;

void lumButtonSetForePic(HWND button, UINT pictureId, HINSTANCE module) {
    Window* w = win(button);
    if (!w) return;
    WindowForeground& e = w->ext().fore();
    e.forePic = pictureId;
    e.forePicModule = module;
    e.forePicture = pictureId ? CLumApp::GetCurrentSession()->LoadPicture(module, pictureId, w->dpi) : nullptr;
}

void lumButtonSetForePicture(HWND button, const LumPicture& picture) {
    Window* w = win(button);
    if (!w) return;
    WindowForeground& e = w->ext().fore();
    e.forePic = picture ? picture->id : 0;
    e.forePicModule = nullptr;
    e.forePicture = picture;
}

UINT lumButtonGetForePic(HWND button) {
    Window* w = win(button);
    if (!w) return 0;
    if (w->extra && w->extra->foreground && w->extra->foreground->forePic) return *w->extra->foreground->forePic;
    return w->entry ? w->entry->forePic : 0;
}

void lumButtonSetPicSize(HWND button, int width, int height) {
    if (Window* w = win(button)) w->ext().fore().picSize = SIZE{width, height};
}

SIZE lumButtonGetPicSize(HWND button) {
    Window* w = win(button);
    if (!w) return SIZE{0, 0};
    if (w->extra && w->extra->foreground && w->extra->foreground->picSize) return *w->extra->foreground->picSize;
    return w->entry ? w->entry->picSize : SIZE{0, 0};
}

void lumButtonSetState(HWND button, int state) {
    if (Window* w = win(button)) w->ext().buttonState = state;
}

int lumButtonGetState(HWND button) {
    Window* w = win(button);
    if (!w) return LUM_STATE_NORMAL;
    if (w->style & WS_DISABLED) return LUM_STATE_DISABLED;
    return w->extra ? w->extra->buttonState : LUM_STATE_NORMAL;
}

float lumButtonGetTextOffset(HWND button) {
    Window* w = win(button);
    if (!w) return 0;
    // Padding on the left, then the picture and its gap when the picture goes before the text.
    float offset = w->entry ? w->entry->padding[0] : 0;
    return offset;
}

void lumSetTooltip(HWND window, const std::wstring& tooltip) {
    dispatch(window, LUM_WM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(tooltip.c_str()));
}

void lumEditGetSel(HWND edit, int* start, int* end) {
    Window* w = win(edit);
    int a = 0, b = 0;
    if (w && w->extra) {
        a = w->extra->selStart;
        b = w->extra->selEnd;
    }
    if (start) *start = a;
    if (end) *end = b;
}

void lumEditSetSel(HWND edit, int start, int end) {
    Window* w = win(edit);
    if (!w) return;
    int size = static_cast<int>(textOf(*w).size());
    // -1 stands for the end of the text, as with EM_SETSEL.
    auto clampPos = [&](int p) { return p < 0 || p > size ? size : p; };
    WindowExtra& e = w->ext();
    e.selStart = clampPos(start);
    e.selEnd = clampPos(end);
}

void lumSetTextColor(HWND window, std::uint32_t argb) { dispatch(window, LUM_WM_SETTEXTCOLOR, argb, 0); }

LumScrollState lumScrollBoxGetState(HWND scrollBox) {
    LumScrollState state{0, 0, 0.0f};
    dispatch(scrollBox, LUM_WM_GETSCROLLSTATE, 0, reinterpret_cast<LPARAM>(&state));
    return state;
}

void lumScrollBoxSetPos(HWND scrollBox, float position) {
    Window* w = win(scrollBox);
    if (!w || w->cls != WindowClass::ScrollBox) return;
    flushListMetrics();
    if (!(w = win(scrollBox))) return;
    // A list inside scrolls its items; otherwise only the position is kept. A list makes its
    // items in the box's first child, so look there before going through the whole box.
    auto scrolledList = [&](const Window* c) { return c && c->hostOf() && c->hostOf()->scrollBox == scrollBox; };
    Window* host = win(w->firstChild);
    if (!scrolledList(host)) {
        host = nullptr;
        for (HWND h : subtree(scrollBox))
            if (Window* c = win(h); scrolledList(c)) {
                host = c;
                break;
            }
    }
    if (host) {
        host->hostOf()->setScrollPos(position);
        return;
    }
    float range = std::max(0.0f, (w->extra ? w->extra->contentHeight : 0) - w->h);
    position = std::clamp(position, 0.0f, range);
    WindowExtra& e = w->ext();
    if (e.scrollPos == position) return;
    e.scrollPos = position;
    float reported = position;
    dispatch(scrollBox, LUM_WM_SCROLLPOSCHANGED, 0, reinterpret_cast<LPARAM>(&reported));
}

