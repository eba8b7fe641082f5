// Time texts of the client's utilities: the form a list shows for a call depends on the day it was
// in the client's local time (its clock and time zone), and the clock setting picks 12 or 24 hours.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "client/utils/timeformat.h"
#include "client/win/clock.h"
#include "orlimutils/stringutils.h"
#include "orlimutils/timeutils.h"
#include "pluginutils/phonenumbertypesstrings.h"
#include "pluginutils/timelocalisation.h"

namespace {

// Seconds since the epoch of a UTC wall-clock time.
std::int64_t utc(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

class TimeTexts : public ::testing::Test {
protected:
    void TearDown() override {
        client::Clock::instance().setUtcOffsetMinutes(0);
        client::setUse24HourClock(false);
    }
    static std::string text(std::int64_t time, bool* flag = nullptr) {
        return orlim::toNarrowString(TimeLocalisation::ConvertDateTimeToWString(time, flag, false));
    }
    static void setNow(std::int64_t seconds, int offsetMinutes) {
        client::Clock::instance().set(seconds * 1'000'000);
        client::Clock::instance().setUtcOffsetMinutes(offsetMinutes);
    }
};

TEST_F(TimeTexts, TheFormFollowsTheDayOfTheCall) {
    // Wednesday 2026-01-07, 10:30 UTC.
    const std::int64_t now = utc(2026, 1, 7, 10, 30);
    struct Case {
        const char* name;
        std::int64_t time;
        const char* twelve;
        const char* twentyFour;
    };
    const Case kCases[] = {
        {"this morning", utc(2026, 1, 7, 9, 5), "9:05 AM", "09:05"},
        {"midnight today", utc(2026, 1, 7, 0, 0), "12:00 AM", "00:00"},
        {"noon today", utc(2026, 1, 7, 12, 0), "12:00 PM", "12:00"},
        {"later today", utc(2026, 1, 7, 23, 59, 59), "11:59 PM", "23:59"},
        {"yesterday, last minute", utc(2026, 1, 6, 23, 59), "Yesterday\n11:59 PM", "Yesterday\n23:59"},
        {"yesterday, first minute", utc(2026, 1, 6, 0, 0), "Yesterday\n12:00 AM", "Yesterday\n00:00"},
        {"two days ago", utc(2026, 1, 5, 8, 0), "Monday\n8:00 AM", "Monday\n08:00"},
        {"four days ago", utc(2026, 1, 3, 13, 15), "Saturday\n1:15 PM", "Saturday\n13:15"},
        {"six days ago", utc(2026, 1, 1, 18, 45), "Thursday\n6:45 PM", "Thursday\n18:45"},
        {"seven days ago", utc(2025, 12, 31, 18, 45), "12/31/2025\n6:45 PM", "12/31/2025\n18:45"},
        {"last year", utc(2024, 2, 29, 7, 7), "2/29/2024\n7:07 AM", "2/29/2024\n07:07"},
        {"tomorrow", utc(2026, 1, 8, 0, 1), "1/8/2026\n12:01 AM", "1/8/2026\n00:01"},
        {"next year", utc(2027, 3, 4, 16, 0), "3/4/2027\n4:00 PM", "3/4/2027\n16:00"},
        {"the epoch", 0, "1/1/1970\n12:00 AM", "1/1/1970\n00:00"},
        {"before the epoch", -1, "12/31/1969\n11:59 PM", "12/31/1969\n23:59"},
    };
    setNow(now, 0);
    for (bool twentyFour : {false, true}) {
        client::setUse24HourClock(twentyFour);
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (twentyFour ? ", 24 h" : ", 12 h"));
            bool today = false;
            const std::string got = text(c.time, &today);
            EXPECT_EQ(got, twentyFour ? c.twentyFour : c.twelve);
            EXPECT_EQ(today, got.find('\n') == std::string::npos) << "the flag marks the time-only form";
        }
    }
}

TEST_F(TimeTexts, TheDayIsTheLocalDayAroundMidnight) {
    struct Case {
        const char* name;
        int offsetMinutes;
        std::int64_t now;
        std::int64_t time;
        const char* expected;
    };
    client::setUse24HourClock(true);
    const Case kCases[] = {
        // Local now is 00:30 on Wednesday 7 January.
        {"east, just after midnight: the evening before", 120, utc(2026, 1, 6, 22, 30), utc(2026, 1, 6, 21, 50),
         "Yesterday\n23:50"},
        {"east, just after midnight: ten minutes ago", 120, utc(2026, 1, 6, 22, 30), utc(2026, 1, 6, 22, 10), "00:10"},
        // Local now is 22:00 on Tuesday 6 January, while UTC is already Wednesday.
        {"west, late evening: earlier that evening", -300, utc(2026, 1, 7, 3, 0), utc(2026, 1, 7, 2, 0), "21:00"},
        {"west, late evening: the night before", -300, utc(2026, 1, 7, 3, 0), utc(2026, 1, 6, 4, 0),
         "Yesterday\n23:00"},
        {"west, late evening: a UTC 'today' that is tomorrow locally", -300, utc(2026, 1, 6, 12, 0),
         utc(2026, 1, 7, 6, 0), "1/7/2026\n01:00"},
        {"half-hour zone", 330, utc(2026, 1, 7, 18, 0), utc(2026, 1, 7, 18, 29), "23:59"},
        {"half-hour zone, next local day", 330, utc(2026, 1, 7, 18, 0), utc(2026, 1, 7, 18, 31), "1/8/2026\n00:01"},
        {"week boundary in local time", 60, utc(2026, 1, 7, 23, 30), utc(2026, 1, 1, 23, 30), "Friday\n00:30"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        setNow(c.now, c.offsetMinutes);
        EXPECT_EQ(text(c.time), c.expected);
    }
}

TEST_F(TimeTexts, ExtremeTimesGiveADateAndNoCrash) {
    setNow(utc(2026, 1, 7, 10, 30), 14 * 60);
    for (std::int64_t t : {INT64_MIN, INT64_MIN + 1, INT64_MAX, std::int64_t{-62'135'596'801}}) {
        SCOPED_TRACE(t);
        const std::string got = text(t);
        EXPECT_NE(got.find('\n'), std::string::npos) << got;
        EXPECT_NE(got.find('/'), std::string::npos) << got;
    }
    EXPECT_EQ(text(INT64_MAX), "1/1/10000\n1:59 PM") << "clamped to the last second of 9999, then moved east";
}

TEST(TimeUtils, MicrosecondsRoundTowardNegativeInfinity) {
    struct Case {
        std::int64_t micros, seconds;
    };
    const Case kCases[] = {{0, 0},
                           {999'999, 0},
                           {1'000'000, 1},
                           {1'767'603'600'123'456, 1'767'603'600},
                           {-1, -1},
                           {-1'000'000, -1},
                           {-1'000'001, -2},
                           {INT64_MAX, INT64_MAX / 1'000'000},
                           {INT64_MIN, INT64_MIN / 1'000'000 - 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.micros);
        EXPECT_EQ(TimeUtils::MicrosecondsToTime_t(c.micros), c.seconds);
    }
}

TEST(PhoneNumberTypes, EachTypeHasItsText) {
    using VarnelUnified::PhoneNumberType;
    struct Case {
        PhoneNumberType type;
        const wchar_t* text;
    };
    const Case kCases[] = {
        {PhoneNumberType::Work, L"Work"},       {PhoneNumberType::Mobile, L"Mobile"},
        {PhoneNumberType::Home, L"Home"},       {PhoneNumberType::Fax, L"Fax"},
        {PhoneNumberType::Pager, L"Pager"},     {PhoneNumberType::Other, L"Unknown"},
        {PhoneNumberType::Unknown, L"Unknown"}, {static_cast<PhoneNumberType>(99), L"Unknown"},
        {static_cast<PhoneNumberType>(-1), L"Unknown"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(PhoneNumberTypesStrings::GetPhoneTypeString(c.type), c.text);
    }
}

}  // namespace
