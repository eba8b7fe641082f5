// Remote-party texts (names, numbers, addresses, for-party) arrive from the network through the
// history and telephony services. Before a row or the detail view shows one it goes through
// ToDisplayText: it is converted from UTF-8 (bad bytes become U+FFFD), cut to what a row can show
// (counted in characters as a person sees them, item/textunits.h: never inside a surrogate pair,
// never between a letter and its accents or inside an emoji sequence), embedded NULs become U+FFFD so nothing after them is lost
// silently, and directional embeddings, overrides and isolates are balanced so that none of them
// reaches past the text into the rest of the line.
// The text is never interpreted: no formatting, no escapes. ToDisplayText runs on any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chdisplay {

// The most characters of one remote text a row shows; longer texts end in U+2026.
inline constexpr std::size_t kMaxShownChars = 512;
// A character of more code points than this (a pile of accents) counts as several.
inline constexpr std::size_t kMaxCodePointsPerChar = 16;

std::wstring ToDisplayText(std::string_view utf8);
// The same for a remote text that is wide already (one carried in a selection context).
std::wstring ToDisplayText(std::wstring_view text);

// The name a caller is shown under, in a row's name line and in the detail view: the contact's
// name; when that is empty, the number as the call recorded it; when that is empty too, the text of
// number type 4. A caller who withheld their identity keeps the word their name gives ("Private").
// UI thread (the number-type text is the client's).
std::wstring CallerName(std::string_view contactName, std::string_view recordedNumber);
std::wstring CallerName(std::string_view contactName, std::wstring_view recordedNumber);

}  // namespace chdisplay
