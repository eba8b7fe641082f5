// Characters as a person sees them, counted over the code units of a wide text: UTF-16 where
// wchar_t has two bytes (Windows, char16_t), UTF-32 where it has four (char32_t). A character is a
// code point with what joins it: combining marks, variation selectors, emoji skin-tone modifiers,
// tag characters, whatever follows a zero-width joiner, and the second regional indicator of a
// flag. A surrogate pair is one code point; a lone surrogate is a character of its own. So a cut at
// a character boundary never splits a pair, a base from its accents, or an emoji sequence.
// Header-only so that a test can feed UTF-16 on any platform. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace chdisplay::text {

struct CodePoint {
    char32_t value;
    std::size_t units;  // code units it takes
};

// The code point that starts at `index` (< text.size()).
template <class Unit>
constexpr CodePoint decodeAt(std::basic_string_view<Unit> text, std::size_t index) {
    if constexpr (sizeof(Unit) == 2) {
        const char32_t first = static_cast<char16_t>(text[index]);
        if (first >= 0xD800 && first <= 0xDBFF && index + 1 < text.size()) {
            const char32_t second = static_cast<char16_t>(text[index + 1]);
            if (second >= 0xDC00 && second <= 0xDFFF)
                return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 2};
        }
        return {first, 1};
    } else {
        static_assert(sizeof(Unit) == 4, "UTF-16 or UTF-32 code units");
        return {static_cast<char32_t>(text[index]), 1};
    }
}

constexpr char32_t kZeroWidthJoiner = 0x200D;

constexpr bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// A code point that belongs to the character before it. The marks of the scripts names and
// numbers are written in; not the whole of Unicode's grapheme rules.
constexpr bool joinsPrevious(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    constexpr Range kRanges[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
        {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
        {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
        {0x0730, 0x074A}, {0x0900, 0x0903}, {0x093A, 0x093C}, {0x093E, 0x094F}, {0x0951, 0x0957},
        {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09BC}, {0x09BE, 0x09CD}, {0x09D7, 0x09D7},
        {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
        {0x200C, 0x200D}, {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F},
        {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
    };
    for (const Range& r : kRanges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

struct Cut {
    std::size_t end;  // code units of the first characters
    bool more;        // a further character follows
};

// Where the first `count` characters of `text` end. A character of more than `maxCodePoints` code
// points counts as several, so that what a cut keeps stays bounded by count * maxCodePoints.
template <class Unit>
constexpr Cut cutAfterCharacters(std::basic_string_view<Unit> text, std::size_t count, std::size_t maxCodePoints) {
    std::size_t characters = 0;
    std::size_t inCharacter = 0;    // code points of the character being read
    std::size_t indicators = 0;     // regional indicators of it
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decodeAt(text, i);
        const bool joins = inCharacter > 0 && inCharacter < maxCodePoints &&
                           (joinsPrevious(cp.value) || previous == kZeroWidthJoiner ||
                            (isRegionalIndicator(cp.value) && isRegionalIndicator(previous) && indicators == 1));
        if (joins) {
            ++inCharacter;
        } else {
            if (characters == count) return {i, true};
            ++characters;
            inCharacter = 1;
            indicators = 0;
        }
        if (isRegionalIndicator(cp.value)) ++indicators;
        previous = cp.value;
        i += cp.units;
    }
    return {text.size(), false};
}

// The number of characters of `text`, counted as cutAfterCharacters counts them.
template <class Unit>
constexpr std::size_t countCharacters(std::basic_string_view<Unit> text, std::size_t maxCodePoints) {
    std::size_t n = 0;
    for (std::size_t start = 0; start < text.size(); ++n)
        start += cutAfterCharacters(text.substr(start), 1, maxCodePoints).end;
    return n;
}

}  // namespace chdisplay::text
