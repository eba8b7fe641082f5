#include "pluginutils/timelocalisation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "client/utils/timeformat.h"
#include "client/win/clock.h"

namespace client {
namespace {

std::atomic<bool> g_use24HourClock{false};

}  // namespace

void setUse24HourClock(bool on) { g_use24HourClock = on; }
bool use24HourClock() { return g_use24HourClock; }

}  // namespace client

namespace {

constexpr std::int64_t kDay = 86'400;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC: times outside still give a readable date.
constexpr std::int64_t kEarliest = -62'135'596'800;
constexpr std::int64_t kLatest = 253'402'300'799;

constexpr const wchar_t* kWeekdays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                        L"Thursday", L"Friday", L"Saturday"};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

// Days since 1970-01-01 to the proleptic Gregorian date.
Civil civilFromDays(std::int64_t z) {
    z += 719'468;
    const std::int64_t era = floorDiv(z, 146'097);
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month, day};
}

std::wstring clockText(std::int64_t secondsOfDay, bool use24Hour) {
    const int hour = static_cast<int>(secondsOfDay / 3600);
    const int minute = static_cast<int>(secondsOfDay % 3600 / 60);
    wchar_t text[16];
    if (use24Hour)
        std::swprintf(text, std::size(text), L"%02d:%02d", hour, minute);
    else
        std::swprintf(text, std::size(text), L"%d:%02d %ls", hour % 12 == 0 ? 12 : hour % 12, minute,
                      hour < 12 ? L"AM" : L"PM");
    return text;
}

std::wstring dateText(std::int64_t localDay) {
    const Civil date = civilFromDays(localDay);
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%u/%u/%lld", date.month, date.day, static_cast<long long>(date.year));
    return text;
}

}  // namespace

std::wstring TimeLocalisation::ConvertDateTimeToWString(std::int64_t time, bool* outFlag, bool) {
    const auto& clock = client::Clock::instance();
    const std::int64_t offset = std::int64_t(clock.utcOffsetMinutes()) * 60;
    const std::int64_t local = std::clamp(time, kEarliest, kLatest) + offset;
    const std::int64_t nowLocal = std::clamp(clock.nowSeconds(), kEarliest, kLatest) + offset;

    const std::int64_t day = floorDiv(local, kDay);
    const std::int64_t daysAgo = floorDiv(nowLocal, kDay) - day;
    const std::wstring clockPart = clockText(local - day * kDay, client::use24HourClock());
    if (outFlag) *outFlag = daysAgo == 0;

    // Today: the time alone. Yesterday and the five days before it: a word. Older or future: the date.
    if (daysAgo == 0) return clockPart;
    std::wstring datePart;
    if (daysAgo == 1)
        datePart = L"Yesterday";
    else if (daysAgo >= 2 && daysAgo <= 6)
        datePart = kWeekdays[(day + 4) - floorDiv(day + 4, 7) * 7];  // 1970-01-01 was a Thursday
    else
        datePart = dateText(day);
    return datePart + L"\n" + clockPart;
}
