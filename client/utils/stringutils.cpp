/*
 * Converts text between UTF-8 and wide strings, and compares and parses short texts without regard
 * to locale. Both conversions work code point by code point and put U+FFFD in place of malformed
 * input, so they never report failure. Wide text is UTF-16 where wchar_t has two bytes, else one
 * unit per code point.
 */
#include "orlimutils/stringutils.h"

#include <cwctype>

#include "client/utils/utf8.h"

// Encodes without checking: the caller must rule out surrogates and values above 0x10FFFF first.
// Example for three bytes: 0x20AC becomes E2 82 AC.
void client::appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace orlim {
namespace {

using client::appendUtf8;

constexpr char32_t kReplacement = 0xFFFD;

void appendWide(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            // Surrogate pairs carry 20 bits, ten in each half, counted from 0x10000: 0x1F600
            // leaves 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(cp);
}


template <class Char>
bool equalsIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = a[i], y = b[i];
        // Folds A to Z only, so accented letters must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<Char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<Char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

template <class Char>
std::uint16_t parseUnsignedShort(std::basic_string_view<Char> text) {
    // Five digits reach at most 99999, so the sum cannot overflow 32 bits. Longer texts give 0
    // even when leading zeros make them long, as "000080" does. A result of 0 can therefore mean a
    // real zero or unusable text.
    if (text.empty() || text.size() > 5) return 0;
    std::uint32_t value = 0;
    for (Char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value > 0xFFFF ? 0 : static_cast<std::uint16_t>(value);
}

}  // namespace

std::wstring toWideString(std::string_view in) {
    std::wstring out;
    // Enough for any input: a sequence never yields more wide units than it has bytes, even when
    // four bytes become a surrogate pair.
    out.reserve(in.size());
    std::size_t i = 0;
    const std::size_t n = in.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
    while (i < n) {
        unsigned char b0 = byte(i);
        if (b0 < 0x80) {
            out += static_cast<wchar_t>(b0);
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 are left out because they could only start overlong forms. Like stray
        // continuation bytes and F5 upwards, they end in the last branch as one replacement each.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
            // A lower second byte would be an overlong form of a code point below 0x800; the F0
            // limit further down does the same for those below 0x10000.
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;  // no surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
        } else {
            appendWide(out, kReplacement);
            ++i;
            continue;
        }
        std::size_t k = 1;
        bool bad = false;
        for (; k < static_cast<std::size_t>(length); ++k) {
            if (i + k >= n) {
                bad = true;
                break;
            }
            unsigned char b = byte(i + k);
            unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
            if (b < low || b > high) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        if (bad) {
            appendWide(out, kReplacement);  // the maximal valid prefix counts as one bad sequence
            // Skips only the bytes accepted so far, at least the lead byte, and the offending byte
            // is read again as a new start: E2 82 41 gives one U+FFFD and then "A".
            i += k;
            continue;
        }
        appendWide(out, cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string toNarrowString(std::wstring_view in) {
    // Most texts are ASCII throughout, or start so: that part is copied as it stands.
    std::size_t ascii = 0;
    while (ascii < in.size() && static_cast<std::make_unsigned_t<wchar_t>>(in[ascii]) < 0x80) ++ascii;
    std::string out(ascii, '\0');
    for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(in[i]);
    if (ascii == in.size()) return out;
    // Room for the ASCII part plus three bytes for each remaining unit, the most a UTF-16 unit
    // needs.
    out.reserve(in.size() + (in.size() - ascii) * 2);
    for (std::size_t i = ascii; i < in.size(); ++i) {
        auto cp = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(in[i]));
        // Pairs are joined whatever the size of wchar_t. A high surrogate at the very end, or
        // without a low one after it, falls through to the replacement below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size()) {
            auto next = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(in[i + 1]));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Reverses the split in appendWide: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                appendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
        appendUtf8(out, cp);
    }
    return out;
}

bool caseInsensitiveStringEquals(std::string_view a, std::string_view b) { return equalsIgnoringAsciiCase(a, b); }
bool caseInsensitiveStringEquals(std::wstring_view a, std::wstring_view b) { return equalsIgnoringAsciiCase(a, b); }

std::uint16_t toUnsignedShort(std::string_view text) { return parseUnsignedShort(text); }
std::uint16_t toUnsignedShort(std::wstring_view text) { return parseUnsignedShort(text); }

}  // namespace orlim
