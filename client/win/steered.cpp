// The steered calls (steered.h) and their settings (winstate.h). Portable: the same code serves
// the module's calls here and, through redirected imports, on Windows.
#include "client/win/steered.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "client/win/clock.h"
#include "client/win/winstate.h"

namespace {

// Guards the debugger flag, the foreground window and the colours. The key states are atomics and
// are used without it.
std::mutex g_mutex;
bool g_debuggerPresent = false;
std::array<std::atomic<bool>, 256> g_keys{};
HWND g_foreground = nullptr;
std::map<int, DWORD> g_sysColors;

// Windows' defaults for the system colours the module may ask for.
DWORD defaultSysColor(int index) {
    switch (index) {
    case 5: return RGB(255, 255, 255);   // COLOR_WINDOW
    case 8: return RGB(0, 0, 0);         // COLOR_WINDOWTEXT
    case 13: return RGB(0, 120, 215);    // COLOR_HIGHLIGHT
    case 14: return RGB(255, 255, 255);  // COLOR_HIGHLIGHTTEXT
    case 15: return RGB(240, 240, 240);  // COLOR_BTNFACE
    case 17: return RGB(109, 109, 109);  // COLOR_GRAYTEXT
    default: return RGB(0, 0, 0);
    }
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms):
// no C runtime time zone is involved, only the client's offset.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Taking off 399 makes the division round down for
    // negative years: -1 falls in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0, 1 April 31 and 1 January 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1970-01-01, so that date gives 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t* y, int* m, int* d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Without this the era's last day, 146096,
    // would give year 400 instead of 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March: 0 is March and 9 December, while 10 and 11 are January and February of
    // the next calendar year.
    const std::int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// Rounds towards minus infinity, which times before 1970 need: -1 by 86400 gives -1, where plain
// division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::int64_t offsetSeconds() { return std::int64_t(client::Clock::instance().utcOffsetMinutes()) * 60; }

}  // namespace

namespace client {

void setDebuggerPresent(bool present) {
    std::lock_guard lock(g_mutex);
    g_debuggerPresent = present;
}

void setKeyDown(int virtualKey, bool down) {
    // Codes outside the table are ignored here, and getKeyState() reports them as not pressed.
    if (virtualKey >= 0 && virtualKey < 256) g_keys[static_cast<std::size_t>(virtualKey)] = down;
}

void releaseAllKeys() {
    for (auto& key : g_keys) key = false;
}

void setForegroundWindow(HWND window) {
    std::lock_guard lock(g_mutex);
    g_foreground = window;
}

void setSysColor(int index, DWORD color) {
    std::lock_guard lock(g_mutex);
    g_sysColors[index] = color;
}

namespace steered {

// The cast keeps the low 32 bits, so this count wraps to 0 after about 49.7 days; the 64-bit one
// goes on.
DWORD ORLIM_STDCALL getTickCount() { return static_cast<DWORD>(Clock::instance().monotonicMillis()); }

ULONGLONG ORLIM_STDCALL getTickCount64() { return static_cast<ULONGLONG>(Clock::instance().monotonicMillis()); }

std::int64_t time64(std::int64_t* destination) {
    std::int64_t now = Clock::instance().nowSeconds();
    if (destination) *destination = now;
    return now;
}

int localtime64s(std::tm* result, const std::int64_t* time) {
    if (!result || !time) return 22;  // EINVAL
    // The offset is added to UTC, so it is positive east of Greenwich. Time 0 with an offset of
    // -60 minutes gives -3600, hence day -1 and second 82800: 23:00 on 31 December 1969.
    const std::int64_t local = *time + offsetSeconds();
    const std::int64_t days = floorDiv(local, 86400);
    const std::int64_t seconds = local - days * 86400;
    std::int64_t year;
    int month, day;
    civilFromDays(days, &year, &month, &day);
    // The year has to fit the int in tm_year; otherwise the call fails and leaves the caller's
    // result untouched.
    if (year - 1900 < -2147483647LL || year - 1900 > 2147483647LL) return 22;
    std::tm out{};
    out.tm_year = static_cast<int>(year - 1900);
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = static_cast<int>(seconds / 3600);
    out.tm_min = static_cast<int>(seconds / 60 % 60);
    out.tm_sec = static_cast<int>(seconds % 60);
    // Sunday is 0, so day 0 gives 4. The rounded-down division keeps earlier days in range: day -5
    // gives -1 + 7 = 6, a Saturday.
    out.tm_wday = static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7);  // 1970-01-01 was a Thursday
    out.tm_yday = static_cast<int>(days - daysFromCivil(year, 1, 1));
    out.tm_isdst = 0;
    *result = out;
    return 0;
}

std::tm* localtime64(const std::int64_t* time) {
    // One buffer per thread: the next call on the same thread overwrites it, calls on other
    // threads do not.
    thread_local std::tm result;
    return localtime64s(&result, time) == 0 ? &result : nullptr;
}

std::int64_t mktime64(std::tm* localTime) {
    if (!localTime) return -1;
    // The fields may be out of range: months carry into years, the rest into seconds.
    std::int64_t year = std::int64_t(localTime->tm_year) + 1900 + floorDiv(localTime->tm_mon, 12);
    // A tm_mon of 13 gives month 2 and carries one year; -1 gives month 12 of the year before.
    int month = static_cast<int>(localTime->tm_mon - floorDiv(localTime->tm_mon, 12) * 12) + 1;
    // Counting from the first of the month lets tm_mday run over either end: day 0 is the last day
    // of the month before.
    std::int64_t local = (daysFromCivil(year, month, 1) + localTime->tm_mday - 1) * 86400 +
                         std::int64_t(localTime->tm_hour) * 3600 + std::int64_t(localTime->tm_min) * 60 +
                         localTime->tm_sec;
    std::int64_t utc = local - offsetSeconds();
    std::tm normalised{};
    // Converting back brings the fields into range and fills in the weekday and day of the year.
    // The caller's struct changes only on success.
    if (localtime64s(&normalised, &utc) != 0) return -1;
    *localTime = normalised;
    return utc;
}

SHORT ORLIM_STDCALL getKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256) return 0;
    // 0x8000 is the sign bit of a SHORT, so a key that is down reads as negative.
    return g_keys[static_cast<std::size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : SHORT{0};
}

BOOL ORLIM_STDCALL isDebuggerPresent() {
    std::lock_guard lock(g_mutex);
    return g_debuggerPresent ? TRUE : FALSE;
}

DWORD ORLIM_STDCALL getSysColor(int index) {
    std::lock_guard lock(g_mutex);
    auto it = g_sysColors.find(index);
    return it != g_sysColors.end() ? it->second : defaultSysColor(index);
}

HWND ORLIM_STDCALL getForegroundWindow() {
    std::lock_guard lock(g_mutex);
    return g_foreground;
}

}  // namespace steered
}  // namespace client
