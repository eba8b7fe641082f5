/*
 * Turns script source into tokens, line by line. splitScript cuts the source at line feeds and
 * hands each line to splitLine, which walks it with one position that the quote and escape readers
 * move forward as they consume text. A failure travels back as false with a message that gives a
 * 1-based column; splitScript pairs it with the line number, leaves that line out and carries on,
 * so one pass gathers the first error of every bad line. Nothing is kept between calls.
 */
#include "client/sim/script.h"

#include <cctype>
#include <cstdint>

#include "client/utils/utf8.h"

namespace chsim {
namespace {

// The carriage return counts as a blank, so a script with Windows line ends splits like one with
// plain line feeds.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// isalnum needs the cast: a negative char, such as a byte of UTF-8 text, is undefined behaviour
// there.
bool isKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

// The longest text a repeated quote ("A"*N) may make: large enough for any field a client could
// hand over, small enough that a typo in N does not take the machine's memory.
constexpr std::size_t kMaxRepeated = 16'000'000;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

using client::appendUtf8;

std::string column(std::size_t pos) { return " at column " + std::to_string(pos + 1); }

// \uXXXX or \u{X...}: `pos` is after the u.
bool readCodePoint(std::string_view line, std::size_t& pos, std::string& out, std::string& error, std::size_t at) {
    std::uint32_t cp = 0;
    bool braced = pos < line.size() && line[pos] == '{';
    std::size_t digits = 0;
    if (braced) ++pos;
    while (pos < line.size() && (braced ? digits < 7 : digits < 4)) {
        int d = hexDigit(line[pos]);
        if (d < 0) break;
        cp = cp * 16 + static_cast<std::uint32_t>(d);
        ++pos;
        ++digits;
    }
    bool closed = !braced || (pos < line.size() && line[pos] == '}');
    if (braced && closed) ++pos;
    if (digits == 0 || !closed || (!braced && digits != 4) || cp > 0x10FFFF) {
        error = "bad escape" + column(at) + ": \\u takes four hex digits or {1 to 6 hex digits} up to 10FFFF";
        return false;
    }
    appendUtf8(out, cp);
    return true;
}

// Reads a quoted text starting at the opening quote; `pos` ends after the closing one, or after a
// repeat count ("A"*1000).
bool readQuoted(std::string_view line, std::size_t& pos, std::string& out, std::string& error) {
    const std::size_t open = pos;
    ++pos;
    bool closed = false;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') {
            closed = true;
            break;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character of the line leaves `closed` false and is reported as
        // an unclosed quote.
        if (pos >= line.size()) break;
        const std::size_t at = pos - 1;
        char e = line[pos++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // Takes no further digits: \012 is a zero byte followed by the characters 1 and 2. The
        // byte counts in the length of the text like any other.
        case '0': out += '\0'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            int hi = pos < line.size() ? hexDigit(line[pos]) : -1;
            int lo = pos + 1 < line.size() ? hexDigit(line[pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                error = "bad escape" + column(at) + ": \\x takes two hex digits";
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        case 'u':
            if (!readCodePoint(line, pos, out, error, at)) return false;
            break;
        default:
            error = std::string("unknown escape \\") + e + column(at) + " in a quoted text";
            return false;
        }
    }
    if (!closed) {
        error = "unclosed quote" + column(open);
        return false;
    }
    if (pos < line.size() && line[pos] == '*') {
        const std::size_t star = pos++;
        std::size_t count = 0;
        std::size_t digits = 0;
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) {
            // Stops adding digits once the count is over the limit, so a very long number cannot
            // wrap round to a small one; the remaining digits are still consumed.
            if (count <= kMaxRepeated) count = count * 10 + static_cast<std::size_t>(line[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) {
            error = "a repeat count after '*'" + column(star) + " is a whole number: \"A\"*1000";
            return false;
        }
        // Divides instead of multiplying so that the test itself cannot overflow. For
        // "abc"*6000000, 16000000 / 6000000 is 2 and the text has 3 bytes, so it is refused. A
        // count of 0 skips the division and gives an empty text.
        if (count > kMaxRepeated || (count > 0 && out.size() > kMaxRepeated / count)) {
            error = "repeated text" + column(open) + " is longer than " + std::to_string(kMaxRepeated) + " bytes";
            return false;
        }
        std::string one = std::move(out);
        out.clear();
        out.reserve(one.size() * count);
        for (std::size_t i = 0; i < count; ++i) out += one;
    }
    return true;
}

}  // namespace

// Each round reads one token: a quoted text, a named value or a plain word. `#` starts a comment
// only where a token could start, so a#b is one word. On failure `tokens` holds what was read
// before the error.
bool splitLine(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    tokens.clear();
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] == '#') break;
        Token token;
        if (line[pos] == '"') {
            token.quoted = true;
            if (!readQuoted(line, pos, token.value, error)) return false;
        } else {
            std::size_t start = pos;
            for (;;) {
                while (pos < line.size() && !isBlank(line[pos]) && line[pos] != '"' && line[pos] != '=' &&
                       line[pos] != '~')
                    ++pos;
                if (pos >= line.size() || isBlank(line[pos]) || line[pos] == '"') break;
                // An operator after a name makes a named value; anywhere else it is part of the word.
                std::string_view before = line.substr(start, pos - start);
                // Decides whether the operator just reached splits the word. In a=b the part
                // before it is all key characters, so a becomes the key. In a/b=c the slash rules
                // that out, and as `before` is measured from the start of the word, later
                // operators cannot split it either.
                bool name = !before.empty();
                for (char c : before) name = name && isKeyChar(c);
                if (name) break;
                ++pos;
            }
            std::string_view word = line.substr(start, pos - start);
            if (pos < line.size() && (line[pos] == '=' || line[pos] == '~')) {
                token.key = std::string(word);
                token.op = line[pos] == '=' ? Token::Op::Equals : Token::Op::Contains;
                ++pos;
                if (pos < line.size() && line[pos] == '"') {
                    token.quoted = true;
                    if (!readQuoted(line, pos, token.value, error)) return false;
                } else {
                    std::size_t valueStart = pos;
                    while (pos < line.size() && !isBlank(line[pos]) && line[pos] != '"') ++pos;
                    token.value = std::string(line.substr(valueStart, pos - valueStart));
                }
            } else {
                token.value = std::string(word);
            }
        }
        // Reached by text that touches a quote, such as "a"b or a"b". A comment may follow a
        // closing quote directly.
        if (pos < line.size() && !isBlank(line[pos]) && line[pos] != '#') {
            std::string shown = token.key.empty() ? token.value : token.key + "=" + token.value;
            if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
            error = "missing blank after '" + shown + "'" + column(pos);
            return false;
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

std::vector<ScriptLine> splitScript(std::string_view source, std::vector<ScriptError>& errors) {
    std::vector<ScriptLine> lines;
    int number = 0;
    std::size_t start = 0;
    // The test is <= so that an empty source, or the empty piece after a final line feed, still
    // passes through once; the break at the end of the source stops the loop.
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view text = source.substr(start, end - start);
        ++number;
        // A UTF-8 byte order mark would otherwise become part of the first word. Columns on that
        // line count from after it.
        if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        ScriptLine line;
        line.number = number;
        std::string error;
        if (!splitLine(text, line.tokens, error)) {
            errors.push_back({number, error});
        } else if (!line.tokens.empty()) {
            // Keep the text up to a comment for messages.
            std::string shown(text);
            while (!shown.empty() && (isBlank(shown.back()) || shown.back() == '\n')) shown.pop_back();
            std::size_t lead = 0;
            while (lead < shown.size() && isBlank(shown[lead])) ++lead;
            line.text = shown.substr(lead);
            lines.push_back(std::move(line));
        }
        if (end == source.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace chsim
