// The client's time texts on Windows, from the system's locale data (GetDateFormatEx and
// GetTimeFormatEx): the time alone for today, "Yesterday", the weekday for the five days before,
// else the short date; each with the time on a second line, on the language's clock or the one the
// client's setting asks for. The system names no relative day: "Yesterday" stays English.
#include <windows.h>

#include <algorithm>

#include "client/host/uilanguage.h"
#include "client/utils/timeformat.h"
#include "client/win/clock.h"
#include "pluginutils/timelocalisation.h"

namespace {

constexpr std::int64_t kDay = 86'400;
// 1601-01-01 (where SYSTEMTIME starts) and 9999-12-31 23:59:59 UTC.
constexpr std::int64_t kEarliest = -11'644'473'600;
constexpr std::int64_t kLatest = 253'402'300'799;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The client's language tags ("DE", "PT-BR", "JP") as Windows locale names.
std::wstring localeOf(const std::wstring& tag) {
    if (tag.empty() || tag == L"EN") return L"en-US";
    if (tag == L"JP") return L"ja-JP";
    if (tag == L"SR") return L"sr-Latn-RS";
    if (tag == L"NB") return L"nb-NO";
    std::wstring name;
    for (wchar_t c : tag) name += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return name;
}

SYSTEMTIME systemTime(std::int64_t localSeconds) {
    const std::uint64_t ticks = static_cast<std::uint64_t>(localSeconds - kEarliest) * 10'000'000ull;
    FILETIME file{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME time{};
    FileTimeToSystemTime(&file, &time);
    return time;
}

std::wstring date(const std::wstring& locale, const SYSTEMTIME& time, DWORD flags, const wchar_t* format) {
    wchar_t out[128] = {};
    if (GetDateFormatEx(locale.c_str(), flags, &time, format, out, 128, nullptr) <= 0) return {};
    return out;
}

std::wstring clock(const std::wstring& locale, const SYSTEMTIME& time, bool use24) {
    wchar_t out[64] = {};
    const wchar_t* format = use24 ? L"HH:mm" : L"h:mm tt";
    if (GetTimeFormatEx(locale.c_str(), 0, &time, format, out, 64) <= 0) return {};
    return out;
}

// A day's name starts a line: capitalised, as a sentence would be ("lundi" gives "Lundi").
std::wstring capitalised(std::wstring text) {
    if (!text.empty() && !(text[0] >= 0xD800 && text[0] <= 0xDFFF)) CharUpperBuffW(text.data(), 1);
    return text;
}

bool languageUses24(const std::wstring& locale) {
    wchar_t format[80] = {};
    if (GetLocaleInfoEx(locale.c_str(), LOCALE_STIMEFORMAT, format, 80) <= 0) return false;
    return std::wstring_view(format).find(L'H') != std::wstring_view::npos;
}

}  // namespace

std::wstring TimeLocalisation::ConvertDateTimeToWString(std::int64_t time, bool* outFlag, bool) {
    const auto& steered = client::Clock::instance();
    const std::int64_t offset = std::int64_t(steered.utcOffsetMinutes()) * 60;
    // Clamped before the zone's offset is added (an extreme time plus the offset overflows), and
    // kept from falling before where SYSTEMTIME starts after it.
    const std::int64_t local = std::max(std::clamp(time, kEarliest, kLatest) + offset, kEarliest);
    const std::int64_t nowLocal = std::max(std::clamp(steered.nowSeconds(), kEarliest, kLatest) + offset, kEarliest);
    const std::int64_t day = floorDiv(local, kDay);
    const std::int64_t daysAgo = floorDiv(nowLocal, kDay) - day;
    if (outFlag) *outFlag = daysAgo == 0;

    const std::wstring locale = localeOf(client::uiLanguage());
    const client::HourClock setting = client::hourClock();
    const bool use24 = setting == client::HourClock::TwentyFour ||
                       (setting == client::HourClock::Language && languageUses24(locale));
    const SYSTEMTIME at = systemTime(local);
    const std::wstring clockPart = clock(locale, at, use24);

    // Today: the time alone. Yesterday and the five days before it: a word. Older or future: the date.
    if (daysAgo == 0) return clockPart;
    std::wstring datePart;
    if (daysAgo == 1)
        datePart = L"Yesterday";
    else if (daysAgo >= 2 && daysAgo <= 6)
        datePart = capitalised(date(locale, at, 0, L"dddd"));
    else
        datePart = date(locale, at, DATE_SHORTDATE, nullptr);
    return datePart + L"\n" + clockPart;
}
