// Scenario scripts: one step per line, words separated by blanks, `#` starts a comment, double
// quotes keep blanks and `#` in a word (\" \\ \n \r \t \0, \xFF for a byte, \u202E or \u{1F600} for a
// code point in UTF-8; "A"*1000 repeats the text), `key=value` names a value and `key~text` asks for a
// value that contains the text (in expectations).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace chsim {

struct Token {
    enum class Op { Word, Equals, Contains };
    Op op = Op::Word;
    std::string key;    // empty for a plain word
    std::string value;  // the word, or the value after = or ~
    bool quoted = false;

    bool isWord() const { return op == Op::Word; }
};

struct ScriptLine {
    int number = 0;           // 1-based
    std::string text;         // the line as written, without its comment
    std::vector<Token> tokens;
};

struct ScriptError {
    int line = 0;  // 0: not tied to a line
    std::string message;
};

// Splits a whole script into its non-empty lines. Lines that cannot be split (an unclosed quote, a
// stray "=") are reported in `errors` and left out.
std::vector<ScriptLine> splitScript(std::string_view source, std::vector<ScriptError>& errors);

// Splits one line; false with `error` set when it cannot.
bool splitLine(std::string_view line, std::vector<Token>& tokens, std::string& error);

}  // namespace chsim
