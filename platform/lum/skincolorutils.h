// Theme helpers of the toolkit. Implemented by the client's toolkit; UI thread.
#pragma once

#include <string>

class SkinColorUtils {
public:
    static bool IsDefaultTheme();
    // Skin resource name of the current theme ("SKIN_DEFAULT", "SKIN_DARK", ...).
    static std::wstring GetCurrentThemeSkinRes();
};
