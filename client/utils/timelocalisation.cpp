// The client's time texts in the UI language, from ICU's locale data: the time alone for today,
// "Yesterday", the weekday for the five days before, else the date; each with the time on a
// second line, on the language's clock or the one the client's setting asks for.
#include "pluginutils/timelocalisation.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "client/host/uilanguage.h"
#include "client/utils/timeformat.h"
#include "client/win/clock.h"

namespace {

constexpr std::int64_t kDay = 86'400;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC: times outside still give a readable date.
constexpr std::int64_t kEarliest = -62'135'596'800;
constexpr std::int64_t kLatest = 253'402'300'799;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The client's language tags ("DE", "PT-BR", "JP") as ICU locales. Serbian is the Latin-script one
// the client ships (locale id 2074).
icu::Locale localeOf(const std::wstring& tag) {
    static const std::map<std::wstring, const char*> kSpecial = {
        {L"EN", "en_US"}, {L"JP", "ja_JP"}, {L"PT-BR", "pt_BR"}, {L"PT-PT", "pt_PT"},
        {L"ZH-CN", "zh_Hans_CN"}, {L"ZH-TW", "zh_Hant_TW"}, {L"SR", "sr_Latn_RS"}, {L"NB", "nb_NO"}};
    if (auto it = kSpecial.find(tag); it != kSpecial.end()) return icu::Locale(it->second);
    std::string name;
    for (wchar_t c : tag) {
        if (c == L'-') name += '_';
        else if (c < 128) name += static_cast<char>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    }
    icu::Locale locale(name.empty() ? "en_US" : name.c_str());
    return locale.isBogus() ? icu::Locale("en_US") : locale;
}

std::wstring wide(const icu::UnicodeString& text) {
    std::wstring out;
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        // A narrow no-break space before AM/PM reads as the plain space the client shows.
        if (c == 0x202F) c = L' ';
        if constexpr (sizeof(wchar_t) == 2) {
            out += static_cast<wchar_t>(text.charAt(i));
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
            i += U16_LENGTH(c);
        }
    }
    return out;
}

enum class Depends { TimeOfDay, Day, Anything };

// What a pattern's text depends on, at a fixed zone: the time of day when it has only clock fields,
// the day when it has none of them.
Depends dependsOn(const icu::SimpleDateFormat* format) {
    if (!format) return Depends::Anything;
    icu::UnicodeString pattern;
    format->toPattern(pattern);
    static const icu::UnicodeString kClockFields(u"hHkKmsSAabB");
    bool quoted = false, clock = false, other = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') quoted = !quoted;
        else if (!quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            (kClockFields.indexOf(c) >= 0 ? clock : other) = true;
    }
    // Seconds and their fractions (s, S, A) still depend on the second of the day only.
    if (clock && !other) return Depends::TimeOfDay;
    if (!clock) return Depends::Day;
    return Depends::Anything;
}

// One language's formats (at UTC: the clock's offset is applied before formatting). ICU's
// formatters are used by one thread at a time: under the mutex.
struct Formats {
    std::unique_ptr<icu::SimpleDateFormat> clock12, clock24, date, weekday;
    bool languageUses24 = false;
    std::wstring yesterday;

    explicit Formats(const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        auto make = [&](const char* skeleton) -> std::unique_ptr<icu::SimpleDateFormat> {
            UErrorCode s = U_ZERO_ERROR;
            icu::UnicodeString pattern =
                generator ? generator->getBestPattern(icu::UnicodeString(skeleton), s) : icu::UnicodeString(skeleton);
            s = U_ZERO_ERROR;
            auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, s);
            if (U_FAILURE(s)) return nullptr;
            format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
            format->setContext(UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, s);
            return format;
        };
        clock12 = make("hmm");
        clock24 = make("Hmm");
        date = make("yMd");
        weekday = make("EEEE");
        clock12Texts = {clock12.get(), dependsOn(clock12.get()), {}};
        clock24Texts = {clock24.get(), dependsOn(clock24.get()), {}};
        dateTexts = {date.get(), dependsOn(date.get()), {}};
        weekdayTexts = {weekday.get(), dependsOn(weekday.get()), {}};
        if (generator) {
            UErrorCode s = U_ZERO_ERROR;
            UDateFormatHourCycle cycle = generator->getDefaultHourCycle(s);
            languageUses24 = U_SUCCESS(s) && (cycle == UDAT_HOUR_CYCLE_23 || cycle == UDAT_HOUR_CYCLE_24);
        }
        status = U_ZERO_ERROR;
        icu::RelativeDateTimeFormatter relative(locale, nullptr, UDAT_STYLE_LONG,
                                                UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
        icu::UnicodeString text;
        if (U_SUCCESS(status)) relative.format(UDAT_DIRECTION_LAST, UDAT_ABSOLUTE_DAY, text, status);
        yesterday = U_SUCCESS(status) && text.length() > 0 ? wide(text) : L"Yesterday";
    }

    static std::wstring format(icu::SimpleDateFormat* f, std::int64_t localSeconds) {
        if (!f) return {};
        icu::UnicodeString out;
        f->format(static_cast<UDate>(localSeconds) * 1000.0, out);
        return wide(out);
    }

    // A list's rows show the same clock times and days again and again: each text is formatted once,
    // keyed by what alone it depends on (the second of the day for a clock, the day for a date).
    struct Remembered {
        icu::SimpleDateFormat* format = nullptr;
        Depends on = Depends::Anything;
        std::unordered_map<std::int64_t, std::wstring> texts;
    };
    Remembered clock12Texts, clock24Texts, dateTexts, weekdayTexts;

    static const std::wstring& format(Remembered& r, std::int64_t localSeconds, std::wstring& scratch) {
        std::int64_t key = 0;
        switch (r.on) {
        case Depends::TimeOfDay: key = localSeconds - floorDiv(localSeconds, kDay) * kDay; break;
        case Depends::Day: key = floorDiv(localSeconds, kDay); break;
        case Depends::Anything: return scratch = format(r.format, localSeconds);
        }
        if (auto it = r.texts.find(key); it != r.texts.end()) return it->second;
        constexpr std::size_t kMostTexts = 4096;
        if (r.texts.size() >= kMostTexts) r.texts.clear();
        return r.texts.emplace(key, format(r.format, localSeconds)).first->second;
    }
};

std::mutex g_mutex;

Formats& formatsFor(const std::wstring& tag) {
    static std::map<std::wstring, std::unique_ptr<Formats>> cache;
    auto& slot = cache[tag];
    if (!slot) slot = std::make_unique<Formats>(localeOf(tag));
    return *slot;
}

// The current language's formats, looked up again only when the language has been set since.
Formats& currentFormats() {
    static Formats* current = nullptr;
    static std::uint64_t seen = 0;
    const std::uint64_t changes = client::uiLanguageChanges();
    if (!current || changes != seen) {
        seen = changes;
        current = &formatsFor(client::uiLanguage());
    }
    return *current;
}

}  // namespace

std::wstring TimeLocalisation::ConvertDateTimeToWString(std::int64_t time, bool* outFlag, bool) {
    const auto& clock = client::Clock::instance();
    const std::int64_t offset = std::int64_t(clock.utcOffsetMinutes()) * 60;
    const std::int64_t local = std::clamp(time, kEarliest, kLatest) + offset;
    const std::int64_t nowLocal = std::clamp(clock.nowSeconds(), kEarliest, kLatest) + offset;
    const std::int64_t day = floorDiv(local, kDay);
    const std::int64_t daysAgo = floorDiv(nowLocal, kDay) - day;
    if (outFlag) *outFlag = daysAgo == 0;

    std::lock_guard lock(g_mutex);
    Formats& f = currentFormats();
    const client::HourClock setting = client::hourClock();
    const bool use24 = setting == client::HourClock::TwentyFour ||
                       (setting == client::HourClock::Language && f.languageUses24);
    std::wstring clockScratch, dateScratch;
    const std::wstring& clockPart = Formats::format(use24 ? f.clock24Texts : f.clock12Texts, local, clockScratch);

    // Today: the time alone. Yesterday and the five days before it: a word. Older or future: the date.
    if (daysAgo == 0) return clockPart;
    const std::wstring& datePart = daysAgo == 1                     ? f.yesterday
                                   : daysAgo >= 2 && daysAgo <= 6 ? Formats::format(f.weekdayTexts, local, dateScratch)
                                                                  : Formats::format(f.dateTexts, local, dateScratch);
    std::wstring text;
    text.reserve(datePart.size() + 1 + clockPart.size());
    text += datePart;
    text += L'\n';
    text += clockPart;
    return text;
}
