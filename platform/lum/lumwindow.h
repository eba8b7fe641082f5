// Window operations of the toolkit on element handles. Implemented by the client's toolkit; UI thread.
// Every operation accepts a null or stale handle and then does nothing (returns 0 or empty).
#pragma once

#include <string>

#include "com/com.h"
#include "win/win.h"

UINT lumGetDlgCtrlObjectID(HWND window);  // layout object number the window was made from
std::wstring lumGetWindowText(HWND window);
std::wstring lumGetHint(HWND window);
HWND lumGetParent(HWND window);
