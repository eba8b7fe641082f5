#include "client/lum/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "client/host/uilanguage.h"
#include "orlimutils/stringutils.h"

namespace client::text {
namespace {

// DrawText flags (lum/lumtypes.h, whose Windows names glib's macros would clash with here).
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned kBottom = 0x0008;  // DT_BOTTOM
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
// Layout arithmetic in pango units leaves crumbs below a hundredth of a pixel.
constexpr double kSlack = 0.01;

// The version a font's name table gives ("Version 2.1.5; ttfautohint ..." gives "2.1.5").
std::string versionOf(FT_Face face) {
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_VERSION_STRING) continue;
        std::string text;
        if (name.platform_id == TT_PLATFORM_MICROSOFT) {
            for (FT_UInt k = 1; k < name.string_len; k += 2) text += static_cast<char>(name.string[k]);  // UTF-16BE, ASCII
        } else if (name.platform_id == TT_PLATFORM_MACINTOSH) {
            text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
        } else {
            continue;
        }
        if (text.rfind("Version ", 0) == 0) text.erase(0, 8);
        std::size_t end = text.find_first_of("; ");
        return end == std::string::npos ? text : text.substr(0, end);
    }
    return {};
}

std::string problemWith(FT_Library library, const PinnedFont& font) {
    const std::string where = std::string(font.file) + " (Debian package " + font.package + ")";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(font.file, ec)) return "the font file " + where + " is missing";
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, font.file, 0, &face) != 0)
        return "the font file " + where + " cannot be read as a font";
    std::string problem;
    const std::string family = face->family_name ? face->family_name : "";
    const std::string version = versionOf(face);
    if (family != font.family)
        problem = "the font file " + where + " holds \"" + family + "\", not the pinned \"" + font.family + "\"";
    else if (version != font.version)
        problem = "the font file " + where + " is " + font.family + " version " + (version.empty() ? "?" : version) +
                  ", the build pins version " + font.version;
    FT_Done_Face(face);
    return problem;
}

// The tag the client names its UI language by ("PT-BR", "JP") as pango reads it.
std::string pangoLanguage(const std::wstring& tag) {
    std::string out;
    for (wchar_t c : tag) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c < 128 ? c : '?')));
    if (out == "jp") return "ja";
    return out.empty() ? "en" : out;
}

// The font map of the pinned files alone, and one context on it; guarded by the mutex.
struct Shaper {
    std::mutex mutex;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    std::string language;
    PangoFontDescription* font = nullptr;
    // One layout that measuring sets up afresh for each text it has not seen.
    PangoLayout* measuring = nullptr;
    // What this language's lines measured, by pixel size: a list sets the same few lines (clock
    // times, dates, call kinds) on row after row. Keys are the toolkit's own wide texts.
    struct LineExtent {
        int width = 0;  // pango units
        int lines = 0;
    };
    struct WideHash {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
    };
    struct SizeSlot {
        double size = 0;
        std::optional<std::pair<double, double>> line;  // the UI font's ascent and line height
        std::unordered_map<std::wstring, LineExtent, WideHash, std::equal_to<>> extents;
    };
    std::vector<SizeSlot> sizes;
    std::uint64_t languageSeen = ~std::uint64_t{0};
    static constexpr std::size_t kMostLines = 4096, kMostSizes = 64;

    Shaper() {
        requireFonts();
        FcConfig* config = FcConfigCreate();
        for (const auto& f : pinnedFonts()) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(f.file));
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        FcConfigDestroy(config);  // the font map holds its own reference
        context = pango_font_map_create_context(map);
        // Outlines as designed, at fractional positions: the same widths at every scale.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 96);
        pango_context_set_round_glyph_positions(context, FALSE);
        // Windows draws a text left to right unless told otherwise; bidirectional runs keep their order.
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    }

    // The context set up for the client's UI language now.
    void follow() {
        const std::uint64_t changes = client::uiLanguageChanges();
        if (changes == languageSeen && font) return;
        languageSeen = changes;
        follow(client::uiLanguage());
    }
    void follow(const std::wstring& tag) {
        std::string lang = pangoLanguage(tag);
        if (lang == language && font) return;
        language = lang;
        sizes.clear();
        pango_context_set_language(context, pango_language_from_string(lang.c_str()));
        // The UI font, then the fallbacks; one may come first for this language.
        auto fonts = pinnedFonts();
        std::string families = fonts.empty() ? "Sans" : fonts[0].family;
        std::string primary = lang.substr(0, lang.find('-'));
        for (std::size_t pass = 0; pass < 2; ++pass)
            for (std::size_t i = 1; i < fonts.size(); ++i)
                if ((primary == fonts[i].prefer) == (pass == 0)) families += std::string(",") + fonts[i].family;
        if (font) pango_font_description_free(font);
        font = pango_font_description_from_string(families.c_str());
    }

    // A line of the UI font at `size` pixels, in pixels: its ascent and its height. Lines take these
    // whichever fallback draws their glyphs, as on Windows: an Arabic or Thai text takes no more room
    // than a Latin one.
    struct Line {
        double ascent = 0, height = 0;
    };
    Line line(double size) {
        SizeSlot& slot = slotFor(size);
        if (!slot.line) {
            const Line l = loadLine(size);
            slot.line = std::pair{l.ascent, l.height};
        }
        return {slot.line->first, slot.line->second};
    }
    SizeSlot& slotFor(double size) {
        for (SizeSlot& slot : sizes)
            if (slot.size == size) return slot;
        if (sizes.size() >= kMostSizes) sizes.clear();
        return sizes.emplace_back(SizeSlot{size, std::nullopt, {}});
    }
    Line loadLine(double size) {
        auto fonts = pinnedFonts();
        PangoFontDescription* d = pango_font_description_from_string(fonts.empty() ? "Sans" : fonts[0].family);
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        Line l{size * 0.9, size * 1.1};
        if (PangoFont* ui = pango_context_load_font(context, d)) {
            PangoFontMetrics* metrics = pango_font_get_metrics(ui, nullptr);
            const int ascent = pango_font_metrics_get_ascent(metrics), descent = pango_font_metrics_get_descent(metrics);
            l = {static_cast<double>(ascent) / PANGO_SCALE, static_cast<double>(ascent + descent) / PANGO_SCALE};
            pango_font_metrics_unref(metrics);
            g_object_unref(ui);
        }
        pango_font_description_free(d);
        return l;
    }

    // A new layout of the text as the format reads it; the caller unrefs it.
    PangoLayout* layout(std::string_view utf8, double size, unsigned format) {
        follow();
        PangoLayout* l = pango_layout_new(context);
        pango_layout_set_auto_dir(l, FALSE);
        setUp(l, lines(utf8, format), size, format);
        return l;
    }

    // The shared measuring layout, set up for the text from scratch.
    PangoLayout* measuringLayout(const std::string& text, double size, unsigned format) {
        if (!measuring) {
            measuring = pango_layout_new(context);
            pango_layout_set_auto_dir(measuring, FALSE);
        }
        pango_layout_set_width(measuring, -1);
        pango_layout_set_wrap(measuring, PANGO_WRAP_WORD);
        setUp(measuring, text, size, format);
        return measuring;
    }

    void setUp(PangoLayout* l, const std::string& text, double size, unsigned format) {
        size = std::max(1.0, size);
        PangoFontDescription* d = pango_font_description_copy(font);
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        pango_layout_set_font_description(l, d);
        pango_font_description_free(d);
        pango_layout_set_text(l, text.c_str(), static_cast<int>(text.size()));
        pango_layout_set_alignment(l, (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                      : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                            : PANGO_ALIGN_LEFT);
    }

    // The text as the format reads it: line breaks kept as '\n' or, on a single line, dropped.
    static std::string lines(std::string_view utf8, unsigned format) {
        std::string text;
        text.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            char c = utf8[i];
            if (c == '\r' && (format & DT_SINGLELINE || (i + 1 < utf8.size() && utf8[i + 1] == '\n'))) continue;
            if (c == '\n' && (format & DT_SINGLELINE)) continue;
            text += c == '\r' ? '\n' : c;
        }
        return text;
    }

    // The extent of one line of text (no line break in it) at `size`, measured once per language.
    LineExtent lineExtent(std::wstring_view line, double size) {
        SizeSlot& slot = slotFor(size);
        if (auto it = slot.extents.find(line); it != slot.extents.end()) return it->second;
        PangoLayout* l = measuringLayout(orlim::toNarrowString(line), size, 0);
        PangoRectangle logical;
        pango_layout_get_extents(l, nullptr, &logical);
        const LineExtent e{logical.width, pango_layout_get_line_count(l)};
        if (slot.extents.size() >= kMostLines) slot.extents.clear();
        slot.extents.emplace(std::wstring(line), e);
        return e;
    }
};

Shaper& shaper() {
    static Shaper* s = new Shaper;  // lives as long as the process: cairo's font caches outlive any owner
    return *s;
}

double toPixels(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// The text in one layout, as pango breaks and measures it whole; under the shaper's mutex.
Measured measureWhole(Shaper& s, std::string_view utf8, double size, unsigned format, double wrapWidth) {
    PangoLayout* l = s.measuringLayout(Shaper::lines(utf8, format), size, format);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && wrapWidth > 0)
        pango_layout_set_width(l, static_cast<int>(std::lround(wrapWidth * PANGO_SCALE)));
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    Measured m;
    m.width = utf8.empty() ? 0 : toPixels(logical.width);
    m.lines = pango_layout_get_line_count(l);
    m.height = s.line(std::max(1.0, size)).height * m.lines;
    return m;
}

}  // namespace

std::string checkFonts(const std::vector<PinnedFont>& fonts) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    std::string problems;
    for (const auto& f : fonts) {
        std::string p = problemWith(library, f);
        if (!p.empty()) problems += p + "\n";
    }
    if (library) FT_Done_FreeType(library);
    return problems;
}

Measured measure(std::string_view utf8, double size, unsigned format, double wrapWidth) {
    return measure(orlim::toWideString(utf8), size, format, wrapWidth);
}

Measured measure(std::wstring_view text, double size, unsigned format, double wrapWidth) {
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && wrapWidth > 0)
        return measureWhole(orlim::toNarrowString(text), size, format, wrapWidth);
    Shaper& s = shaper();
    std::lock_guard lock(s.mutex);
    s.follow();
    // The breaks as layout() reads them: CR LF and a lone CR end a line as LF does; one line drops them.
    std::wstring read;
    if (text.find(L'\r') != std::wstring_view::npos || ((format & DT_SINGLELINE) && text.find(L'\n') != text.npos)) {
        read.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const wchar_t c = text[i];
            if (c == L'\r' && (format & DT_SINGLELINE || (i + 1 < text.size() && text[i + 1] == L'\n'))) continue;
            if (c == L'\n' && (format & DT_SINGLELINE)) continue;
            read += c == L'\r' ? L'\n' : c;
        }
        text = read;
    }
    // Unbroken lines are shaped each on its own (pango lays out every paragraph apart), and the
    // block is as wide as its widest line: each distinct line is measured once.
    Measured m;
    int width = 0;
    for (std::size_t from = 0;;) {
        const std::size_t end = std::min(text.find(L'\n', from), text.size());
        const Shaper::LineExtent e = s.lineExtent(text.substr(from, end - from), size);
        width = std::max(width, e.width);
        m.lines += e.lines;
        if (end == text.size()) break;
        from = end + 1;
    }
    m.width = text.empty() ? 0 : toPixels(width);
    m.height = s.line(std::max(1.0, size)).height * m.lines;
    return m;
}

Measured measureWhole(std::string_view utf8, double size, unsigned format, double wrapWidth) {
    Shaper& s = shaper();
    std::lock_guard lock(s.mutex);
    s.follow();
    return measureWhole(s, utf8, size, format, wrapWidth);
}

void withLayout(std::string_view utf8, double size, unsigned format, double boxWidth, double boxHeight,
                const std::function<void(const Placed&)>& use) {
    Shaper& s = shaper();
    std::lock_guard lock(s.mutex);
    PangoLayout* l = s.layout(utf8, size, format);
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    const bool bounded = (wrap || ellipsis) && boxWidth > 0;
    if (bounded) {
        pango_layout_set_width(l, static_cast<int>(std::lround(boxWidth * PANGO_SCALE)));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD);
        if (ellipsis) {
            pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
            // Broken text ends with an ellipsis on the last line that fits; one line ends where it must.
            pango_layout_set_height(l, wrap ? static_cast<int>(std::lround(boxHeight * PANGO_SCALE)) : -1);
        }
    }
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    Placed p;
    p.layout = l;
    p.width = toPixels(logical.width);
    const Shaper::Line line = s.line(std::max(1.0, size));
    p.height = line.height * pango_layout_get_line_count(l);
    const double left = toPixels(logical.x);
    if (!bounded) {
        // Unbounded lines align among themselves; the block aligns in the box.
        const double room = boxWidth - p.width;
        p.x = (format & DT_CENTER) ? room / 2 : (format & DT_RIGHT) ? room : 0;
        p.x -= left;
    }
    // The first line's baseline sits where the UI font's would.
    const double spare = boxHeight - p.height;
    p.y = ((format & DT_VCENTER) ? spare / 2 : (format & kBottom) ? spare : 0) + line.ascent -
          toPixels(pango_layout_get_baseline(l));
    const double from = bounded ? left : p.x + left;
    p.overflows =
        !utf8.empty() && (from < -kSlack || from + p.width > boxWidth + kSlack || p.height > boxHeight + kSlack);
    use(p);
    g_object_unref(l);
}

}  // namespace client::text
