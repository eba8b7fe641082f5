// User input as the toolkit delivers it: pointer messages to the deepest visible window under the
// pointer, keys and characters to the focused window, the hover and leave pair, the scroll wheel.
#include <algorithm>
#include <cmath>

#include "client/lum/liststate.h"
#include "client/lum/toolkit.h"
#include "client/lum/windowtree.h"
#include "client/record/transcript.h"
#include "client/win/winstate.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"

namespace client::lum {
namespace {

constexpr UINT kVkBack = 0x08;
constexpr UINT kVkTab = 0x09;
constexpr UINT kVkEscape = 0x1B;
constexpr WPARAM kMkLButton = 0x0001;
constexpr WPARAM kMkRButton = 0x0002;
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;
constexpr float kWheelStep = 48.0f;

HWND g_hover = nullptr;

// Holds the modifier keys down for the length of one input, as GetKeyState reports them.
class HeldModifiers {
public:
    explicit HeldModifiers(unsigned modifiers) : m_ctrl(modifiers & kCtrl), m_shift(modifiers & kShift) {
        if (m_ctrl) client::setKeyDown(VK_CONTROL, true);
        if (m_shift) client::setKeyDown(VK_SHIFT, true);
    }
    ~HeldModifiers() {
        if (m_ctrl) client::setKeyDown(VK_CONTROL, false);
        if (m_shift) client::setKeyDown(VK_SHIFT, false);
    }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    bool m_ctrl;
    bool m_shift;
};

// Holds a mouse button down while its press is handled, as GetKeyState reports it on Windows for
// the messages of the press (the focus change made in the press's default handling included).
class HeldButton {
public:
    explicit HeldButton(int virtualKey) : m_key(virtualKey) { client::setKeyDown(m_key, true); }
    ~HeldButton() { client::setKeyDown(m_key, false); }
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;

private:
    int m_key;
};

WPARAM mouseFlags(unsigned modifiers, WPARAM buttons) {
    return buttons | ((modifiers & kCtrl) ? kMkControl : 0) | ((modifiers & kShift) ? kMkShift : 0);
}

// Element pointer messages carry the point in the client coordinates of the native window hosting
// the element, in toolkit units (the frame of its rectangles); WM_CONTEXTMENU the screen point.
LPARAM pointParam(POINTF point) {
    return MAKELPARAM(static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

bool enabledChain(HWND window) {
    for (Window* w = win(window); w; w = win(w->parent)) {
        if (w->style & WS_DISABLED) return false;
        if (w->native) break;
    }
    return true;
}

// Offers the input to the control's ancestors first; true when one of them kept it.
bool offerToAncestors(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = win(target);
    if (!w) return true;
    std::vector<HWND> ancestors;
    for (Window* p = win(w->parent); p; p = win(p->parent)) ancestors.push_back(p->handle);
    UINT id = w->ctrlId;
    for (HWND a : ancestors) {
        if (!win(a) || !win(target)) return true;
        LumChildInput input{target, message, wParam, lParam, FALSE};
        dispatch(a, LUM_WM_CHILDINPUT, id, reinterpret_cast<LPARAM>(&input));
        if (input.handled) return true;
    }
    return !win(target);
}

void deliverPointer(HWND target, UINT message, WPARAM flags, POINTF point) {
    if (!win(target)) return;
    if (message != WM_MOUSEMOVE && offerToAncestors(target, message, flags, pointParam(point))) return;
    dispatch(target, message, flags, pointParam(point));
    // A release inside a list item selects the item, whatever the controls in it did.
    if (message == WM_LBUTTONUP)
        for (Window* w = win(target); w; w = win(w->parent))
            if (w->itemOf()) {
                listItemClicked(w->handle);
                break;
            }
}

// The nearest tab stop at or above the window: a click gives it the focus.
HWND focusTarget(HWND window) {
    for (Window* w = win(window); w; w = win(w->parent)) {
        if (w->style & WS_TABSTOP) return w->handle;
        if (w->native) break;
    }
    return nullptr;
}

// A left-button press as Windows delivers it: the window under the pointer gets the press first and
// the focus moves in the press's default handling, while the button still reads as down. Whoever
// gets the focus can therefore tell that it comes with a press (and the release that follows).
void pressLeft(HWND target, UINT message, WPARAM flags, POINTF point) {
    HWND focus = focusTarget(target);
    HeldButton held(VK_LBUTTON);
    deliverPointer(target, message, flags, point);
    if (focus && win(focus)) setFocusWindow(focus);
}

// A pixel of the native window's client area in its units.
POINTF toUnits(HWND native, POINTF pixels) {
    Window* n = win(native);
    const float scale = n ? pixelsPerUnit(*n) : 1.0f;
    return {pixels.x / scale, pixels.y / scale};
}

// The window under a pixel of the native window's client area that takes input, and the point there
// in units.
std::pair<HWND, POINTF> resolve(HWND native, POINTF pixels) {
    if (!win(native)) return {nullptr, {0, 0}};
    const POINTF point = toUnits(native, pixels);
    HWND target = windowAt(native, point);
    if (!target || !enabledChain(target)) return {nullptr, point};
    return {target, point};
}

// A press outside the open popup closes it; a press on the popup's own button only closes it.
bool closePopupOnPress(HWND target) {
    PopupState popup = openPopup();
    if (!popup.popup || isAncestorOrSelf(popup.popup, target)) return false;
    bool onButton = popup.button && isAncestorOrSelf(popup.button, target);
    closePopup(false);
    return onButton;
}

void moveHover(HWND target, POINTF point) {
    if (g_hover && !win(g_hover)) g_hover = nullptr;
    if (g_hover != target && g_hover) {
        HWND old = g_hover;
        g_hover = target;
        dispatch(old, WM_MOUSELEAVE, reinterpret_cast<WPARAM>(target), 0);
    }
    g_hover = target;
    if (target) deliverPointer(target, WM_MOUSEMOVE, 0, point);
}

HWND listWindowFor(HWND focus) {
    for (Window* w = win(focus); w; w = win(w->parent)) {
        if (w->itemOf()) return nullptr;  // an item handles its own keys
        if (w->listOf()) return w->handle == focus ? nullptr : w->handle;
    }
    return nullptr;
}

bool deliverKey(UINT message, WPARAM wParam) {
    HWND focus = focusWindow();
    if (!focus) return false;
    if (offerToAncestors(focus, message, wParam, 0)) return true;
    bool handled = false;
    dispatch(focus, message, wParam, 0, &handled);
    if (!handled && message != WM_KEYUP)
        if (HWND list = listWindowFor(focus)) dispatch(list, message, wParam, 0, &handled);
    return handled;
}

std::vector<HWND> tabStops(HWND root) {
    std::vector<HWND> stops;
    for (HWND h : subtree(root)) {
        Window* w = win(h);
        if (w && (w->style & WS_TABSTOP) && isVisible(*w) && enabledChain(h)) stops.push_back(h);
    }
    return stops;
}

void moveFocusByTab(bool backwards) {
    HWND focus = focusWindow();
    HWND root = focus;
    for (Window* w = win(focus); w; w = win(w->parent)) root = w->handle;
    std::vector<HWND> stops = tabStops(root);
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), focus);
    std::size_t index = it == stops.end() ? 0 : static_cast<std::size_t>(it - stops.begin());
    if (it != stops.end()) index = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    setFocusWindow(stops[index]);
}

WPARAM characterOf(UINT virtualKey) {
    switch (virtualKey) {
    case VK_RETURN: return 13;
    case VK_SPACE: return 32;
    case kVkBack: return 8;
    default: return 0;
    }
}

}  // namespace

HWND hoveredWindow() {
    if (g_hover && !win(g_hover)) g_hover = nullptr;
    return g_hover;
}

std::pair<HWND, POINTF> pointOver(HWND window) {
    Window* w = win(window);
    if (!w || !isVisible(*w)) return {nullptr, {0, 0}};
    flushLayouts();
    HWND host = nativeHost(window);
    Window* h = win(host);
    if (!h) return {nullptr, {0, 0}};
    const RECTF r = hostRect(*w);
    const float scale = pixelsPerUnit(*h);
    return {host, POINTF{(r.left + r.right) / 2 * scale, (r.top + r.bottom) / 2 * scale}};
}

namespace {

// The press of a click on the window under the pointer, while the modifiers are held. False when the
// press only closed an open popup or the window went away with it.
bool pressOn(HWND target, POINTF point, unsigned modifiers) {
    if (closePopupOnPress(target) || !win(target)) return false;
    moveHover(target, point);
    pressLeft(target, WM_LBUTTONDOWN, mouseFlags(modifiers, kMkLButton), point);
    return true;
}

}  // namespace

HWND clickAt(HWND native, POINTF pixels, unsigned modifiers) {
    auto [target, point] = resolve(native, pixels);
    if (!target) return nullptr;
    record("lum.input", {{"action", "click"}, {"window", describe(target)}});
    HeldModifiers held(modifiers);
    if (pressOn(target, point, modifiers)) deliverPointer(target, WM_LBUTTONUP, mouseFlags(modifiers, 0), point);
    return target;
}

HWND click(HWND window, unsigned modifiers) {
    auto [host, point] = pointOver(window);
    return host ? clickAt(host, point, modifiers) : nullptr;
}

HWND pressAt(HWND native, POINTF pixels, unsigned modifiers) {
    auto [target, point] = resolve(native, pixels);
    if (!target) return nullptr;
    record("lum.input", {{"action", "press"}, {"window", describe(target)}});
    HeldModifiers held(modifiers);
    pressOn(target, point, modifiers);
    return target;
}

HWND press(HWND window, unsigned modifiers) {
    auto [host, point] = pointOver(window);
    return host ? pressAt(host, point, modifiers) : nullptr;
}

HWND releaseAt(HWND native, POINTF pixels, unsigned modifiers) {
    auto [target, point] = resolve(native, pixels);
    if (!target) return nullptr;
    record("lum.input", {{"action", "release"}, {"window", describe(target)}});
    HeldModifiers held(modifiers);
    moveHover(target, point);
    deliverPointer(target, WM_LBUTTONUP, mouseFlags(modifiers, 0), point);
    return target;
}

HWND release(HWND window, unsigned modifiers) {
    auto [host, point] = pointOver(window);
    return host ? releaseAt(host, point, modifiers) : nullptr;
}

bool invoke(HWND button) {
    Window* w = win(button);
    if (!w || (w->cls != WindowClass::PushButton && w->cls != WindowClass::MenuItem) || !enabledChain(button))
        return false;
    record("lum.input", {{"action", "invoke"}, {"window", describe(button)}});
    if (win(w->parent))
        dispatch(w->parent, WM_COMMAND, MAKEWPARAM(w->ctrlId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

HWND doubleClickAt(HWND native, POINTF pixels) {
    auto [target, point] = resolve(native, pixels);
    if (!target) return nullptr;
    record("lum.input", {{"action", "doubleclick"}, {"window", describe(target)}});
    if (closePopupOnPress(target) || !win(target)) return target;
    moveHover(target, point);
    pressLeft(target, WM_LBUTTONDOWN, kMkLButton, point);
    deliverPointer(target, WM_LBUTTONUP, 0, point);
    {
        HeldButton held(VK_LBUTTON);
        deliverPointer(target, WM_LBUTTONDBLCLK, kMkLButton, point);
    }
    deliverPointer(target, WM_LBUTTONUP, 0, point);
    return target;
}

HWND doubleClick(HWND window) {
    auto [host, point] = pointOver(window);
    return host ? doubleClickAt(host, point) : nullptr;
}

HWND rightClickAt(HWND native, POINTF pixels) {
    auto [target, point] = resolve(native, pixels);
    if (!target) return nullptr;
    record("lum.input", {{"action", "rightclick"}, {"window", describe(target)}});
    if (closePopupOnPress(target) || !win(target)) return target;
    moveHover(target, point);
    deliverPointer(target, WM_RBUTTONDOWN, kMkRButton, point);
    deliverPointer(target, WM_RBUTTONUP, 0, point);
    if (!win(target)) return target;
    const POINTF origin = screenOrigin(native);
    const POINTF screen{origin.x + pixels.x, origin.y + pixels.y};
    dispatch(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), pointParam(screen));
    return target;
}

HWND rightClick(HWND window) {
    auto [host, point] = pointOver(window);
    return host ? rightClickAt(host, point) : nullptr;
}

HWND hoverAt(HWND native, POINTF pixels) {
    auto [target, point] = resolve(native, pixels);
    moveHover(target, point);
    return target;
}

HWND hover(HWND window) {
    auto [host, point] = pointOver(window);
    return host ? hoverAt(host, point) : nullptr;
}

void leave() { moveHover(nullptr, {0, 0}); }

bool wheelAt(HWND native, POINTF pixels, int notches) {
    HWND target = resolve(native, pixels).first;
    for (Window* w = win(target); w; w = win(w->parent)) {
        if (w->cls != WindowClass::ScrollBox) continue;
        LumScrollState state = lumScrollBoxGetState(w->handle);
        lumScrollBoxSetPos(w->handle, state.position + kWheelStep * static_cast<float>(notches));
        return true;
    }
    return false;
}

void scrollTo(HWND scrollBox, float position) { lumScrollBoxSetPos(scrollBox, position); }

void keyDown(UINT virtualKey, unsigned modifiers) {
    HeldModifiers held(modifiers);
    record("lum.input", {{"action", "keydown"}, {"key", std::to_string(virtualKey)}});
    client::setKeyDown(static_cast<int>(virtualKey), true);
    bool handled = deliverKey(WM_KEYDOWN, virtualKey);
    if (!handled && virtualKey == kVkTab) moveFocusByTab((modifiers & kShift) != 0);
    if (!handled && virtualKey == kVkEscape && openPopup().popup) closePopup(true);
}

void keyUp(UINT virtualKey, unsigned modifiers) {
    HeldModifiers held(modifiers);
    client::setKeyDown(static_cast<int>(virtualKey), false);
    deliverKey(WM_KEYUP, virtualKey);
}

void typeChar(wchar_t character) { deliverKey(WM_CHAR, static_cast<WPARAM>(character)); }

void typeText(std::wstring_view text) {
    for (wchar_t c : text) typeChar(c);
}

void pressKey(UINT virtualKey, unsigned modifiers) {
    keyDown(virtualKey, modifiers);
    if (WPARAM character = characterOf(virtualKey)) {
        HeldModifiers held(modifiers);
        deliverKey(WM_CHAR, character);
    }
    keyUp(virtualKey, modifiers);
}

void setFocus(HWND window) { setFocusWindow(window); }

void resize(HWND window, float width, float height) {
    lumSetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void changeDpi(HWND root, UINT dpi) { setDpi(root, dpi); }

bool choosePopupItem(UINT key) {
    HWND popup = openPopup().popup;
    if (!popup) return false;
    HWND item = lumGetDlgItem(popup, key);
    if (!item || !lumIsWindowVisible(item)) return false;
    return click(item) != nullptr;
}

void dismissPopup() { closePopup(false); }

}  // namespace client::lum
