// Client utilities: text conversion and comparison. Implemented by the client; any thread.
// Wide text is UTF-16 on Windows and UTF-32 here; nothing assumes the width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orlim {

// UTF-8 to wide. Invalid sequences become U+FFFD (one per maximal bad subpart); NULs are kept.
std::wstring toWideString(std::string_view utf8);
// Wide to UTF-8. Unpaired surrogates and values beyond U+10FFFF become U+FFFD.
std::string toNarrowString(std::wstring_view wide);

// ASCII case-insensitive equality (configuration texts such as "FALSE").
bool caseInsensitiveStringEquals(std::string_view a, std::string_view b);
bool caseInsensitiveStringEquals(std::wstring_view a, std::wstring_view b);

// Decimal text to 0..65535. Anything else (empty, signs, junk, out of range) gives 0.
std::uint16_t toUnsignedShort(std::string_view text);
std::uint16_t toUnsignedShort(std::wstring_view text);

}  // namespace orlim
