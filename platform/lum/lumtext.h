// Text measurement and font descriptions of the toolkit. Implemented by the client's toolkit
// (gxText) and the plug-in utilities (FontUtils); any thread. Results are plain values.
//
// The metrics are deterministic: every character has a fixed advance, a fraction of the font size
// that depends on its kind (narrow, wide, capital, digit, space, East Asian) and on the face;
// a line is ceil(size * 4 / 3) high. Word-broken text wraps at blanks within maxWidth.
#pragma once

#include <string>
#include <string_view>

#include "lum/lumtypes.h"

#if !defined(_WIN32)  // wingdi.h's own there
struct LOGFONTW {
    LONG lfHeight;  // negative: character height in pixels at the DPI it was made for
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    wchar_t lfFaceName[32];
};
#endif

// A measured text.
class GxText {
public:
    GxText(float width, float height, int lines) : m_width(width), m_height(height), m_lines(lines) {}
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    int GetLineCount() const { return m_lines; }

private:
    float m_width;
    float m_height;
    int m_lines;
};

// Measures `text` in `font`. `format` is a DrawText flag set: DT_SINGLELINE keeps one line (line
// breaks in the text count as nothing), otherwise "\r\n" and "\n" break lines and DT_WORDBREAK
// wraps at maxWidth (0: no wrapping).
GxText gxTextCreate(const LumFont& font, std::wstring_view text, UINT format = DT_SINGLELINE, float maxWidth = 0);
GxText gxTextCreate(const LOGFONTW& font, std::wstring_view text, UINT format = DT_SINGLELINE, float maxWidth = 0);

class FontUtils {
public:
    // A font description of `face` at `pointSize` for `dpi` (lfHeight = -MulDiv(pointSize, dpi, 72)).
    static LOGFONTW createLOGFont(const wchar_t* face, int pointSize, int dpi = 96, LONG weight = 400);
    static LumFont toLumFont(const LOGFONTW& font);
};
