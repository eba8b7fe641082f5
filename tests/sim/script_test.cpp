// The scenario language's lines and values: how a line splits, and which value texts are accepted.
#include <gtest/gtest.h>

#include "client/sim/script.h"
#include "client/sim/values.h"

namespace {

using chsim::Token;

// Writes tokens as one line so that a case can state the whole result as text. The kind shows in
// the form: W(...) for a plain word, key=(...) and key~(...) for named values. The brackets make
// an empty value visible, as in name=().
std::string describe(const std::vector<Token>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        if (!out.empty()) out += " | ";
        if (t.op == Token::Op::Word) out += "W(" + t.value + ")";
        if (t.op == Token::Op::Equals) out += t.key + "=(" + t.value + ")";
        if (t.op == Token::Op::Contains) out += t.key + "~(" + t.value + ")";
    }
    return out;
}

TEST(ScriptLine, SplitsWordsNamedValuesQuotesAndComments) {
    struct Case {
        const char* line;
        const char* tokens;
    };
    // The less obvious cases: a number sign starts a comment only outside quotes; a pair of quotes
    // with nothing between them is still a word, an empty one; and an equals sign or tilde makes a
    // named value only after a proper name. In out/a=b.png the part before the sign has a slash in
    // it, and in ~/x.png there is nothing before it, so both stay words. C++ escapes come on top
    // of the script's, so \\t here is \t in the script and a tab in the token.
    const Case kCases[] = {
        {"login", "W(login)"},
        {"  hub   1\tMainHub  ", "W(hub) | W(1) | W(MainHub)"},
        {"login telephony=off # no phone", "W(login) | telephony=(off)"},
        {"# only a comment", ""},
        {"say \"a # is kept\"", "W(say) | W(a # is kept)"},
        {"call ended name=\"Ada Park\" number=+4930111", "W(call) | W(ended) | name=(Ada Park) | number=(+4930111)"},
        {"expect event log msg~\"Adding the\"", "W(expect) | W(event) | W(log) | msg~(Adding the)"},
        {"say \"tab\\there \\\"quoted\\\" back\\\\slash\"", "W(say) | W(tab\there \"quoted\" back\\slash)"},
        {"snapshot out/a=b.png", "W(snapshot) | W(out/a=b.png)"},
        {"snapshot ~/x.png", "W(snapshot) | W(~/x.png)"},
        {"config set Key \"\"", "W(config) | W(set) | W(Key) | W()"},
        {"record add name=", "W(record) | W(add) | name=()"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<Token> tokens;
        std::string error;
        ASSERT_TRUE(chsim::splitLine(c.line, tokens, error)) << error;
        EXPECT_EQ(describe(tokens), c.tokens);
    }
}

TEST(ScriptLine, RefusesLinesItCannotSplit) {
    struct Case {
        const char* line;
        const char* error;
    };
    // A closing quote has to be followed by a blank or the end of the line; otherwise "a"b could
    // be taken for one word or for two. The message repeats the token as read so far, without its
    // quotes.
    const Case kCases[] = {
        {"say \"unclosed", "unclosed quote"},
        {"say \"bad \\q escape\"", "unknown escape \\q"},
        {"say \"a\"b", "missing blank after 'a'"},
        {"name=\"a\"x", "missing blank after 'name=a'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<Token> tokens;
        std::string error;
        EXPECT_FALSE(chsim::splitLine(c.line, tokens, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ScriptText, KeepsLineNumbersAcrossBlankCommentAndBadLines) {
    std::vector<chsim::ScriptError> errors;
    // The text starts with a UTF-8 byte order mark and ends with a Windows line end, and neither
    // may show up in a line's text. Of the five lines, 2 and 3 hold nothing to run and 4 cannot be
    // split, which leaves 1 and 5 with their own numbers. The bad line goes into the errors and
    // does not stop the reading.
    auto lines = chsim::splitScript("\xEF\xBB\xBFinit\n\n# comment\nsay \"open\nstart\r\n", errors);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[0].text, "init");
    EXPECT_EQ(lines[1].number, 5);
    EXPECT_EQ(lines[1].text, "start");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 4);
}

TEST(ScriptValues, Durations) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> micros;
    };
    // Results are in microseconds, and the parts add up: 4m12s is 240 + 12 = 252 seconds. Zero is
    // accepted without a unit, any other number needs one. One minus sign in front applies to the
    // whole duration, and a number too large for the result is refused instead of wrapping round.
    const Case kCases[] = {
        {"0", 0},
        {"90s", 90'000'000},
        {"4m12s", 252'000'000},
        {"1h30m", 5'400'000'000},
        {"2d", 172'800'000'000},
        {"250ms", 250'000},
        {"7us", 7},
        {"", std::nullopt},
        {"5", std::nullopt},
        {"5x", std::nullopt},
        {"m5", std::nullopt},
        {"-5s", -5'000'000},
        {"--5s", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999999999s", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(chsim::parseDuration(c.text), c.micros);
    }
}

TEST(ScriptValues, TimesResolveAgainstTheClockAndItsZone) {
    // 2026-01-05 09:00:00 UTC
    const std::int64_t now = 1767603600LL * 1'000'000;
    struct Case {
        const char* text;
        int offsetMinutes;
        std::optional<std::int64_t> micros;
    };
    // A time without a date takes the local date. At UTC-10 the clock reads 23:00 on the 4th, so
    // 00:30 is that day's, which is 10:30 UTC on the 4th and 22.5 hours before now. Similarly
    // 08:15:30 lies 44 minutes 30 seconds, or 2670 seconds, before 09:00. The form with @ gives
    // microseconds directly and ignores the clock, and a date that does not exist is refused, not
    // moved into March.
    const Case kCases[] = {
        {"now", 0, now},
        {"now-5m", 0, now - 300'000'000},
        {"-2h", 0, now - 7'200'000'000},
        {"+1d", 0, now + 86'400'000'000},
        {"2026-01-05T09:00", 0, now},
        {"2026-01-05T10:00", 60, now},          // 10:00 at UTC+1 is 09:00 UTC
        {"08:15:30", 0, now - 2'670'000'000},   // today
        {"00:30", -600, 1767522600LL * 1'000'000},  // at UTC-10 it is still the 4th
        {"@42", 0, 42},
        {"2026-02-30T10:00", 0, std::nullopt},
        {"25:00", 0, std::nullopt},
        {"nowish", 0, std::nullopt},
        {"yesterday", 0, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        auto spec = chsim::parseTime(c.text);
        // Reading and resolving are separate steps: a bad text is refused here, before any clock
        // is involved, and only a text that was accepted is resolved. The assertion stops the test
        // if one side has a value and the other has none.
        ASSERT_EQ(spec.has_value(), c.micros.has_value());
        if (spec) {
            EXPECT_EQ(spec->resolve(now, c.offsetMinutes), *c.micros);
        }
    }
}

TEST(ScriptValues, LocalTimeOfDayUsesTheLocalDate) {
    // 2026-01-05 23:30 UTC is already 2026-01-06 at UTC+2: "08:00" means the 6th.
    const std::int64_t now = (1767603600LL + 14 * 3600 + 1800) * 1'000'000;
    auto spec = chsim::parseTime("08:00");
    ASSERT_TRUE(spec);
    EXPECT_EQ(chsim::formatLocalTime(spec->resolve(now, 120), 120), "2026-01-06 08:00:00");
}

TEST(ScriptValues, SwitchesAndOffsets) {
    EXPECT_EQ(chsim::parseSwitch("ON"), true);
    // The result is an optional, and one without a value does not equal false, so this tells a
    // recognised "no" from a text that was refused.
    EXPECT_EQ(chsim::parseSwitch("no"), false);
    EXPECT_EQ(chsim::parseSwitch("maybe"), std::nullopt);
    EXPECT_EQ(chsim::parseUtcOffset("+02:00"), 120);
    // The sign covers the minutes too: -(5 x 60 + 30) is -330, whereas applying it to the hours
    // alone would give -270. The formatting check below takes the same value back to its text.
    EXPECT_EQ(chsim::parseUtcOffset("-05:30"), -330);
    EXPECT_EQ(chsim::parseUtcOffset("UTC"), 0);
    EXPECT_EQ(chsim::parseUtcOffset("+15"), std::nullopt);
    EXPECT_EQ(chsim::parseUtcOffset("+02:0"), std::nullopt);
    EXPECT_EQ(chsim::formatUtcOffset(-330), "-05:30");
    // The prefix 0x selects hexadecimal, 16 + 15 = 31. The whole text has to be a number, so the
    // 12 in "12a" is not accepted on its own.
    EXPECT_EQ(chsim::parseInteger("0x1F"), 31);
    EXPECT_EQ(chsim::parseInteger("-12"), -12);
    EXPECT_EQ(chsim::parseInteger("12a"), std::nullopt);
}

}  // namespace
