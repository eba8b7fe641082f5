// Deterministic text measurement: fixed advances per character kind and face, so layouts do not
// depend on the fonts a machine has.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

#include "lum/lumtext.h"
#include "win/win.h"

namespace {

// Advance of one character as a fraction of the font size.
float advance(wchar_t c) {
    if (c == L' ' || c == L'\t' || c == 0xA0) return 0.28f;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60))
        return 1.0f;  // East Asian: a full square
    if (c >= L'0' && c <= L'9') return 0.55f;
    switch (c) {
    case L'i': case L'l': case L'j': case L't': case L'f': case L'r': case L'I': case L'.': case L',':
    case L':': case L';': case L'!': case L'|': case L'\'': case L'(': case L')': case L'[': case L']':
        return 0.28f;
    case L'm': case L'w': case L'M': case L'W': case L'@': case L'%':
        return 0.85f;
    default: break;
    }
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE) || (c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F))
        return 0.68f;
    return 0.52f;
}

// Faces differ a little, the same way every time.
float faceFactor(const std::wstring& face) {
    if (face.empty() || face == L"Segoe UI") return 1.0f;
    unsigned hash = 2166136261u;
    for (wchar_t c : face) hash = (hash ^ static_cast<unsigned>(std::towlower(static_cast<wint_t>(c)))) * 16777619u;
    return 0.9f + static_cast<float>(hash % 21) / 100.0f;
}

float widthOf(std::wstring_view text, float scale) {
    float width = 0;
    for (wchar_t c : text) width += advance(c);
    return width * scale;
}

// Greedy wrapping at blanks; a word wider than the limit keeps a line to itself.
void wrapLine(std::wstring_view line, float scale, float maxWidth, std::vector<float>& widths) {
    if (maxWidth <= 0) {
        widths.push_back(widthOf(line, scale));
        return;
    }
    const float blank = advance(L' ') * scale;
    float current = 0;
    bool empty = true;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == L' ') ++i;
        if (i >= line.size()) break;
        std::size_t end = line.find(L' ', i);
        if (end == std::wstring_view::npos) end = line.size();
        float word = widthOf(line.substr(i, end - i), scale);
        if (!empty && current + blank + word > maxWidth) {
            widths.push_back(current);
            current = word;
        } else {
            current = empty ? word : current + blank + word;
        }
        empty = false;
        i = end;
    }
    widths.push_back(current);
}

}  // namespace

GxText gxTextCreate(const LumFont& font, std::wstring_view text, UINT format, float maxWidth) {
    float size = font.size > 0 ? font.size : 10.0f;
    float scale = size * faceFactor(font.face);
    float lineHeight = std::ceil(size * 4.0f / 3.0f);
    std::vector<float> widths;
    if (format & DT_SINGLELINE) {
        std::wstring flat;
        flat.reserve(text.size());
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n') flat.push_back(c);
        widths.push_back(widthOf(flat, scale));
    } else {
        std::size_t start = 0;
        for (;;) {
            std::size_t newline = text.find(L'\n', start);
            std::wstring_view line = text.substr(start, newline == std::wstring_view::npos ? text.size() - start
                                                                                           : newline - start);
            if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
            wrapLine(line, scale, (format & DT_WORDBREAK) ? maxWidth : 0, widths);
            if (newline == std::wstring_view::npos) break;
            start = newline + 1;
        }
    }
    float width = 0;
    for (float w : widths) width = std::max(width, w);
    int lines = static_cast<int>(widths.size());
    return GxText(width, lineHeight * static_cast<float>(lines), lines);
}

GxText gxTextCreate(const LOGFONTW& font, std::wstring_view text, UINT format, float maxWidth) {
    return gxTextCreate(FontUtils::toLumFont(font), text, format, maxWidth);
}

LOGFONTW FontUtils::createLOGFont(const wchar_t* face, int pointSize, int dpi, LONG weight) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(pointSize, dpi > 0 ? dpi : 96, 72);
    font.lfWeight = weight;
    if (face) {
        std::size_t n = std::min<std::size_t>(std::wcslen(face), 31);
        std::copy_n(face, n, font.lfFaceName);
        font.lfFaceName[n] = L'\0';
    }
    return font;
}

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
