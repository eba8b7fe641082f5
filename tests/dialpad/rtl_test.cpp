// The keypad in right-to-left languages: for Arabic and Hebrew the left and right key columns
// change places and the number field reads right to left; other languages keep the design.
#include <gtest/gtest.h>

#include "client/host/uilanguage.h"
#include "tests/dialpad/dialpadfixture.h"

namespace chtest {
namespace {

// Builds a tab in one UI language after another and compares where the keys lie with a tab built
// in English. The language is shared state outside the tab, so it is set before a tab is built and
// put back to English afterwards. A separate test checks the numeric language id that the runtime
// reports for the same setting.
struct Rects {
    // rects() fills these by position, so this order must match its initializer list. All members
    // have the same type, and a mismatch would compile and compare the wrong keys.
    RECTF key1, key3, key4, key6, key7, key9, star, pound, key2, key0;
};

class RightToLeftTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so the next test does not inherit a
    // right-to-left language.
    void TearDown() override { client::setUiLanguage(L"EN"); }

    static RECTF rectOf(TabSession& tab, unsigned id) {
        RECTF r{};
        lumGetWindowRect(lumGetDlgItem(tab.tabParent(), id), &r);
        return r;
    }
    static Rects rects(TabSession& tab) {
        return {rectOf(tab, res::kIdKey1), rectOf(tab, res::kIdKey3),    rectOf(tab, res::kIdKey4),
                rectOf(tab, res::kIdKey6), rectOf(tab, res::kIdKey7),    rectOf(tab, res::kIdKey9),
                rectOf(tab, res::kIdKeyStar), rectOf(tab, res::kIdKeyPound), rectOf(tab, res::kIdKey2),
                rectOf(tab, res::kIdKeyZero)};
    }
};

void expectSame(const RECTF& a, const RECTF& b, const char* what) {
    SCOPED_TRACE(what);
    // EXPECT_FLOAT_EQ tolerates a few units in the last place, as a mirrored coordinate may be the
    // result of different arithmetic.
    EXPECT_FLOAT_EQ(a.left, b.left);
    EXPECT_FLOAT_EQ(a.top, b.top);
    EXPECT_FLOAT_EQ(a.right, b.right);
    EXPECT_FLOAT_EQ(a.bottom, b.bottom);
}

TEST_F(RightToLeftTest, ArabicAndHebrewMirrorTheKeyColumnsAndTheField) {
    client::setUiLanguage(L"EN");
    Rects design;
    {
        // The inner block ends this tab before the next one is built; only the copied rectangles
        // live on.
        TabSession tab;
        design = rects(tab);
    }
    // Gives the comparisons below their meaning: if 1 and 3 had the same place, or all rectangles
    // were zero, mirrored and unmirrored layouts would look alike.
    EXPECT_LT(design.key1.left, design.key3.left);
    const struct {
        const wchar_t* language;
        bool mirrored;
    } kCases[] = {{L"AR", true}, {L"HE", true}, {L"EN", false}, {L"DE", false}, {L"FR", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(orlim::toNarrowString(c.language));
        client::setUiLanguage(c.language);
        TabSession tab;
        const Rects now = rects(tab);
        if (c.mirrored) {
            expectSame(now.key1, design.key3, "1 takes 3's place");
            expectSame(now.key3, design.key1, "3 takes 1's place");
            expectSame(now.key4, design.key6, "4 and 6");
            expectSame(now.key6, design.key4, "6 and 4");
            expectSame(now.key7, design.key9, "7 and 9");
            expectSame(now.key9, design.key7, "9 and 7");
            expectSame(now.star, design.pound, "* takes #'s place");
            expectSame(now.pound, design.star, "# takes *'s place");
        } else {
            expectSame(now.key1, design.key1, "1 stays");
            expectSame(now.star, design.star, "* stays");
        }
        expectSame(now.key2, design.key2, "the middle column stays");
        expectSame(now.key0, design.key0, "0 stays");
        auto field = client::lum::inspect(lumGetDlgItem(tab.tabParent(), res::kIdNumberField));
        ASSERT_TRUE(field);
        // The masked bit is turned into a bool first, since its numeric value would not equal
        // true.
        EXPECT_EQ((field->exStyle & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    }
}

TEST(UiLanguage, TheRuntimeReportsWindowsLanguageIds) {
    // The table also covers a lower-case tag, which gives the same id as the upper-case one, and
    // the unknown tag XX, which gives the English id.
    const struct {
        const wchar_t* tag;
        unsigned id;
        unsigned primary;
    } kCases[] = {{L"AR", 0x0401, 1}, {L"HE", 0x040D, 13}, {L"he", 0x040D, 13}, {L"EN", 0x0409, 9},
                  {L"PT-PT", 0x0816, 0x16}, {L"ZH-CN", 0x0804, 4}, {L"XX", 0x0409, 9}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(orlim::toNarrowString(c.tag));
        client::setUiLanguage(c.tag);
        client::Runtime runtime(nullptr);
        EXPECT_EQ(runtime.getUiLanguage(), c.id);
        // The low ten bits of a Windows language id hold the primary language and the bits above
        // them the sublanguage: 0x0816 & 0x3FF is 0x16, and 0x040D & 0x3FF is 13.
        EXPECT_EQ(runtime.getUiLanguage() & 0x3FFu, c.primary);
    }
    // This test has no fixture to restore the language. The loop contains only EXPECT checks, so a
    // failed one does not skip this line.
    client::setUiLanguage(L"EN");
}

}  // namespace
}  // namespace chtest
