// Text measurement: the pinned UI font as the snapshots draw it, the same numbers every time, lines
// broken as the format says; the pinned fonts are checked by file, family and version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "client/host/uilanguage.h"
#include "client/lum/fonts.h"
#include "orlimutils/stringutils.h"
#include "lum/lumtext.h"
#include "tests/lum/lumtesting.h"

namespace {

TEST(TextTest, MeasuresTheSameEveryTimeAndGrowsWithSizeAndLength) {
    LumFont font{L"Segoe UI", 12};
    GxText a = gxTextCreate(font, L"All Lines");
    GxText b = gxTextCreate(font, L"All Lines");
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_GT(a.GetWidth(), 0);
    EXPECT_EQ(a.GetLineCount(), 1);
    EXPECT_GT(gxTextCreate(LumFont{L"Segoe UI", 24}, L"All Lines").GetWidth(), a.GetWidth());
    EXPECT_GT(gxTextCreate(font, L"All Lines!").GetWidth(), a.GetWidth());
    EXPECT_GT(gxTextCreate(font, L"WWW").GetWidth(), gxTextCreate(font, L"iii").GetWidth());
    // Every face the layouts name is drawn in the one UI font.
    EXPECT_EQ(gxTextCreate(LumFont{L"Arial", 12}, L"All Lines").GetWidth(), a.GetWidth());
    // A line is as high as the font's ascent and descent: in proportion to the size.
    EXPECT_NEAR(gxTextCreate(LumFont{L"Segoe UI", 24}, L"All Lines").GetHeight(), 2 * a.GetHeight(), 0.01);
    EXPECT_GT(a.GetHeight(), 12);
    EXPECT_LT(a.GetHeight(), 12 * 1.4);
}

TEST(TextTest, TheUiFontFitsTheTextsTheLayoutsWereSizedFor) {
    // Texts whose design rectangles were made to the width of the Windows UI font.
    struct Case {
        const wchar_t* text;
        float size;
        float designWidth;
    } const cases[] = {
        {L"All", 12, 14},       {L"All Lines", 12, 44}, {L"Today", 14, 36},
        {L"12:30 PM", 14, 60}, {L"incoming", 14, 56},  {L"00:10:36", 14, 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.size);
        const float width = gxTextCreate(LumFont{L"Segoe UI", c.size}, c.text).GetWidth();
        EXPECT_NEAR(width, c.designWidth, c.designWidth * 0.05f);
    }
}

TEST(TextTest, LineBreaksCountUnlessSingleLine) {
    LumFont font{L"Segoe UI", 11};
    const float line = gxTextCreate(font, L"Calls").GetHeight();
    struct Case {
        const wchar_t* text;
        UINT format;
        float maxWidth;
        int lines;
    } const cases[] = {
        {L"Yesterday\r\n10.32AM", 0x806, 0, 2},
        {L"Yesterday\n10.32AM", 0, 0, 2},
        {L"Yesterday\r\n10.32AM", DT_SINGLELINE, 0, 1},
        {L"You have no recent calls.", 0x8811, 60, 3},
        {L"You have no recent calls.", 0x8811, 25, 5},
        {L"You have no recent calls.", 0x8811, 0, 1},
        {L"Unbreakableword", DT_WORDBREAK, 10, 1},
        {L"", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.maxWidth);
        GxText t = gxTextCreate(font, c.text, c.format, c.maxWidth);
        EXPECT_EQ(t.GetLineCount(), c.lines);
        EXPECT_NEAR(t.GetHeight(), line * static_cast<float>(c.lines), 0.01);
        if (c.maxWidth > 0 && c.lines > 1 && c.maxWidth >= 30) {
            EXPECT_LE(t.GetWidth(), c.maxWidth);
        }
    }
    // A word wider than the limit keeps a line to itself, whole.
    EXPECT_GT(gxTextCreate(font, L"Unbreakableword", DT_WORDBREAK, 10).GetWidth(), 10);
}

// What the toolkit measures, seen again or for the first time, is what the text measures laid out
// whole: lines measured once and kept stay right for every text they appear in.
TEST(TextTest, TextsMeasureAsTheirWholeLayoutWhetherSeenBeforeOrNot) {
    const wchar_t* const texts[] = {
        L"Yesterday\n10:32 AM", L"12/29/2025\r\n9:50 PM", L"12/29/2025\n10:32 AM", L"10:32 AM", L"Caller 7",
        L"", L"\n", L"x\n", L"\r\n\r\n", L"a\r\rb", L"one\rtwo\nthree", L"العربية\nabc", L"ภาษาไทย\r\n日本語",
        L"mixed عربي text\n2", L"first\u2029second\nthird", L"\U0001F600 face\nW", L"WWWWWWWWWWWW\ni",
    };
    const UINT formats[] = {0, DT_SINGLELINE, DT_CENTER | DT_VCENTER, 0x806, DT_RIGHT | DT_SINGLELINE};
    const float sizes[] = {11, 14, 24.5f};
    for (int round = 0; round < 2; ++round)
        for (const wchar_t* text : texts)
            for (UINT format : formats)
                for (float size : sizes) {
                    SCOPED_TRACE(testing::Message() << "round " << round << ", format " << format << ", size " << size
                                                    << ", text " << orlim::toNarrowString(text));
                    const GxText t = gxTextCreate(LumFont{L"Segoe UI", size}, text, format);
                    const auto whole = client::text::measureWhole(orlim::toNarrowString(text), size, format);
                    EXPECT_EQ(t.GetWidth(), static_cast<float>(whole.width));
                    EXPECT_EQ(t.GetHeight(), static_cast<float>(whole.height));
                    EXPECT_EQ(t.GetLineCount(), std::max(1, whole.lines));
                }
}

// A line measured at one size or in one language is measured again at another size (a font of
// another size, as another DPI gives) or after the language changes (its fallback fonts come in
// another order).
TEST(TextTest, AnotherSizeOrLanguageMeasuresTheLineAgain) {
    const std::wstring text = L"直角 骨 12:30";
    const std::string utf8 = orlim::toNarrowString(text);
    client::setUiLanguage(L"EN");
    const float english = gxTextCreate(LumFont{L"Segoe UI", 12}, text).GetWidth();
    EXPECT_EQ(english, static_cast<float>(client::text::measureWhole(utf8, 12, DT_SINGLELINE).width));
    const float larger = gxTextCreate(LumFont{L"Segoe UI", 18}, text).GetWidth();
    EXPECT_GT(larger, english);
    EXPECT_EQ(larger, static_cast<float>(client::text::measureWhole(utf8, 18, DT_SINGLELINE).width));

    client::setUiLanguage(L"JP");
    const float japanese = gxTextCreate(LumFont{L"Segoe UI", 12}, text).GetWidth();
#if !defined(_WIN32)
    // Here the language picks the font for the ideographs; GDI takes each character from the first
    // pinned font with a glyph for it, whatever the language.
    EXPECT_NE(japanese, english) << "another font draws the ideographs";
#endif
    EXPECT_EQ(japanese, static_cast<float>(client::text::measureWhole(utf8, 12, DT_SINGLELINE).width));

    client::setUiLanguage(L"EN");
    EXPECT_EQ(gxTextCreate(LumFont{L"Segoe UI", 12}, text).GetWidth(), english);
}

TEST(TextTest, FontDescriptionsRoundTrip) {
    LOGFONTW font = FontUtils::createLOGFont(L"Segoe UI", 10);
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, 400);
    LumFont back = FontUtils::toLumFont(font);
    EXPECT_EQ(back.face, L"Segoe UI");
    EXPECT_EQ(back.size, 10.0f);
    EXPECT_EQ(gxTextCreate(font, L"Calls").GetWidth(), gxTextCreate(back, L"Calls").GetWidth());
    EXPECT_EQ(FontUtils::createLOGFont(L"Segoe UI", 10, 192).lfHeight, -27);
}

TEST(TextTest, ThePinnedFontsAreHereAndAWrongOneIsNamed) {
    auto fonts = client::text::pinnedFonts();
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(client::text::fontProblems(), "");
    const client::text::PinnedFont& ui = fonts.front();
    struct Case {
        const char* name;
        client::text::PinnedFont font;
        const char* says;
    } const cases[] = {
        {"missing file", {"/nonexistent/font.ttf", ui.family, ui.version, "fonts-test", ""},
         "/nonexistent/font.ttf (Debian package fonts-test) is missing"},
        {"another family", {ui.file, "Segoe UI", ui.version, ui.package, ""}, "not the pinned \"Segoe UI\""},
        {"another version", {ui.file, ui.family, "0.9", ui.package, ""}, "the build pins version 0.9"},
        {"not a font", {CH_SOURCE_DIR "/README.md", ui.family, ui.version, "x", ""}, "cannot be read as a font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problems = client::text::checkFonts({fonts.front(), c.font});
        EXPECT_NE(problems.find(c.says), std::string::npos) << problems;
        EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 1) << "only the wrong one: " << problems;
    }
}

}  // namespace

namespace chtest {
namespace {

class StaticFitTest : public LumFixture {};

TEST_F(StaticFitTest, AStaticWithoutEllipsisWidensToItsText) {
    HWND view = make(res::kObjDetailView);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* name;
        UINT object;
        const wchar_t* text;
        enum { Unchanged, Rightwards, AboutTheCentre } grows;
    } const cases[] = {
        {"a text that fits", res::kObjDetailDate, L"Now", Case::Unchanged},
        {"a longer date, top-left", res::kObjDetailDate, L"Wednesday, 7 January 2026", Case::Rightwards},
        {"a longer time, centred", res::kObjDetailTime, L"12:30:45 in the afternoon", Case::AboutTheCentre},
        {"a longer name, which ends in an ellipsis", res::kObjDetailName,
         L"A name far too long for the detail view to show it whole on one line", Case::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = lumGetDlgItem(view, c.object);
        ASSERT_NE(w, nullptr);
        const RECTF before = rect(w);
        lumSetWindowText(w, c.text);
        const RECTF after = rect(w);
        const float needed = gxTextCreate(lumGetFont(w), c.text, client::lum::inspect(w)->textFormat).GetWidth();
        switch (c.grows) {
        case Case::Unchanged:
            EXPECT_FLOAT_EQ(after.left, before.left);
            EXPECT_FLOAT_EQ(after.right, before.right);
            break;
        case Case::Rightwards:
            EXPECT_FLOAT_EQ(after.left, before.left);
            EXPECT_GE(after.right - after.left, needed);
            break;
        case Case::AboutTheCentre:
            EXPECT_NEAR((after.left + after.right) / 2, (before.left + before.right) / 2, 1);
            EXPECT_GE(after.right - after.left, needed);
            break;
        }
        EXPECT_FLOAT_EQ(after.bottom - after.top, before.bottom - before.top);
    }
}

// A static that fits its text grows to each new text's widest line, whichever of its lines were
// measured before in other texts.
TEST_F(StaticFitTest, EachNewTextIsFittedByItsOwnLines) {
    HWND view = make(res::kObjDetailView);
    ASSERT_NE(view, nullptr);
    HWND date = lumGetDlgItem(view, res::kObjDetailDate);
    ASSERT_NE(date, nullptr);
    const UINT format = client::lum::inspect(date)->textFormat;
    const float size = lumGetFont(date).size;
    const wchar_t* const texts[] = {L"Today", L"Today\nWednesday", L"Wednesday\nWednesday, 7 January",
                                    L"Wednesday, 7 January 2026\nToday", L"Today\r\nWednesday, 7 January 2026, 10:32"};
    const float designed = rect(date).right - rect(date).left;
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(orlim::toNarrowString(text));
        const float before = rect(date).right - rect(date).left;
        lumSetWindowText(date, text);
        const float needed =
            std::ceil(static_cast<float>(client::text::measureWhole(orlim::toNarrowString(text), size, format).width));
        EXPECT_FLOAT_EQ(rect(date).right - rect(date).left, std::max(before, needed));
    }
    EXPECT_GT(rect(date).right - rect(date).left, designed + 100) << "the texts widened it";
}

}  // namespace
}  // namespace chtest
