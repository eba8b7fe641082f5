// The user32 window calls the module makes on toolkit windows (toolkit windows are the window
// handles). Implemented by the client's toolkit here, by user32 on Windows; UI thread. Integer
// rectangles are the toolkit's rounded to the nearest integer, in the units lumwindow.h gives them
// (ClientToScreen and ScreenToClient as lumClientToScreen and lumScreenToClient). Nothing returned
// is owned.
#pragma once

#include "win/win.h"

#if !defined(_WIN32)  // user32's own declarations there
extern "C" {
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
}
#endif
