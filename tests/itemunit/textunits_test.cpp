/*
 * Checks that text is counted and cut by the characters a reader sees, not by code points or code
 * units. form() derives UTF-16 and UTF-32 from one list of code points, and the first test runs
 * countCharacters and cutAfterCharacters on both and expects them to agree. Further tests cover
 * surrogate pairs and lone surrogates in UTF-16. The last two go through ToDisplayText, where the
 * character limit and the limit of code points per character work together.
 */
#include "item/textunits.h"

#include <gtest/gtest.h>

#include <string>

#include "item/displaytext.h"

namespace {

using chdisplay::kMaxCodePointsPerChar;
using chdisplay::kMaxShownChars;
using chdisplay::ToDisplayText;
namespace text = chdisplay::text;

constexpr wchar_t kEllipsis = 0x2026;

// The same text in UTF-16 and UTF-32 units, the two forms a wchar_t text takes.
struct Form {
    std::u16string utf16;
    std::u32string utf32;
};
Form form(const std::u32string& codePoints) {
    Form f{{}, codePoints};
    for (char32_t c : codePoints) {
        // Code points beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // whose upper bits give 0xD83D and lower ten bits 0xDE00. Smaller values are copied
        // unchecked.
        if (c >= 0x10000) {
            f.utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            f.utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            f.utf16 += static_cast<char16_t>(c);
        }
    }
    return f;
}

TEST(TextUnitsTest, CountsWhatAPersonSeesInBothUnitForms) {
    struct Case {
        const char* name;
        std::u32string text;
        std::size_t characters;
        std::size_t firstCodePoints;  // code points of the first character
    };
    // The trailing x shows where the first character ends. The joined family is three people and
    // two joiners, so 5 code points; three regional indicators make one flag and one left over; an
    // accent at the start has no base and counts alone. The pile has 41 code points and is split
    // at kMaxCodePointsPerChar, so its count of 3 fits a limit from 14 to 20 and must be worked
    // out again if the limit leaves that range.
    const Case kCases[] = {
        {"ASCII", U"abc", 3, 1},
        {"astral letter", U"\U0001D49C\U0001D49Cx", 3, 1},
        {"emoji", U"\U0001F600\U0001F601", 2, 1},
        {"letter with combining accents", U"e\u0301\u0323x", 2, 3},
        {"Devanagari syllable", U"\u0915\u093Fx", 2, 2},
        {"Hebrew point", U"\u05D1\u05BCx", 2, 2},
        {"variation selector", U"\u2764\uFE0Fx", 2, 2},
        {"skin tone", U"\U0001F44D\U0001F3FDx", 2, 2},
        {"joined family", U"\U0001F469\u200D\U0001F469\u200D\U0001F467x", 2, 5},
        {"two flags", U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2, 2},
        {"odd regional indicator", U"\U0001F1E9\U0001F1EA\U0001F1EB", 2, 2},
        {"subdivision flag with tags",
         U"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007Fx", 2, 7},
        {"accent at the start", U"\u0301a", 2, 1},
        {"pile of accents", U"a" + std::u32string(40, U'\u0301'), 3, kMaxCodePointsPerChar},
        {"empty", U"", 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Form f = form(c.text);
        EXPECT_EQ(text::countCharacters(std::u16string_view(f.utf16), kMaxCodePointsPerChar), c.characters);
        EXPECT_EQ(text::countCharacters(std::u32string_view(f.utf32), kMaxCodePointsPerChar), c.characters);

        // The end is an index in units of the text passed in. For a leading U+1F600 it is 1 in
        // UTF-32 but 2 in UTF-16, so only the UTF-32 end can be compared with a number of code
        // points.
        const auto cut32 = text::cutAfterCharacters(std::u32string_view(f.utf32), 1, kMaxCodePointsPerChar);
        const auto cut16 = text::cutAfterCharacters(std::u16string_view(f.utf16), 1, kMaxCodePointsPerChar);
        EXPECT_EQ(cut32.end, c.firstCodePoints);
        EXPECT_EQ(cut16.more, cut32.more);
        // The UTF-16 cut keeps the same code points as the UTF-32 one.
        EXPECT_EQ(std::u16string_view(f.utf16).substr(0, cut16.end), form(c.text.substr(0, cut32.end)).utf16);
    }
}

// The text has 9 characters in 14 UTF-16 units. \U takes exactly eight digits, so the c after
// 00010437 is a letter of its own.
TEST(TextUnitsTest, ACutNeverSplitsASurrogatePair) {
    // Every count on a text of astral characters mixed with single units.
    const Form f = form(U"a\U0001F600b\U0001D49C\U0001D49C\u00E9\U00010437c\U0001F600");
    const std::u16string_view utf16(f.utf16);
    // Runs from 0, which keeps nothing, to 10, one more than the text has.
    for (std::size_t count = 0; count <= 10; ++count) {
        SCOPED_TRACE(count);
        const auto cut = text::cutAfterCharacters(utf16, count, kMaxCodePointsPerChar);
        ASSERT_LE(cut.end, utf16.size());
        // At 0 there is no unit before the cut to look at, and at the full length nothing was
        // split.
        if (cut.end > 0 && cut.end < utf16.size()) {
            const char16_t last = utf16[cut.end - 1];
            EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << "ends on a high surrogate";
        }
        // More text remains for counts 0 to 8; from 9 on the whole text fits.
        EXPECT_EQ(cut.more, count < 9);
    }
}

TEST(TextUnitsTest, LoneSurrogatesAreCharactersOfTheirOwn) {
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t characters;
    };
    const Case kCases[] = {
        {"high then letter", std::u16string{char16_t(0xD83D), u'a'}, 2},
        {"low alone", std::u16string{char16_t(0xDE00), u'a'}, 2},
        {"high at the end", std::u16string{u'a', char16_t(0xD83D)}, 2},
        {"swapped pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::countCharacters(std::u16string_view(c.text), kMaxCodePointsPerChar), c.characters);
        // A lone surrogate takes one unit and does not swallow the letter behind it.
        EXPECT_EQ(text::cutAfterCharacters(std::u16string_view(c.text), 1, kMaxCodePointsPerChar).end, 1u);
    }
}

// The shown texts through the module's own wide strings, whatever size a wchar_t has here.
TEST(TextUnitsTest, TheDisplayCutCountsCharactersNotCodeUnits) {
    struct Case {
        const char* name;
        std::string utf8;      // one character
        std::wstring shown;    // the same, wide
    };
    // The joined couple is 3 code points, or 5 units where wchar_t has 16 bits, yet it uses up
    // just one of the kMaxShownChars places.
    const Case kCases[] = {
        {"emoji", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"letter and accent", "e\xCC\x81", L"e\u0301"},
        {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", L"\U0001F1E9\U0001F1EA"},
        {"joined couple", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA8", L"\U0001F469\u200D\U0001F468"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string exact;
        std::wstring exactShown;
        for (std::size_t i = 0; i < kMaxShownChars; ++i) {
            exact += c.utf8;
            exactShown += c.shown;
        }
        // Exactly at the limit nothing is cut and no ellipsis appears, although the text has more
        // than kMaxShownChars code units.
        EXPECT_EQ(ToDisplayText(exact), exactShown);
        EXPECT_EQ(ToDisplayText(std::wstring_view(exactShown)), exactShown);

        std::string longer = exact;
        for (int i = 0; i < 300; ++i) longer += c.utf8;
        // The 300 extra characters vanish as a whole and the cut falls between two characters, so
        // no half flag or loose accent stands before the ellipsis.
        EXPECT_EQ(ToDisplayText(longer), exactShown + kEllipsis);
        std::wstring longerWide = exactShown;
        for (int i = 0; i < 300; ++i) longerWide += c.shown;
        EXPECT_EQ(ToDisplayText(std::wstring_view(longerWide)), exactShown + kEllipsis);
    }
}

TEST(TextUnitsTest, APileOfAccentsStaysBounded) {
    // A text that is one letter under a megabyte of accents: cut, and no longer than the limit allows.
    std::string zalgo = "a";
    while (zalgo.size() < (1u << 20)) zalgo += "\xCC\x81";
    const std::wstring shown = ToDisplayText(zalgo);
    EXPECT_EQ(shown.back(), kEllipsis);
    // Both limits are used up: each counted character takes its full share of code points, and
    // U+0301 fits one wchar_t of either size. The 1 is the ellipsis.
    EXPECT_EQ(shown.size(), kMaxShownChars * kMaxCodePointsPerChar + 1);
    EXPECT_EQ(shown[0], L'a');
}

}  // namespace
