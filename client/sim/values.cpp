/*
 * Turns the text values of a script into numbers and points in time, and formats times and offsets
 * back into text. Times are microseconds held in 64 bits, and offsets are minutes east of UTC. A
 * text that does not fit in full gives nothing. A point in time takes two steps: parseTime checks
 * the syntax and yields a TimeSpec, and TimeSpec::resolve later joins it with a clock reading and
 * an offset. Calendar work goes through daysFromCivil and civilFromDays, which undo each other.
 */
#include "client/sim/values.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

namespace chsim {
namespace {

constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Reads a whole decimal number; trailing characters or a value beyond 64 bits give nothing.
// from_chars refuses a leading '+' but takes a '-', so the result can be negative.
std::optional<std::int64_t> digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "HH:MM[:SS]" into its parts; false unless every part is in range.
bool timeOfDay(std::string_view text, int& hour, int& minute, int& second) {
    auto first = text.find(':');
    if (first == std::string_view::npos) return false;
    auto second_ = text.find(':', first + 1);
    auto h = digits(text.substr(0, first));
    auto m = digits(text.substr(first + 1, second_ == std::string_view::npos ? std::string_view::npos
                                                                              : second_ - first - 1));
    std::optional<std::int64_t> s = 0;
    if (second_ != std::string_view::npos) s = digits(text.substr(second_ + 1));
    if (!h || !m || !s || *h < 0 || *h > 23 || *m < 0 || *m > 59 || *s < 0 || *s > 59) return false;
    // Counts what follows the first colon: "9:5" is refused, while "9:30" passes. The outputs are
    // written after this check, so a refused text leaves them untouched.
    if (text.substr(first + 1).size() < 2) return false;
    hour = static_cast<int>(*h);
    minute = static_cast<int>(*m);
    second = static_cast<int>(*s);
    return true;
}

// The month must be 1 to 12, since it indexes the table. Century years are leap years when 400
// divides them: February has 29 days in 2000 and 28 in 1900.
int daysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Whole days before `micros` (rounded down), without overflowing at the int64 limits.
std::int64_t floorDays(std::int64_t micros) {
    std::int64_t days = micros / kDay;
    return micros % kDay < 0 ? days - 1 : days;
}

}  // namespace

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<bool> parseSwitch(std::string_view text) {
    std::string t = lower(text);
    if (t == "on" || t == "yes" || t == "true" || t == "1") return true;
    if (t == "off" || t == "no" || t == "false" || t == "0") return false;
    return std::nullopt;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const char* begin = body.data();
    const char* end = body.data() + body.size();
    int base = 10;
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    // Read as unsigned once the sign is off, so a second sign, as in "--5", is refused here.
    // from_chars does not skip "0x" itself, hence the moved start.
    auto [stop, ec] = std::from_chars(begin, end, value, base);
    if (ec != std::errc() || stop != end) return std::nullopt;
    // Keeping the magnitude within the positive limit means the negation below cannot overflow;
    // the lowest int64 value is refused as a result.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    auto signedValue = static_cast<std::int64_t>(value);
    return negative ? -signedValue : signedValue;
}

std::optional<std::int64_t> parseDuration(std::string_view text) {
    // A broken client reports negative durations; scripts can say them too.
    if (!text.empty() && text[0] == '-') {
        // The recursion would read "--5m" as plus five minutes, so a second dash ends it here.
        if (text.size() > 1 && text[1] == '-') return std::nullopt;
        auto positive = parseDuration(text.substr(1));
        if (!positive) return std::nullopt;
        return -*positive;
    }
    if (text == "0") return 0;
    if (text.empty()) return std::nullopt;
    std::int64_t total = 0;
    std::size_t i = 0;
    // Each pass takes digits and then a unit, and adds their product: "4m12s" is 4 * 60,000,000 +
    // 12 * 1,000,000 = 252,000,000. Units may come in any order and may repeat.
    while (i < text.size()) {
        std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i == start) return std::nullopt;
        auto number = digits(text.substr(start, i - start));
        std::size_t unitStart = i;
        while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
        std::string_view unit = text.substr(unitStart, i - unitStart);
        std::int64_t scale = 0;
        if (unit == "d") scale = kDay;
        else if (unit == "h") scale = kHour;
        else if (unit == "m") scale = kMinute;
        else if (unit == "s") scale = kSecond;
        else if (unit == "ms") scale = 1000;
        else if (unit == "us") scale = 1;
        // A scale of 0 marks a missing or unknown unit, so "90" and "5M" are refused; units are
        // lower case.
        if (!number || scale == 0) return std::nullopt;
        // Tested by division because the product itself could overflow: for days the largest
        // accepted number is 106751991.
        if (*number > std::numeric_limits<std::int64_t>::max() / scale) return std::nullopt;
        if (__builtin_add_overflow(total, *number * scale, &total)) return std::nullopt;
    }
    return total;
}

// Counts years from 1 March, so that a leap day falls at the very end of its year. A 400-year era
// has 146097 days, and 719468 is the day number of 1970-01-01 counted from 0000-03-01. For
// 1970-01-01 the year becomes 1969, which gives era 4, yoe 369, doy 306 and doe 135080, and 4 *
// 146097 + 135080 - 719468 = 0.
std::int64_t daysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // March counts as month 0, and the fraction yields the days before a month: 0 for March, 155 /
    // 5 = 31 for April, 308 / 5 = 61 for May.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

std::int64_t TimeSpec::resolve(std::int64_t nowMicros, int utcOffsetMinutes) const {
    const std::int64_t offset = static_cast<std::int64_t>(utcOffsetMinutes) * kMinute;
    const std::int64_t inDay = hour * kHour + minute * kMinute + second * kSecond;
    switch (kind) {
    case Kind::Relative: return saturatingAdd(nowMicros, micros);
    case Kind::Absolute: return micros;
    // Local time less the offset is UTC: 09:30 at +02:00 becomes 07:30. parseTime limits the year
    // to 1970 to 9999, far from overflow, so plain arithmetic will do.
    case Kind::LocalDateTime: return daysFromCivil(year, month, day) * kDay + inDay - offset;
    case Kind::LocalTimeOfDay: {
        // The local day's midnight is `local` less its time of day.
        const std::int64_t local = saturatingAdd(nowMicros, offset);
        // With the clock at 23:30 UTC and an offset of +120 it is 01:30 on the next local day, so
        // 09:30 means 07:30 UTC of that next day. A local time before the epoch leaves a negative
        // remainder, which is raised by a day.
        std::int64_t intoDay = local % kDay;
        if (intoDay < 0) intoDay += kDay;
        return saturatingSub(saturatingAdd(saturatingSub(local, intoDay), inDay), offset);
    }
    }
    return nowMicros;
}

std::optional<TimeSpec> parseTime(std::string_view text) {
    TimeSpec spec;
    std::string_view rest = text;
    if (lower(text.substr(0, 3)) == "now") rest = text.substr(3);
    if (rest.empty() && text.size() == 3) return spec;  // now
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        // parseDuration accepts a leading '-', so without this "now--5m" would turn into five
        // minutes ahead.
        if (rest.size() > 1 && rest[1] == '-') return std::nullopt;
        auto amount = parseDuration(rest.substr(1));
        if (!amount) return std::nullopt;
        spec.micros = rest[0] == '-' ? -*amount : *amount;
        return spec;
    }
    if (rest.size() != text.size()) return std::nullopt;  // "now" followed by junk
    if (!text.empty() && text[0] == '@') {
        auto value = parseInteger(text.substr(1));
        if (!value) return std::nullopt;
        spec.kind = TimeSpec::Kind::Absolute;
        spec.micros = *value;
        return spec;
    }
    auto t = text.find('T');
    if (t == std::string_view::npos) {
        spec.kind = TimeSpec::Kind::LocalTimeOfDay;
        if (!timeOfDay(text, spec.hour, spec.minute, spec.second)) return std::nullopt;
        return spec;
    }
    std::string_view date = text.substr(0, t);
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    auto y = digits(date.substr(0, 4));
    auto mo = digits(date.substr(5, 2));
    auto d = digits(date.substr(8, 2));
    if (!y || !mo || !d || *mo < 1 || *mo > 12 || *y < 1970 || *y > 9999) return std::nullopt;
    // Comes after the month check because daysInMonth indexes a table with the month. It refuses
    // 2023-02-29 and accepts 2024-02-29.
    if (*d < 1 || *d > daysInMonth(static_cast<int>(*y), static_cast<int>(*mo))) return std::nullopt;
    spec.kind = TimeSpec::Kind::LocalDateTime;
    spec.year = static_cast<int>(*y);
    spec.month = static_cast<int>(*mo);
    spec.day = static_cast<int>(*d);
    if (!timeOfDay(text.substr(t + 1), spec.hour, spec.minute, spec.second)) return std::nullopt;
    return spec;
}

std::optional<int> parseUtcOffset(std::string_view text) {
    std::string t = lower(text);
    if (t == "utc" || t == "z" || t == "0") return 0;
    if (t.size() < 2 || (t[0] != '+' && t[0] != '-')) return std::nullopt;
    int sign = t[0] == '-' ? -1 : 1;
    std::string_view body = std::string_view(t).substr(1);
    auto colon = body.find(':');
    auto hours = digits(body.substr(0, colon));
    std::optional<std::int64_t> minutes = 0;
    if (colon != std::string_view::npos) {
        if (body.size() - colon - 1 != 2) return std::nullopt;
        minutes = digits(body.substr(colon + 1));
    }
    if (!hours || !minutes || *hours > 14 || *minutes > 59) return std::nullopt;
    // The sign covers hours and minutes together: "-05:30" is -(5 * 60 + 30) = -330.
    return sign * static_cast<int>(*hours * 60 + *minutes);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                         : std::numeric_limits<std::int64_t>::min();
    return out;
}

std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? std::numeric_limits<std::int64_t>::max()
                                                         : std::numeric_limits<std::int64_t>::min();
    return out;
}

std::string formatLocalTime(std::int64_t micros, int utcOffsetMinutes) {
    std::int64_t local = saturatingAdd(micros, static_cast<std::int64_t>(utcOffsetMinutes) * kMinute);
    std::int64_t days = floorDays(local);
    std::int64_t rest = local % kDay;
    // For the microsecond before the epoch, rest is -1 and becomes the last one of the day, 86399
    // whole seconds; with day -1 that prints 1969-12-31 23:59:59.
    std::int64_t inDay = (rest < 0 ? rest + kDay : rest) / kSecond;
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return buffer;
}

std::string formatUtcOffset(int minutes) {
    char buffer[16];
    int magnitude = minutes < 0 ? -minutes : minutes;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return buffer;
}

}  // namespace chsim
