// UTF-8 encoding of one code point, for the client's own text building. Surrogates are written as
// their three bytes, as a broken peer would send them; the conversions of orlimutils/stringutils.h
// turn those into U+FFFD on the way in.
#pragma once

#include <string>

namespace client {

void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace client
