// Text conversion and number parsing of the client utilities: outside text never crashes or
// truncates, and bad configuration never turns into a number that deletes records.
#include <gtest/gtest.h>

#include "com/bstr.h"
#include "orlimutils/stringutils.h"

namespace {

// Table-driven checks of the conversions between UTF-8 and wide text, the caseless comparison, the
// number parser and the BSTR calls. Expected wide text is written as UTF-32, so one table row
// names code points whatever the width of wchar_t. Valid text must survive the trip to wide and
// back, while malformed parts turn into U+FFFD. The parser is fed both the narrow text and its
// wide form, so its wide checks rely on the conversion tested first.
TEST(StringConversion, Utf8ToWideAndBack) {
    struct Case {
        std::string utf8;
        std::u32string expected;
    };
    const Case cases[] = {
        {"", U""},
        {"plain", U"plain"},
        {"caf\xC3\xA9", U"caf\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x93\x9E", U"\U0001F4DE"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},  // NULs stay
        {"\xFF", U"\uFFFD"},
        {"\xC3", U"\uFFFD"},                      // truncated sequence
        {"\xE2\x82", U"\uFFFD"},                  // one bad subpart, one replacement
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\x80z", U"a\uFFFDz"},
        {"\xE2\x80\xAE" "evil", U"\u202Eevil"},  // bidi controls are kept as text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::wstring wide = orlim::toWideString(c.utf8);
        std::u32string got;
        // Only where wchar_t has 32 bits is one wide character one code point, so the direct
        // comparison is limited to that case.
        if constexpr (sizeof(wchar_t) == 4) {
            for (wchar_t ch : wide) got += static_cast<char32_t>(ch);
            EXPECT_EQ(got, c.expected);
        }
        // U+FFFD no longer tells which bytes it replaced, so rows that expect one can't return to
        // their input.
        bool valid = c.expected.find(U'\uFFFD') == std::u32string::npos;
        if (valid) {
            EXPECT_EQ(orlim::toNarrowString(wide), c.utf8);
        }
    }
}

TEST(StringConversion, WideOutsideUnicodeBecomesReplacement) {
    std::wstring wide = {L'a', static_cast<wchar_t>(0xD800), L'b'};
    EXPECT_EQ(orlim::toNarrowString(wide), "a\xEF\xBF\xBD" "b");
    if constexpr (sizeof(wchar_t) == 4) {
        // One past U+10FFFF, the last code point.
        std::wstring huge = {static_cast<wchar_t>(0x110000)};
        EXPECT_EQ(orlim::toNarrowString(huge), "\xEF\xBF\xBD");
    }
}

TEST(StringConversion, LongTextsConvertWhole) {
    std::string megabyte(1 << 20, 'x');
    megabyte += "\xC3\xA9";
    std::wstring wide = orlim::toWideString(megabyte);
    ASSERT_EQ(wide.size(), (1u << 20) + 1);
    EXPECT_EQ(orlim::toNarrowString(wide), megabyte);
}

TEST(StringConversion, CaseInsensitiveIsAsciiOnly) {
    EXPECT_TRUE(orlim::caseInsensitiveStringEquals("FALSE", "false"));
    EXPECT_TRUE(orlim::caseInsensitiveStringEquals(std::wstring(L"FaLsE"), std::wstring(L"false")));
    EXPECT_FALSE(orlim::caseInsensitiveStringEquals("FALSE", "FALSE "));
    EXPECT_FALSE(orlim::caseInsensitiveStringEquals("", "x"));
}

// Zero means both a real "0" and refused text, so a caller can't tell them apart. 65536 would give
// 0 even by wrapping round, but 999999 would wrap to 16959, so that row shows that large values
// are refused and not cut down.
TEST(ToUnsignedShort, NotANumberInRangeIsZero) {
    struct Case {
        const char* text;
        std::uint16_t value;
    };
    const Case cases[] = {{"30", 30},  {"0", 0},      {"65535", 65535}, {"00042", 42}, {"65536", 0},
                          {"-1", 0},   {"+5", 0},     {" 5", 0},        {"5 ", 0},     {"", 0},
                          {"abc", 0},  {"3e2", 0},    {"999999", 0},    {"0x10", 0},   {"1.5", 0},
                          {"٣", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(orlim::toUnsignedShort(c.text), c.value);
        EXPECT_EQ(orlim::toUnsignedShort(orlim::toWideString(c.text)), c.value);
    }
}

TEST(Bstr, LengthPrefixAndTerminator) {
    BSTR text = SysAllocString(L"Calls");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 5u);
    EXPECT_EQ(text[5], L'\0');
    SysFreeString(text);

    // The length is given, so the NUL counts as text and the result is 3, not 1.
    BSTR withNul = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(withNul), 3u);
    SysFreeString(withNul);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);  // harmless
    // A null source with a length still allocates that many characters; their content isn't
    // checked.
    BSTR empty = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(empty), 4u);
    SysFreeString(empty);
}

}  // namespace
