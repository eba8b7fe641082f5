// Types, messages and flags of the Lum toolkit shared by the module and the client's toolkit.
// Implemented by: nobody (types only); any thread. Pictures (LumPicture) are shared and immutable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/com.h"
#include "win/win.h"

#if !defined(_WIN32)
using LONG_PTR = std::intptr_t;
#endif

// Floating-point rectangle of the toolkit. An element's rectangle is in the client coordinates of
// the native window that hosts it (the layout's design coordinates, moved with the element), in
// toolkit units: pixels at 96 DPI, DPI / 96 pixels each at another DPI (lumwindow.h).
struct RECTF {
    float left;
    float top;
    float right;
    float bottom;
};

struct POINTF {
    float x;
    float y;
};

#if !defined(_WIN32)  // <windows.h> and <windowsx.h> have these as macros
constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
    return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
#endif
#ifndef GET_X_LPARAM
// Signed 16-bit coordinates packed into a mouse message's second parameter.
constexpr int GET_X_LPARAM(LPARAM value) { return static_cast<std::int16_t>(value & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }
#endif

// Window messages the toolkit sends (Windows numbers where Windows has one).
#if !defined(_WIN32)  // Windows numbers: <windows.h> defines these there
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;        // lParam: new width and height (low, high word)
constexpr UINT WM_SETFOCUS = 0x0007;    // wParam: the window that lost the focus
constexpr UINT WM_KILLFOCUS = 0x0008;   // wParam: the window that gets the focus
constexpr UINT WM_ENABLE = 0x000A;      // wParam: TRUE when enabled
constexpr UINT WM_SETTEXT = 0x000C;     // lParam: const wchar_t*
constexpr UINT WM_GETTEXT = 0x000D;     // wParam: buffer size in characters, lParam: wchar_t*
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_SHOWWINDOW = 0x0018;  // wParam: TRUE when shown
constexpr UINT WM_CONTEXTMENU = 0x007B;  // lParam: screen point (pixels); unhandled, it goes to the parent
constexpr UINT WM_NCDESTROY = 0x0082;    // the last message a window receives
constexpr UINT WM_KEYDOWN = 0x0100;      // wParam: virtual key
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;         // wParam: character code
constexpr UINT WM_COMMAND = 0x0111;      // wParam: control id, notification code; lParam: the control
constexpr UINT WM_MOUSEMOVE = 0x0200;    // lParam: point in the window's client coordinates (units)
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSELEAVE = 0x02A3;   // wParam: the element the pointer moved to, or 0
constexpr UINT WM_PRINTCLIENT = 0x0318;  // the toolkit's paint: wParam is the device context (HDC)
#endif

// Toolkit messages.
constexpr UINT LUM_WM_LISTSELCHANGED = 0x0727;     // to the list's window after its selection changed
constexpr UINT LUM_WM_SETACCTEXT = 0x8133;         // lParam: const wchar_t* accessible name
constexpr UINT LUM_WM_SETTOOLTIP = 0x8134;         // lParam: const wchar_t* (null or "": no tooltip)
constexpr UINT LUM_WM_SETTEXTCOLOR = 0x8139;       // wParam: text colour, 0xAARRGGBB
constexpr UINT LUM_WM_GETSCROLLSTATE = 0x8140;     // to a scroll box; lParam: LumScrollState*
constexpr UINT LUM_WM_SCROLLPOSCHANGED = 0x8145;   // to a scroll box; wParam 0, lParam: const float* position
constexpr UINT LUM_WM_DPICHANGED = 0x8150;         // wParam: the new DPI
constexpr UINT LUM_WM_CHILDINPUT = 0x8160;         // to each ancestor of a control that gets input;
                                                   // wParam: the control's id, lParam: LumChildInput*
constexpr UINT LUM_WM_POPUPCLOSED = 0x820B;        // to a popped window after it was closed

// Button states (lumcontrols.h), also a list item's state (CListItem::SetState).
constexpr int LUM_STATE_NORMAL = 0;
constexpr int LUM_STATE_HOVER = 1;
constexpr int LUM_STATE_DOWN = 2;
constexpr int LUM_STATE_DISABLED = 3;
constexpr int LUM_STATE_FOCUS = 4;

#if !defined(_WIN32)  // the same names and values as in <windows.h>
// Notification codes of WM_COMMAND.
constexpr WORD BN_CLICKED = 0;
constexpr WORD EN_CHANGE = 0x0300;

// Window styles.
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD ES_AUTOHSCROLL = 0x00000080;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;

// lumSetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// DrawText flags the toolkit's text measurement reads.
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;
#endif

// Answer of a scroll box to LUM_WM_GETSCROLLSTATE: the scroll range (content height minus the
// visible height, never negative), the visible height, and the position (0 = top).
struct LumScrollState {
    int range;
    int page;
    float position;
};

// Input that the toolkit is about to deliver to a control, offered first to its ancestors.
// An ancestor that sets `handled` keeps the control from seeing the input.
struct LumChildInput {
    HWND child;
    UINT message;  // WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_KEYDOWN, WM_KEYUP, WM_CHAR
    WPARAM wParam;
    LPARAM lParam;
    BOOL handled;
};

// Decoded pixels: `width` x `height`, rows top to bottom, each pixel 0xAARRGGBB with the colour
// premultiplied by its alpha. Shared and immutable.
struct LumBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// A picture entry of a module's layout bundle, resolved for one DPI, or pixels the toolkit made
// (a cropped photo). Shared and immutable; the toolkit hands out the same object again while the
// entry and the DPI are unchanged.
struct LumPictureData {
    UINT id = 0;
    std::wstring fileName;       // empty for a colour entry
    UINT frameCount = 1;
    RECT nineGrid{};             // border widths kept when stretched
    bool multiDpi = false;       // rendered for the DPI (SVG) rather than used at its own size
    bool scrollBar = false;
    bool isColor = false;
    std::uint32_t color = 0;     // 0xAARRGGBB of a colour entry
    UINT dpi = 96;
    const unsigned char* data = nullptr;  // the file's bytes inside the module; null when absent
    std::size_t size = 0;
    std::shared_ptr<const LumBitmap> bitmap;  // pixels instead of a file; null for a bundle entry
    bool missing() const { return !isColor && data == nullptr && bitmap == nullptr; }
};
using LumPicture = std::shared_ptr<const LumPictureData>;

// A font of the toolkit: face and size in toolkit units (pixels at 96 DPI).
struct LumFont {
    std::wstring face;
    float size = 0;
};

// A message handler that subclasses a window. Delegates compare by object and function.
struct LumDelegate {
    void* object = nullptr;
    BOOL (*process)(void* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    LRESULT& result) = nullptr;
    bool operator==(const LumDelegate& other) const {
        return object == other.object && process == other.process;
    }
};

// Gives a window its message handling before the toolkit sends it WM_CREATE.
// Implemented by the module's window classes (every CLumWindowImpl is one).
class ILumWindowFactory {
public:
    virtual void OnWindowCreated(HWND window) = 0;

protected:
    ~ILumWindowFactory() = default;
};
