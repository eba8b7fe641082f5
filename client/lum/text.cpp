// Text measurement: the pinned UI font, shaped as the snapshots draw it (client/lum/fonts.h).
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "client/lum/fonts.h"
#include "lum/lumtext.h"
#include "win/win.h"

// Only the font's size reaches the measurement, not its face. A size of zero or less counts as 10,
// and the result has at least one line even if the measurement reports none.
GxText gxTextCreate(const LumFont& font, std::wstring_view text, UINT format, float maxWidth) {
    const double size = font.size > 0 ? font.size : 10.0;
    auto m = client::text::measure(text, size, format, maxWidth);
    return GxText(static_cast<float>(m.width), static_cast<float>(m.height), std::max(1, m.lines));
}

GxText gxTextCreate(const LOGFONTW& font, std::wstring_view text, UINT format, float maxWidth) {
    return gxTextCreate(FontUtils::toLumFont(font), text, format, maxWidth);
}

// The height is negative, which in a LOGFONT means character height rather than cell height. 10
// points at 96 DPI give 10 * 96 / 72 = 13.3, stored as -13.
LOGFONTW FontUtils::createLOGFont(const wchar_t* face, int pointSize, int dpi, LONG weight) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(pointSize, dpi > 0 ? dpi : 96, 72);
    font.lfWeight = weight;
    if (face) {
        // 31 characters leave room for the terminator in the 32-element `lfFaceName`; a longer
        // name is cut.
        std::size_t n = std::min<std::size_t>(std::wcslen(face), 31);
        std::copy_n(face, n, font.lfFaceName);
        font.lfFaceName[n] = L'\0';
    }
    return font;
}

// The face is read up to 32 characters, so an array without a terminator is not overrun. The sign
// of the height is dropped, and rounding brings 13 pixels (9.75) back to size 10.
LumFont FontUtils::toLumFont(const LOGFONTW& font) {
    LumFont out;
    std::size_t n = 0;
    while (n < 32 && font.lfFaceName[n]) ++n;
    out.face.assign(font.lfFaceName, n);
    // Back from pixels at 96 DPI to the toolkit's size unit.
    float pixels = static_cast<float>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    out.size = std::round(pixels * 72.0f / 96.0f);
    return out;
}
