// Text measurement on Windows: GDI over the pinned font files, added for this process alone. Each
// character takes the first pinned font that has a glyph for it, in fallback order, as the Linux
// build's shaper does, kerned by the font's pairs as the shaper kerns; each font is measured at its
// design size, so fractional sizes and widths come out as they scale, not rounded to whole pixels.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/host/uilanguage.h"
#include "client/lum/fonts.h"
#include "orlimutils/stringutils.h"

namespace client::text {
namespace {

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

// A font file's family and version as its name table gives them (the first font of a collection):
// the Windows records (UTF-16BE, ASCII read) before the Macintosh ones; the version without its
// "Version " and what follows a ';' or a blank. Nothing when the file is no font.
struct NameTable {
    std::string family;
    std::string version;
};
std::optional<NameTable> readNames(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) -> std::optional<unsigned> {
        if (at + 2 > bytes.size()) return std::nullopt;
        return static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1]);
    };
    auto u32 = [&](std::size_t at) -> std::optional<std::size_t> {
        if (at + 4 > bytes.size()) return std::nullopt;
        return static_cast<std::size_t>(bytes[at]) << 24 | static_cast<std::size_t>(bytes[at + 1]) << 16 |
               static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    std::size_t font = 0;
    if (bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "ttcf")) {
        const auto first = u32(12);
        if (!first) return std::nullopt;
        font = *first;
    }
    const auto version = u32(font);
    const auto tables = u16(font + 4);
    if (!version || !tables || (*version != 0x00010000 && *version != 0x4F54544F && *version != 0x74727565))
        return std::nullopt;
    std::optional<std::size_t> name;
    for (unsigned i = 0; i < *tables; ++i) {
        const std::size_t entry = font + 12 + 16 * static_cast<std::size_t>(i);
        if (entry + 16 > bytes.size()) return std::nullopt;
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(entry), bytes.begin() + static_cast<std::ptrdiff_t>(entry) + 4, "name"))
            name = u32(entry + 8);
    }
    const auto count = name ? u16(*name + 2) : std::nullopt, strings = name ? u16(*name + 4) : std::nullopt;
    if (!count || !strings) return std::nullopt;
    // Per name id (1 family, 5 version): the Windows text, else the Macintosh one.
    std::map<std::pair<unsigned, int>, std::string> found;
    for (unsigned i = 0; i < *count; ++i) {
        const std::size_t record = *name + 6 + 12 * static_cast<std::size_t>(i);
        const auto platform = u16(record), language = u16(record + 4), id = u16(record + 6),
                   length = u16(record + 8), offset = u16(record + 10);
        if (!offset || (*id != 1 && *id != 5)) continue;
        const std::size_t at = *name + *strings + *offset;
        if (at + *length > bytes.size()) continue;
        int rank;
        std::string text;
        if (*platform == 3) {
            rank = *language == 0x409 ? 0 : 1;
            for (std::size_t k = 1; k < *length; k += 2) text += static_cast<char>(bytes[at + k]);
        } else if (*platform == 1) {
            rank = 2;
            text.assign(reinterpret_cast<const char*>(bytes.data() + at), *length);
        } else {
            continue;
        }
        found.emplace(std::pair{*id, rank}, text);
    }
    auto best = [&](unsigned id) {
        const auto it = found.lower_bound({id, 0});
        return it != found.end() && it->first.first == id ? it->second : std::string();
    };
    NameTable names{best(1), best(5)};
    if (names.version.rfind("Version ", 0) == 0) names.version.erase(0, 8);
    names.version = names.version.substr(0, names.version.find_first_of("; "));
    return names;
}

std::string problemWith(const PinnedFont& font) {
    const std::string where = std::string(font.file) + " (Debian package " + font.package + ")";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(windowsPath(font.file), ec)) return "the font file " + where + " is missing";
    const std::optional<NameTable> names = readNames(windowsPath(font.file));
    if (!names || AddFontResourceExW(windowsPath(font.file).c_str(), FR_PRIVATE, nullptr) == 0)
        return "the font file " + where + " cannot be read as a font";
    if (names->family != font.family)
        return "the font file " + where + " holds \"" + names->family + "\", not the pinned \"" + font.family + "\"";
    if (names->version != font.version)
        return "the font file " + where + " is " + font.family + " version " +
               (names->version.empty() ? "?" : names->version) + ", the build pins version " + font.version;
    return {};
}

// The pinned fonts, each made at its own design size (one pixel per font unit), so widths and
// heights come out in font units, exact, and scale to any size as the Linux build's unhinted
// layouts do; a DC to measure on. Guarded by the mutex.
struct Shaper {
    struct Face {
        HFONT font = nullptr;
        double units = 2048;                           // font units per em
        std::map<std::pair<WCHAR, WCHAR>, int> kerning;  // pair adjustments, in font units
    };

    std::mutex mutex;
    HDC dc = nullptr;
    std::vector<std::wstring> families;  // the UI font, then the fallbacks
    std::string language;
    std::vector<std::size_t> order;      // fallbacks for the language now
    std::map<std::size_t, Face> faces;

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

    HFONT create(std::size_t family, long height) const {
        LOGFONTW lf{};
        lf.lfHeight = -height;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = ANTIALIASED_QUALITY;
        const std::wstring& name = family < families.size() ? families[family] : std::wstring(L"Arial");
        std::copy_n(name.c_str(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
        return CreateFontIndirectW(&lf);
    }

    // The family at its design size, selected into the DC.
    Face& select(std::size_t family) {
        Face& face = faces[family];
        if (!face.font) {
            // The em square, read from the font at any size; then the font at one pixel per unit.
            HFONT probe = create(family, 64);
            SelectObject(dc, probe);
            OUTLINETEXTMETRICW outline{};
            outline.otmSize = sizeof outline;
            if (GetOutlineTextMetricsW(dc, sizeof outline, &outline) && outline.otmEMSquare > 0)
                face.units = outline.otmEMSquare;
            face.font = create(family, std::lround(face.units));
            SelectObject(dc, face.font);
            DeleteObject(probe);
            const DWORD pairs = GetKerningPairsW(dc, 0, nullptr);
            std::vector<KERNINGPAIR> kerning(pairs);
            if (pairs && GetKerningPairsW(dc, pairs, kerning.data()) == pairs)
                for (const KERNINGPAIR& k : kerning) face.kerning[{k.wFirst, k.wSecond}] = k.iKernAmount;
        }
        SelectObject(dc, face.font);
        return face;
    }

    // Whether the font selected has a glyph for the code point.
    bool has(const wchar_t* unit, int count) {
        WORD glyphs[2] = {};
        if (GetGlyphIndicesW(dc, unit, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return false;
        for (int i = 0; i < count; ++i)
            if (glyphs[i] == 0xFFFF) return false;
        return true;
    }

    // One line's width in pixels: each run of characters in the first font of the order that has
    // them, its neighbouring characters kerned as the font's pairs say.
    double width(const std::wstring& line, double size) {
        const std::size_t first = order.empty() ? 0 : order[0];
        double total = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            const int count = (line[i] >= 0xD800 && line[i] <= 0xDBFF && i + 1 < line.size()) ? 2 : 1;
            std::size_t chosen = first;
            for (std::size_t f : order) {
                select(f);
                if (has(line.data() + i, count)) {
                    chosen = f;
                    break;
                }
            }
            // The run: what follows in the same font.
            std::size_t end = i + static_cast<std::size_t>(count);
            select(chosen);
            while (end < line.size()) {
                const int n = (line[end] >= 0xD800 && line[end] <= 0xDBFF && end + 1 < line.size()) ? 2 : 1;
                bool same = has(line.data() + end, n);
                if (same && chosen != first) {
                    select(first);
                    same = !has(line.data() + end, n);
                    select(chosen);
                }
                if (!same) break;
                end += static_cast<std::size_t>(n);
            }
            const Face& face = faces[chosen];
            SIZE extent{};
            GetTextExtentPoint32W(dc, line.data() + i, static_cast<int>(end - i), &extent);
            double units = extent.cx;
            for (std::size_t k = i; k + 1 < end; ++k)
                if (auto pair = face.kerning.find({line[k], line[k + 1]}); pair != face.kerning.end()) units += pair->second;
            total += units * size / face.units;
            i = end;
        }
        return total;
    }

    double lineHeight(double size) {
        const Face& face = select(0);
        TEXTMETRICW metrics{};
        if (!GetTextMetricsW(dc, &metrics)) return size * 1.1;
        return (metrics.tmAscent + metrics.tmDescent) * size / face.units;
    }
};

Shaper& shaper() {
    static Shaper* s = new Shaper;  // lives as long as the process, as its fonts do
    return *s;
}

bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::string checkFonts(const std::vector<PinnedFont>& fonts) {
    std::string problems;
    for (const auto& f : fonts) {
        std::string p = problemWith(f);
        if (!p.empty()) problems += p + "\n";
    }
    return problems;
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
