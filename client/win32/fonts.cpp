// Text measurement on Windows: GDI over the pinned font files, added for this process alone. Each
// character takes the first pinned font that has a glyph for it, in fallback order, as the Linux
// build's shaper does; sizes are measured on fonts sixteen times larger, so fractional sizes and
// widths come out as they scale, not rounded to whole pixels.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "client/host/uilanguage.h"
#include "client/lum/fonts.h"
#include "client/lum/pinnedfonts.h"
#include "orlimutils/stringutils.h"

namespace client::text {
namespace {

constexpr double kScale = 16;

// A pinned file by its Windows name: wine shows the machine's root as drive Z:.
std::wstring windowsPath(const char* file) {
    std::wstring out = L"Z:";
    for (const char* p = file; *p; ++p) out += *p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

std::wstring wide(const char* text) {
    std::wstring out;
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1) return out;
    out.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::string problemWith(const PinnedFont& font) {
    const std::string where = std::string(font.file) + " (Debian package " + font.package + ")";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(windowsPath(font.file), ec)) return "the font file " + where + " is missing";
    if (AddFontResourceExW(windowsPath(font.file).c_str(), FR_PRIVATE, nullptr) == 0)
        return "the font file " + where + " cannot be read as a font";
    return {};
}

// The pinned fonts at one size, and a DC to measure on; guarded by the mutex.
struct Shaper {
    std::mutex mutex;
    HDC dc = nullptr;
    std::vector<std::wstring> families;  // the UI font, then the fallbacks
    std::string language;
    std::vector<std::size_t> order;      // fallbacks for the language now
    std::map<std::pair<std::size_t, long>, HFONT> fonts;

    Shaper() {
        requireFonts();
        dc = CreateCompatibleDC(nullptr);
        for (const auto& f : pinnedFonts()) families.push_back(wide(f.family));
    }

    void follow(const std::wstring& tag) {
        std::string lang;
        for (wchar_t c : tag) lang += static_cast<char>(c < 128 ? std::tolower(static_cast<int>(c)) : '?');
        if (lang == "jp") lang = "ja";
        if (!order.empty() && lang == language) return;
        language = lang;
        order.assign(1, 0);
        const auto pinned = pinnedFonts();
        const std::string primary = lang.substr(0, lang.find('-'));
        for (std::size_t pass = 0; pass < 2; ++pass)
            for (std::size_t i = 1; i < pinned.size(); ++i)
                if ((primary == pinned[i].prefer) == (pass == 0)) order.push_back(i);
    }

    HFONT font(std::size_t family, double size) {
        const long height = std::lround(size * kScale);
        auto& slot = fonts[{family, height}];
        if (!slot) {
            LOGFONTW lf{};
            lf.lfHeight = -height;
            lf.lfWeight = FW_NORMAL;
            lf.lfCharSet = DEFAULT_CHARSET;
            lf.lfQuality = ANTIALIASED_QUALITY;
            const std::wstring& name = families.empty() ? std::wstring(L"Arial") : families[family];
            std::copy_n(name.c_str(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
            slot = CreateFontIndirectW(&lf);
        }
        return slot;
    }

    // Whether the font selected has a glyph for the code point.
    bool has(const wchar_t* unit, int count) {
        WORD glyphs[2] = {};
        if (GetGlyphIndicesW(dc, unit, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return false;
        for (int i = 0; i < count; ++i)
            if (glyphs[i] == 0xFFFF) return false;
        return true;
    }

    // One line's width in pixels: each run of characters in the first font of the order that has them.
    double width(const std::wstring& line, double size) {
        double total = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            const int count = (line[i] >= 0xD800 && line[i] <= 0xDBFF && i + 1 < line.size()) ? 2 : 1;
            std::size_t chosen = order.empty() ? 0 : order[0];
            for (std::size_t f : order) {
                SelectObject(dc, font(f, size));
                if (has(line.data() + i, count)) {
                    chosen = f;
                    break;
                }
            }
            // The run: what follows in the same font.
            std::size_t end = i + static_cast<std::size_t>(count);
            SelectObject(dc, font(chosen, size));
            while (end < line.size()) {
                const int n = (line[end] >= 0xD800 && line[end] <= 0xDBFF && end + 1 < line.size()) ? 2 : 1;
                bool same = has(line.data() + end, n);
                if (same && chosen != (order.empty() ? 0 : order[0])) {
                    SelectObject(dc, font(order[0], size));
                    same = !has(line.data() + end, n);
                    SelectObject(dc, font(chosen, size));
                }
                if (!same) break;
                end += static_cast<std::size_t>(n);
            }
            SIZE extent{};
            GetTextExtentPoint32W(dc, line.data() + i, static_cast<int>(end - i), &extent);
            total += extent.cx / kScale;
            i = end;
        }
        return total;
    }

    double lineHeight(double size) {
        SelectObject(dc, font(0, size));
        TEXTMETRICW metrics{};
        if (!GetTextMetricsW(dc, &metrics)) return size * 1.1;
        return (metrics.tmAscent + metrics.tmDescent) / kScale;
    }
};

Shaper& shaper() {
    static Shaper* s = new Shaper;  // lives as long as the process, as its fonts do
    return *s;
}

bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<PinnedFont> pinnedFonts() { return {std::begin(kPinnedFonts), std::end(kPinnedFonts)}; }

std::string checkFonts(const std::vector<PinnedFont>& fonts) {
    std::string problems;
    for (const auto& f : fonts) {
        std::string p = problemWith(f);
        if (!p.empty()) problems += p + "\n";
    }
    return problems;
}

const std::string& fontProblems() {
    static const std::string problems = checkFonts(pinnedFonts());
    return problems;
}

void requireFonts() {
    const std::string& problems = fontProblems();
    if (problems.empty()) return;
    std::fprintf(stderr,
                 "error: text is measured with pinned fonts, and they are not all here:\n%s"
                 "./run installs them (apt-get install the packages named above).\n",
                 problems.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

Measured measure(std::string_view utf8, double size, unsigned format, double wrapWidth) {
    Shaper& s = shaper();
    std::lock_guard lock(s.mutex);
    s.follow(client::uiLanguage());
    size = std::max(1.0, size);
    std::wstring text = wide(std::string(utf8).c_str());
    // Lines as DrawText takes them: one line ignores breaks; CR LF, CR and LF each end a line.
    std::vector<std::wstring> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (format & DT_SINGLELINE) continue;
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            paragraphs.emplace_back();
            continue;
        }
        paragraphs.back() += c;
    }
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && wrapWidth > 0;
    Measured m;
    for (const std::wstring& paragraph : paragraphs) {
        if (!wrap) {
            m.width = std::max(m.width, s.width(paragraph, size));
            ++m.lines;
            continue;
        }
        // Words go on a line while they fit; a word wider than the line has one of its own.
        std::size_t start = 0;
        do {
            std::size_t end = start, fits = start;
            while (end < paragraph.size()) {
                std::size_t next = end;
                while (next < paragraph.size() && blank(paragraph[next])) ++next;
                while (next < paragraph.size() && !blank(paragraph[next])) ++next;
                if (fits > start && s.width(paragraph.substr(start, next - start), size) > wrapWidth) break;
                fits = end = next;
            }
            std::size_t lineEnd = fits;
            while (lineEnd > start && blank(paragraph[lineEnd - 1])) --lineEnd;
            m.width = std::max(m.width, s.width(paragraph.substr(start, lineEnd - start), size));
            ++m.lines;
            start = fits;
            while (start < paragraph.size() && blank(paragraph[start])) ++start;
        } while (start < paragraph.size());
    }
    if (utf8.empty()) m.width = 0;
    m.height = s.lineHeight(size) * m.lines;
    return m;
}

Measured measure(std::wstring_view text, double size, unsigned format, double wrapWidth) {
    return measure(orlim::toNarrowString(text), size, format, wrapWidth);
}

// Nothing is kept between measurements here: every text is measured whole.
Measured measureWhole(std::string_view utf8, double size, unsigned format, double wrapWidth) {
    return measure(utf8, size, format, wrapWidth);
}

}  // namespace client::text
