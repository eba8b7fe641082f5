// Window operations of the toolkit on element handles. Implemented by the client's toolkit; UI thread.
// A window made with lumCreateByObjectID belongs to its creator until lumDestroyWindow (or its
// parent's destruction); returned handles and strings are the caller's copies, nothing else is owned.
// Every operation accepts a null or stale handle and then does nothing (returns 0, FALSE or empty).
// Rectangles are in the client coordinates of the native window that hosts the element (see
// lumtypes.h); a native window's own window rectangle is in screen coordinates.
// Units: client coordinates are toolkit units, the same at every DPI (pixels at 96 DPI); the screen
// is in device pixels, DPI / 96 of them per unit (lumGetDPI).
#pragma once

#include <string>

#include "com/com.h"
#include "lum/lumtypes.h"
#include "win/win.h"

UINT lumGetDlgCtrlObjectID(HWND window);  // layout object number the window was made from
std::wstring lumGetWindowText(HWND window);
std::wstring lumGetHint(HWND window);
HWND lumGetParent(HWND window);

// Creation and destruction. `factory` (may be null) attaches its message handling to the new root
// before the toolkit sends WM_CREATE to the root and then to every window under it, parents first.
// Returns FALSE (and *window = null) when the module has no such layout object.
BOOL lumCreateByObjectID(HWND* window, HWND parent, HINSTANCE module, UINT objectId,
                         ILumWindowFactory* factory, DWORD reserved);
// Sends WM_DESTROY to the window and then its descendants, WM_NCDESTROY to the descendants and
// then the window; afterwards the handles are stale.
BOOL lumDestroyWindow(HWND window);
BOOL lumIsWindow(HWND window);

// Children: a descendant whose control id or layout object number is `key` (first in tree order).
HWND lumGetDlgItem(HWND window, UINT key);
UINT lumGetDlgCtrlID(HWND window);
void lumSetDlgCtrlID(HWND window, UINT id);
HWND lumGetHWND(HWND window);  // the native window that hosts the element (itself when native)
HWND lumGetFirstChild(HWND window);
HWND lumGetNextSibling(HWND window);

// Messages: send runs the subclass chain (newest first) and then the window's own handling;
// post queues the same on the UI thread's message loop. Unhandled WM_COMMAND and WM_CONTEXTMENU
// go on to the parent.
LRESULT lumSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL lumPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL lumSubclassWindow(HWND window, LumDelegate delegate);
BOOL lumUnsubclassWindow(HWND window, LumDelegate delegate);

// Geometry.
// An element's position is in its host's client coordinates (as lumGetWindowRect gives it); a native
// window's in its parent's client area, or on the screen when it has none (then position and size
// are in pixels). A size change sends WM_SIZE; the toolkit's own handling of it lets children that
// fill the window, or hold on to its right or bottom edge, follow.
BOOL lumSetWindowPos(HWND window, HWND insertAfter, float x, float y, float cx, float cy, UINT flags);
BOOL lumGetWindowRect(HWND window, RECTF* rect);
// An element's client rectangle is its rectangle in the host's client coordinates (the same as
// lumGetWindowRect); a native window's is (0, 0, width, height), in units.
BOOL lumGetClientRect(HWND window, RECTF* rect);
// From the host's client coordinates (units, as lumGetWindowRect gives an element's rectangle) to
// the screen (pixels).
BOOL lumClientToScreen(HWND window, POINTF* point);
BOOL lumClientToScreen(HWND window, RECTF* rect);
// From the screen to the host's client area, in pixels as ScreenToClient gives them (a screen point
// of a message such as WM_CONTEXTMENU): scale by 96 / DPI for client coordinates in units.
BOOL lumScreenToClient(HWND window, POINTF* point);
BOOL lumShowWindow(HWND window, BOOL show);  // no move, size or z-order change
BOOL lumIsWindowVisible(HWND window);        // its own and every ancestor's WS_VISIBLE
void lumInvalidate(HWND window);

// State.
BOOL lumEnableWindow(HWND window, BOOL enable);  // returns TRUE when it was disabled before
BOOL lumIsWindowEnabled(HWND window);
DWORD lumGetStyle(HWND window);
void lumSetStyle(HWND window, DWORD style);
DWORD lumGetExStyle(HWND window);
void lumSetExStyle(HWND window, DWORD exStyle);
void lumSetWindowText(HWND window, const std::wstring& text);  // same as WM_SETTEXT
void lumSetHint(HWND window, const std::wstring& hint);
std::wstring lumGetAccText(HWND window);
std::wstring lumGetPrompt(HWND window);
std::wstring lumGetTooltip(HWND window);
void lumSetTag(HWND window, LONG_PTR tag);
LONG_PTR lumGetTag(HWND window);
UINT lumGetDPI(HWND window);  // 0 for a stale handle
LumFont lumGetFont(HWND window);  // the window's font or the nearest ancestor's
std::uint32_t lumGetTextColor(HWND window);  // 0xAARRGGBB
// Background picture by picture id of `module` (0: none).
void lumSetBkPic(HWND window, UINT pictureId, HINSTANCE module);
UINT lumGetBkPic(HWND window);
HWND lumGetFocus();

// Popups: show `popup` (a window from CLumApp::CreateFromObject) as the drop-down of `button`.
// At most one popup is open; opening another closes the first. lumGetMenuPop gives the popup
// open for `button`, or null.
BOOL lumDoMenuPop(HWND popup, HWND button);
HWND lumGetMenuPop(HWND button);

class CLumApp;
// The application object of a window (the one session; also for a stale handle).
CLumApp* lumGetApp20190619(HWND window);
