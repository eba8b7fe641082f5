// Localized strings of a module, in the client's UI language (English string table as fallback).
// Implemented by the plug-in utilities; UI thread.
#pragma once

#include <string>

#include "com/com.h"
#include "win/win.h"

class LUMLocalizationHelper {
public:
    // The string `id` of `module` with printf-style arguments filled in ("%s" takes const wchar_t*).
    static std::wstring GetLocalizedCString(HINSTANCE module, UINT id, ...);
    static std::wstring GetUnformattedLocalizedCString(HINSTANCE module, UINT id);
};
