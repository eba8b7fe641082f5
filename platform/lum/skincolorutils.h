// Theme helpers of the toolkit. Implemented by the client's toolkit; UI thread. Values are copies;
// the focus-rectangle picture is shared and immutable.
#pragma once

#include <cstdint>
#include <string>

#include "lum/lumtypes.h"

class SkinColorUtils {
public:
    static bool IsDefaultTheme();
    static bool IsDistinctTheme();
    // Skin resource name of the current theme ("SKIN_DEFAULT", "SKIN_DARK", ...).
    static std::wstring GetCurrentThemeSkinRes();
    // Colour `index` of the current theme's colour table, 0xAARRGGBB (0 for an unknown index).
    // 10, 11, 12: row background normal, hovered, selected; 13: text; 26: missed-call text.
    static std::uint32_t GetThemeSkinColor(int index);
    // The picture drawn around a focused element in the current theme (never null).
    static LumPicture GetCurFocusRectanglePic();
};
