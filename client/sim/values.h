// The value syntaxes of scenario scripts: switches, numbers, durations, points in time and time-zone
// offsets. Each parser returns nothing for a text it does not accept; the caller words the error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chsim {

// on/off, yes/no, true/false, 1/0 (any case).
std::optional<bool> parseSwitch(std::string_view text);

// Decimal with an optional sign, or hexadecimal after "0x".
std::optional<std::int64_t> parseInteger(std::string_view text);

// "0", or numbers with units joined without spaces: "90s", "4m12s", "1h30m", "250ms", "500us", "2d";
// a leading "-" makes it negative. Microseconds.
std::optional<std::int64_t> parseDuration(std::string_view text);

// A point in time, resolved against the client's clock when the step runs:
//   now, now-5m, now+1h       relative to the clock
//   -5m, +2h                  the same without "now"
//   2024-05-02T09:30[:15]     local time in the clock's time zone
//   09:30[:15]                today (local), at that time
//   @1714642200000000         microseconds since the epoch
struct TimeSpec {
    enum class Kind { Relative, LocalDateTime, LocalTimeOfDay, Absolute } kind = Kind::Relative;
    std::int64_t micros = 0;  // offset for Relative, the value for Absolute
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // Microseconds since the epoch, given the clock's now and its offset from UTC in minutes; held
    // at the ends of the 64-bit range when it lies beyond them.
    std::int64_t resolve(std::int64_t nowMicros, int utcOffsetMinutes) const;
};
std::optional<TimeSpec> parseTime(std::string_view text);

// "UTC", "+02:00", "-05:30", "+2": minutes east of UTC.
std::optional<int> parseUtcOffset(std::string_view text);

// Days since 1970-01-01 of a civil date (proleptic Gregorian) and back.
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

// "2024-05-02 09:30:00" for microseconds since the epoch in the given offset; "+02:00" for 120.
std::string formatLocalTime(std::int64_t micros, int utcOffsetMinutes);
std::string formatUtcOffset(int minutes);

std::string lower(std::string_view text);

// a + b and a - b, held at the int64 limits instead of overflowing (absurd times and durations).
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t saturatingSub(std::int64_t a, std::int64_t b);

// What the client's clock can be set to: 1970-01-01 00:00 to 9999-12-31 23:59:59.999999 UTC.
constexpr std::int64_t kClockMinMicros = 0;
constexpr std::int64_t kClockMaxMicros = 253402300799999999;

}  // namespace chsim
