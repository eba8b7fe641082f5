#include "item/displaytext.h"

#include <algorithm>
#include <vector>

#include "item/textunits.h"
#include "orlimutils/stringutils.h"
#include "pluginutils/phonenumbertypesstrings.h"

namespace chdisplay {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr wchar_t kEllipsis = 0x2026;

// Directional formatting characters that open or close a scope.
constexpr wchar_t kLre = 0x202A;
constexpr wchar_t kRle = 0x202B;
constexpr wchar_t kPdf = 0x202C;
constexpr wchar_t kLro = 0x202D;
constexpr wchar_t kRlo = 0x202E;
constexpr wchar_t kLri = 0x2066;
constexpr wchar_t kRli = 0x2067;
constexpr wchar_t kFsi = 0x2068;
constexpr wchar_t kPdi = 0x2069;

// A code point takes at most four bytes and two UTF-16 units, so these prefixes always hold more
// than the shown part.
constexpr std::size_t kMaxConvertedBytes = 4 * kMaxShownChars * kMaxCodePointsPerChar + 4;
constexpr std::size_t kMaxKeptUnits = 2 * kMaxShownChars * kMaxCodePointsPerChar + 2;

std::wstring finish(std::wstring text, bool cut) {
    // Printable ASCII within the limit: each unit a character of its own, nothing to cut, replace
    // or balance (most names and numbers).
    if (text.size() <= kMaxShownChars &&
        std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x20 && c <= 0x7E; })) {
        if (cut) text += kEllipsis;
        return text;
    }
    // Counted in characters as a person sees them, so the cut is the same whatever a wchar_t is.
    const text::Cut shown = text::cutAfterCharacters(std::wstring_view(text), kMaxShownChars, kMaxCodePointsPerChar);
    if (shown.more) {
        text.resize(shown.end);
        cut = true;
    }

    // Balance the directional scopes: closers without an opener are dropped, openers left open are
    // closed at the end (innermost first), the way the bidi algorithm pairs them.
    enum class Scope { Embedding, Isolate };
    std::vector<Scope> open;
    std::wstring out;
    out.reserve(text.size() + 2);
    for (wchar_t c : text) {
        switch (c) {
        case L'\0':
            out += kReplacement;
            continue;
        case kLre:
        case kRle:
        case kLro:
        case kRlo:
            open.push_back(Scope::Embedding);
            break;
        case kLri:
        case kRli:
        case kFsi:
            open.push_back(Scope::Isolate);
            break;
        case kPdf:
            if (open.empty() || open.back() != Scope::Embedding) continue;
            open.pop_back();
            break;
        case kPdi: {
            bool hasIsolate = false;
            for (Scope s : open) hasIsolate = hasIsolate || s == Scope::Isolate;
            if (!hasIsolate) continue;
            while (open.back() != Scope::Isolate) open.pop_back();
            open.pop_back();
            break;
        }
        default:
            break;
        }
        out += c;
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += *it == Scope::Isolate ? kPdi : kPdf;
    if (cut) out += kEllipsis;
    return out;
}

template <typename Number>
std::wstring callerName(std::string_view contactName, Number recordedNumber) {
    if (!contactName.empty()) return ToDisplayText(contactName);
    if (!recordedNumber.empty()) return ToDisplayText(recordedNumber);
    return PhoneNumberTypesStrings::GetPhoneTypeString(VarnelUnified::PhoneNumberType::Other);
}

}  // namespace

std::wstring ToDisplayText(std::string_view utf8) {
    const bool cut = utf8.size() > kMaxConvertedBytes;
    if (cut) utf8 = utf8.substr(0, kMaxConvertedBytes);
    return finish(orlim::toWideString(utf8), cut);
}

std::wstring ToDisplayText(std::wstring_view text) {
    // The prefix holds a character past the limit when there is one, which tells that the text is cut.
    return finish(std::wstring(text.substr(0, kMaxKeptUnits)), false);
}

std::wstring CallerName(std::string_view contactName, std::string_view recordedNumber) {
    return callerName(contactName, recordedNumber);
}

std::wstring CallerName(std::string_view contactName, std::wstring_view recordedNumber) {
    return callerName(contactName, recordedNumber);
}

}  // namespace chdisplay
