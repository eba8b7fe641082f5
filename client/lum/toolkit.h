// Steering of the stand-in toolkit for tests, the simulator and tools: host windows, theme and DPI,
// finding windows and reading their effective state, text dumps of window trees, and user input
// delivered the way the toolkit delivers it. UI thread.
//
// Coordinates: a native window's rectangle is in screen coordinates (a child native window's
// position is kept relative to its parent's client area); an element's rectangle is in the client
// coordinates of the native window that hosts it. WindowInfo gives both.
// Units: client coordinates are toolkit units (pixels at 96 DPI); the screen, a top-level window's
// place and the points user input is given at are device pixels, DPI / 96 per unit.
#pragma once

#include <cstdarg>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/lum/resourcemodel.h"
#include "lum/lumtypes.h"

namespace client::lum {

// ---- Setup ----

// A native window of the client (hub, tab parent, detail area), shown. Without a parent it is a
// top-level window at `rect` on the screen (it starts at 96 DPI, where pixels are units); with one,
// `rect` is in the parent's client coordinates and the window takes the parent's DPI.
HWND createHostWindow(const std::wstring& name, RECTF rect, HWND parent = nullptr);

// The current theme's skin resource ("SKIN_DEFAULT" at start) and the high-contrast setting.
void setTheme(const std::wstring& skinResource);
const std::wstring& theme();  // UI thread
void setHighContrast(bool on);
bool highContrast();

// The screen's work area, where the toolkit keeps the drop-downs it pops (1920 x 1080 from the
// origin unless set).
void setScreen(RECTF area);
RECTF screen();

// Gives every window under `root` the DPI and sends each LUM_WM_DPICHANGED.
void setDpi(HWND root, UINT dpi);

// The resources loaded for `module` (null when none): effective attributes and the layers applied.
std::shared_ptr<const ResourceModel> loadedResources(HINSTANCE module);

// Before a module is unloaded: destroys every window (while the module's handlers still exist),
// closes the popup, drops the focus and forgets the module's resources.
void moduleUnloading(HINSTANCE module);
// Destroys every window, closes the popup, drops the focus and every module's loaded resources.
void resetToolkit();

// String `id` of `module` in the UI language (the overlay's text, else the English string table).
std::optional<std::wstring> localizedString(HINSTANCE module, UINT id);
void forgetLocalizedStrings(HINSTANCE module);
// printf-style formatting of a wide format: "%s" takes const wchar_t*, "%d" int.
std::wstring formatPrintf(std::wstring_view format, va_list args);

// ---- Finding windows ----

// First window at or under `root` (tree order) with that control id, or with that layout object.
HWND findByControlId(HWND root, UINT controlId);
HWND findByObjectId(HWND root, UINT objectId);
// Every window at or under `root` made from `objectId`, in tree order.
std::vector<HWND> findAllByObjectId(HWND root, UINT objectId);
// Windows without a parent (host windows, popups, parentless roots), oldest first.
std::vector<HWND> topLevelWindows();
std::vector<HWND> popupWindows();  // popups made with CLumApp::CreateFromObject that still exist
HWND openedPopup();                // the popup on show, or null
HWND openedPopupButton();          // the button it dropped from, or null
HWND focusedWindow();
HWND hoveredWindow();
// Whether `window` is `ancestor` or lies anywhere under it.
bool isAncestorOrSelf(HWND ancestor, HWND window);
// The item windows of a list control in list order: `list` is the container window the list
// was attached to or any window under it (its scroll box, one of its items, ...). Empty when
// there is no list there.
std::vector<HWND> listItems(HWND list);
std::size_t windowCount();         // windows alive

// ---- Reading state ----

struct WindowInfo {
    HWND handle = nullptr;
    HWND parent = nullptr;
    UINT objectId = 0;
    UINT controlId = 0;
    std::string kind;            // "native", "manage", "window", "pushbutton", "static", "edit", ...
    bool native = false;
    bool popup = false;
    RECTF rect{};                // in the host's client coordinates (a native window: its client area), units
    RECTF screenRect{};          // on the screen, pixels
    bool ownVisible = false;     // its WS_VISIBLE bit
    bool visible = false;        // itself and every ancestor
    bool enabled = false;
    bool focused = false;
    std::wstring text, hint, accText, tooltip, prompt;
    UINT bkPic = 0, forePic = 0;
    int buttonState = 0;
    SIZE picSize{};
    LumFont font;
    std::uint32_t textColor = 0;  // 0xAARRGGBB
    UINT textFormat = 0;
    DWORD style = 0, exStyle = 0;
    UINT dpi = 0;
    LONG_PTR tag = 0;
    int selStart = 0, selEnd = 0;  // edit
    LumScrollState scroll{};       // scroll box
    bool listItem = false;         // a list item root
    bool selected = false;         // list item
    int itemState = 0;             // list item (CListItem::GetState)
    std::size_t subclassCount = 0;
    std::vector<HWND> children;
};
std::optional<WindowInfo> inspect(HWND window);

// A text dump of the tree under `root`: one line per window, indented by depth, with the
// window's effective attributes. `hiddenToo` false leaves out hidden subtrees.
std::string dumpTree(HWND root, bool hiddenToo = true);
// The window tree of layout object `objectId` of `module` as it would be made now (the module's
// resources must be loaded), made under a scratch host window, dumped and destroyed.
std::optional<std::string> dumpLayoutObject(HINSTANCE module, UINT objectId);

// The scroll bar the toolkit draws over the right edge of a scroll box whose content is taller than
// the box, as its frame says (`Frame`: SBWidth, SBButtonHeight, SBThumbMin, SBBk). The picture is a
// strip of frames from top to bottom (normal, hover, pressed, disabled, inactive), each an arrow, the
// thumb and an arrow. Null when the box shows no scroll bar (content that fits, no frame, no width).
struct ScrollBar {
    RECTF bar{};                 // screen coordinates: the whole bar
    RECTF thumb{};               // screen coordinates: the thumb, where the scroll position puts it
    float buttonHeight = 0;      // the bar's arrow buttons at its ends (0: none)
    UINT picture = 0;            // the frame's scroll-bar picture (0: none)
    int state = 0;               // the picture's frame: 0 normal
    float arrowHeight = 0;       // the picture's arrow ends (ButtonHeight)
    float thumbTop = 0, thumbBottom = 0;  // the thumb's ends kept unstretched (ThumbTop, ThumbBottom)
};
std::optional<ScrollBar> scrollBar(HWND scrollBox);

// Sizes every window made in a host window of the client to the host's client area, the way the
// client fits the tab and the detail view into the areas it gives them.
void fitToHost(HWND host);

// What a window painted in its toolkit paint message, in order.
struct PaintOp {
    enum Kind { Fill, Picture, Line } kind;
    RECTF rect;
    std::uint32_t color;  // 0xAARRGGBB (a line's COLORREF is converted)
    LumPicture picture;
};
std::vector<PaintOp> paint(HWND window);

// ---- User input ----
// Input goes where the pointer or the keyboard focus is, as the toolkit delivers it: the window's
// subclass chain newest first, then its own handling (buttons click on release, edits edit, list
// items get selected). Disabled and hidden windows get no input.

enum Modifiers : unsigned { kNone = 0, kCtrl = 1, kShift = 2 };

// Pointer at a pixel of a native window's client area (the deepest visible window there gets it,
// with the point in units) or over the middle of a window. Each returns the window that got the
// input, or null.
HWND clickAt(HWND native, POINTF pixels, unsigned modifiers = kNone);
HWND click(HWND window, unsigned modifiers = kNone);
// The two halves of a click, for a press held over time or released elsewhere: the press goes to
// the window under the pointer (which gets the focus), the release to the window under the pointer
// then, which may be another one.
HWND pressAt(HWND native, POINTF pixels, unsigned modifiers = kNone);
HWND press(HWND window, unsigned modifiers = kNone);
HWND releaseAt(HWND native, POINTF pixels, unsigned modifiers = kNone);
HWND release(HWND window, unsigned modifiers = kNone);
// An accessibility client's default action on a push button or menu item: the click notification
// to its parent, without pointer or focus (also for a button that is not on screen). False, and
// nothing sent, when it or an ancestor is disabled.
bool invoke(HWND button);
HWND doubleClickAt(HWND native, POINTF pixels);
HWND doubleClick(HWND window);
HWND rightClickAt(HWND native, POINTF pixels);  // also WM_CONTEXTMENU with the screen point
HWND rightClick(HWND window);
HWND hoverAt(HWND native, POINTF pixels);        // WM_MOUSELEAVE to the window left, WM_MOUSEMOVE
HWND hover(HWND window);
void leave();                                    // the pointer leaves for no window
// Scroll wheel over a pixel: the scroll box under it moves by `notches` (positive: down).
bool wheelAt(HWND native, POINTF pixels, int notches);
// Where the pointer goes for input over the middle of a visible window: its host and the pixel of
// the host's client area (null host when the window is hidden or gone).
std::pair<HWND, POINTF> pointOver(HWND window);
void scrollTo(HWND scrollBox, float position);

// Keyboard, to the focused window. A key down or character that the focused window does not take
// goes to the list it lies in (when it is no item of that list); Tab moves the focus between tab
// stops, Escape closes the open popup.
void keyDown(UINT virtualKey, unsigned modifiers = kNone);
void keyUp(UINT virtualKey, unsigned modifiers = kNone);
void typeChar(wchar_t character);
void typeText(std::wstring_view text);
// Down, the character it makes (Enter 13, Space 32, Backspace 8), up.
void pressKey(UINT virtualKey, unsigned modifiers = kNone);
void setFocus(HWND window);

// Window changes a user makes.
void resize(HWND window, float width, float height);  // units; pixels for a top-level window
void changeDpi(HWND root, UINT dpi);  // same as setDpi
// Clicks the item of the open popup whose control id or layout object is `key`; false when no
// popup is open or it has no such visible item.
bool choosePopupItem(UINT key);
// Closes the open popup the way a click elsewhere does (no focus given back).
void dismissPopup();

}  // namespace client::lum
