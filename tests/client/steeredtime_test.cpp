// The stand-in's local time: the client clock's seconds broken down in its fixed time zone and put
// back together, the same on every platform (no C runtime zone is involved).
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "client/win/clock.h"
#include "client/win/steered.h"

namespace chtest {
namespace {

struct Broken {
    int year, month, day, hour, minute, second, weekday, yearDay;
};

class SteeredTimeTest : public ::testing::Test {
protected:
    void TearDown() override { client::Clock::instance().setUtcOffsetMinutes(0); }
};

TEST_F(SteeredTimeTest, LocalTimeBreaksDownTheSecondsInTheClientsZone) {
    struct Case {
        std::int64_t utc;
        int offsetMinutes;
        Broken local;
    };
    const Case cases[] = {
        {1767603600, 0, {2026, 1, 5, 9, 0, 0, 1, 4}},              // a Monday morning
        {1767603600, 60, {2026, 1, 5, 10, 0, 0, 1, 4}},
        {1767603600, -600, {2026, 1, 4, 23, 0, 0, 0, 3}},          // back over midnight
        {1709164800, 0, {2024, 2, 29, 0, 0, 0, 4, 59}},            // a leap day
        {-1, 0, {1969, 12, 31, 23, 59, 59, 3, 364}},               // before the epoch
        {1735689599, 330, {2025, 1, 1, 5, 29, 59, 3, 0}},          // over the new year
        {951782400, 0, {2000, 2, 29, 0, 0, 0, 2, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.utc) + " at " + std::to_string(c.offsetMinutes));
        client::Clock::instance().setUtcOffsetMinutes(c.offsetMinutes);
        std::tm tm{};
        ASSERT_EQ(client::steered::localtime64s(&tm, &c.utc), 0);
        EXPECT_EQ(tm.tm_year + 1900, c.local.year);
        EXPECT_EQ(tm.tm_mon + 1, c.local.month);
        EXPECT_EQ(tm.tm_mday, c.local.day);
        EXPECT_EQ(tm.tm_hour, c.local.hour);
        EXPECT_EQ(tm.tm_min, c.local.minute);
        EXPECT_EQ(tm.tm_sec, c.local.second);
        EXPECT_EQ(tm.tm_wday, c.local.weekday);
        EXPECT_EQ(tm.tm_yday, c.local.yearDay);
        EXPECT_EQ(tm.tm_isdst, 0);
        const std::tm* shared = client::steered::localtime64(&c.utc);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->tm_mday, c.local.day);
        // And back.
        std::tm copy = tm;
        EXPECT_EQ(client::steered::mktime64(&copy), c.utc);
    }
}

TEST_F(SteeredTimeTest, MakingATimeCarriesFieldsOutOfRangeAndNormalisesThem) {
    client::Clock::instance().setUtcOffsetMinutes(120);
    std::tm tm{};
    tm.tm_year = 2025 - 1900;
    tm.tm_mon = 12;   // January of the next year
    tm.tm_mday = 0;   // the day before the first: 31 December
    tm.tm_hour = 25;  // one in the morning of 1 January
    tm.tm_min = -30;
    const std::int64_t utc = client::steered::mktime64(&tm);
    EXPECT_EQ(utc, 1767225600 + 30 * 60 - 2 * 3600);  // 2026-01-01 00:30 local, two hours ahead of UTC
    EXPECT_EQ(tm.tm_year + 1900, 2026);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_EQ(tm.tm_min, 30);
    EXPECT_EQ(tm.tm_wday, 4);
    EXPECT_EQ(client::steered::mktime64(nullptr), -1);
    EXPECT_NE(client::steered::localtime64s(nullptr, &utc), 0);
}

}  // namespace
}  // namespace chtest
