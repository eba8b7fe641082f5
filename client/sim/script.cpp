#include "client/sim/script.h"

#include <cctype>

namespace chsim {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

// Reads a quoted text starting at the opening quote; `pos` ends after the closing one.
bool readQuoted(std::string_view line, std::size_t& pos, std::string& out, std::string& error) {
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) break;
        char e = line[pos++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default:
            error = std::string("unknown escape \\") + e + " in a quoted text";
            return false;
        }
    }
    error = "unclosed quote";
    return false;
}

}  // namespace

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
        if (pos < line.size() && !isBlank(line[pos]) && line[pos] != '#') {
            error = "missing blank after '" + (token.key.empty() ? token.value : token.key + "=" + token.value) + "'";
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
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view text = source.substr(start, end - start);
        ++number;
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
