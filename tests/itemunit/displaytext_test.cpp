/*
 * Checks how ToDisplayText turns remote text into the wide text a user sees. Malformed UTF-8 and
 * NULs come out as U+FFFD, direction controls are balanced, and long texts are cut at
 * kMaxShownChars and marked with an ellipsis. The first tests feed UTF-8 and compare with
 * hand-written results; the last one sends the same kinds of text through orlim::toWideString and
 * expects the wide overload to agree with the UTF-8 one. The tests share no changing state and can
 * run in any order.
 */
#include "item/displaytext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "orlimutils/stringutils.h"

namespace {

using chdisplay::kMaxShownChars;
using chdisplay::ToDisplayText;

constexpr wchar_t kEllipsis = 0x2026;

struct Case {
    const char* name;
    // A std::string built with an explicit length keeps the embedded NUL: "Bob", the NUL and
    // "Evil" make 8 bytes.
    std::string input;
    std::wstring shown;
};

TEST(DisplayTextTest, ShowsRemoteTextsLiterally) {
    // Literals such as "ab\xFF" "cd" are split because a hex escape swallows every hex digit after
    // it, and c and d are hex digits. A truncated but so far valid sequence gives one U+FFFD,
    // while ED A0 80 gives three, as A0 may not follow ED. Closers added at the end come in
    // reverse order of opening: U+202A then U+2066 end with U+2069, then U+202C. A closing U+2069
    // also ends the embedding opened inside its isolate, so no U+202C is added for that one.
    const Case kCases[] = {
        {"plain name", "Alice Example", L"Alice Example"},
        {"format directives stay text", "%s%n%x%d%%", L"%s%n%x%d%%"},
        {"escapes are not interpreted", "a\\nb\\u202E", L"a\\nb\\u202E"},
        {"non-ASCII name", "J\xC3\xBCrgen \xE5\xBC\xA0\xE4\xB8\x89", L"J\u00FCrgen \u5F20\u4E09"},
        {"invalid byte", "ab\xFF" "cd", L"ab\uFFFDcd"},
        {"truncated sequence", "ab\xE2\x82", L"ab\uFFFD"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"surrogate encoded in UTF-8", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"embedded NUL", std::string("Bob\0Evil", 8), L"Bob\uFFFDEvil"},
        {"balanced isolate kept", "x\xE2\x81\xA7" "abc\xE2\x81\xA9" "y", L"x\u2067abc\u2069y"},
        {"open override closed at the end", "\xE2\x80\xAE" "evil.exe", L"\u202Eevil.exe\u202C"},
        {"open isolate closed at the end", "\xE2\x81\xA8" "name", L"\u2068name\u2069"},
        {"stray closers dropped", "\xE2\x81\xA9\xE2\x80\xAC" "name", L"name"},
        {"pdi closes the embeddings inside its isolate",
         "\xE2\x81\xA6\xE2\x80\xAB" "a\xE2\x81\xA9" "b",
         L"\u2066\u202Ba\u2069b"},
        {"pdf inside an isolate does not close the outer embedding",
         "\xE2\x80\xAA\xE2\x81\xA6\xE2\x80\xAC" "a",
         L"\u202A\u2066a\u2069\u202C"},
        {"marks without scope kept", "\xE2\x80\x8F" "abc", L"\u200Fabc"},
        {"empty", "", L""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToDisplayText(c.input), c.shown);
    }
}

TEST(DisplayTextTest, CutsLongTextsAndMarksTheCut) {
    struct LongCase {
        const char* name;
        std::string unit;
        wchar_t shownUnit;
    };
    const LongCase kCases[] = {
        {"one byte", "a", L'a'},
        {"two bytes", "\xC3\xBC", L'\u00FC'},
        {"three bytes", "\xE5\xBC\xA0", L'\u5F20'},
        {"invalid bytes", "\xFF", L'\uFFFD'},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Whole units are appended until the size is reached, so a multi-byte unit is not broken
        // at the end; three-byte units stop at 1,048,578 bytes.
        std::string megabyte;
        while (megabyte.size() < (1u << 20)) megabyte += c.unit;
        const std::wstring shown = ToDisplayText(megabyte);
        ASSERT_EQ(shown.size(), kMaxShownChars + 1);
        // The first character that differs from the unit sits at index kMaxShownChars, so
        // everything before it is the unit and the limit counts characters, not bytes.
        EXPECT_EQ(shown.find_first_not_of(c.shownUnit), kMaxShownChars);
        EXPECT_EQ(shown.back(), kEllipsis);
    }
}

TEST(DisplayTextTest, KeepsTextsUpToTheLimitWhole) {
    const std::string exact(kMaxShownChars, 'x');
    EXPECT_EQ(ToDisplayText(exact), std::wstring(kMaxShownChars, L'x'));
    // One character too many is replaced by the ellipsis, so this result is as long as its input;
    // the length alone would not reveal the cut.
    const std::string oneMore(kMaxShownChars + 1, 'x');
    EXPECT_EQ(ToDisplayText(oneMore), std::wstring(kMaxShownChars, L'x') + kEllipsis);
}

TEST(DisplayTextTest, CutOverrideIsStillClosedBeforeTheEllipsis) {
    const std::string text = "\xE2\x80\xAE" + std::string(1u << 20, 'z');
    const std::wstring shown = ToDisplayText(text);
    // Stops the test here if the result is too short, since size() - 2 is unsigned and would wrap.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], L'\u202E');
    // The closer comes before the ellipsis, so the override ends with the remote text and does not
    // reach the mark or what follows it.
    EXPECT_EQ(shown[shown.size() - 2], L'\u202C');
    EXPECT_EQ(shown.back(), kEllipsis);
}

TEST(DisplayTextTest, ManyOpenersAreAllClosed) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xE2\x80\xAE";  // more than are shown
    const std::wstring shown = ToDisplayText(text);
    const auto opened = std::count(shown.begin(), shown.end(), L'\u202E');
    const auto closed = std::count(shown.begin(), shown.end(), L'\u202C');
    EXPECT_EQ(opened, 200);
    // Nested openers need one closer apiece: a single U+202C would end just the innermost of the
    // 200 overrides.
    EXPECT_EQ(closed, opened);
}

TEST(DisplayTextTest, WideTextsAreCleanedLikeTheirUtf8) {
    struct WideCase {
        const char* name;
        std::string input;
    };
    const WideCase kCases[] = {
        {"plain name", "Alice Example"},
        {"embedded NUL", std::string("Bob\0Evil", 8)},
        {"invalid bytes", "ab\xFF\xC0\xAF" "cd"},
        {"open override", "\xE2\x80\xAE" "evil.exe"},
        {"stray closers", "\xE2\x81\xA9\xE2\x80\xAC" "name"},
        {"exactly the limit", std::string(kMaxShownChars, 'x')},
        {"one past the limit", std::string(kMaxShownChars + 1, 'x')},
        {"megabyte", std::string(1u << 20, 'a')},
        {"megabyte of bad bytes", std::string(1u << 20, '\xFF')},
        {"megabyte behind an override", "\xE2\x80\xAE" + std::string(1u << 20, 'z')},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::wstring wide = orlim::toWideString(c.input);
        // The expected value is the UTF-8 overload's own result, so this proves only that both
        // agree; the tests above pin down what the result must be. The explicit wstring_view
        // selects the wide overload.
        EXPECT_EQ(ToDisplayText(std::wstring_view(wide)), ToDisplayText(c.input));
    }
}

}  // namespace
