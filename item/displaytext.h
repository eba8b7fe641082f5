// Remote-party texts (names, numbers, addresses, for-party) arrive from the network through the
// history and telephony services. Before a row shows one it goes through ToDisplayText: it is
// converted from UTF-8 (bad bytes become U+FFFD), cut to what a row can show, embedded NULs become
// U+FFFD so nothing after them is lost silently, and directional embeddings, overrides and isolates
// are balanced so that none of them reaches past the text into the rest of the row.
// The text is never interpreted: no formatting, no escapes. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chdisplay {

// The most characters of one remote text a row shows; longer texts end in U+2026.
inline constexpr std::size_t kMaxShownChars = 512;

std::wstring ToDisplayText(std::string_view utf8);

}  // namespace chdisplay
