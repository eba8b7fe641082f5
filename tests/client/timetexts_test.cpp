// Time texts of the client's utilities: the form a list shows for a call depends on the day it was
// in the client's local time (its clock and time zone), and the clock setting picks 12 or 24 hours.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/host/uilanguage.h"
#include "client/lum/bundleparser.h"
#include "client/utils/timeformat.h"
#include "client/win/clock.h"
#include "orlimutils/stringutils.h"
#include "orlimutils/timeutils.h"
#include "pluginutils/phonenumbertypesstrings.h"
#include "pluginutils/timelocalisation.h"

namespace {

// Seconds since the epoch of a UTC wall-clock time.
std::int64_t utc(int year, int month, int day, int hour, int minute, int second = 0) {
    using namespace std::chrono;
    // sys_days counts whole days from 1970-01-01 and is negative before it. For 2026-01-07 10:30
    // that is 20460 days, so 20460 * 86400 + 10 * 3600 + 30 * 60 = 1767781800.
    const sys_days date = std::chrono::year{year} / static_cast<unsigned>(month) / static_cast<unsigned>(day);
    return date.time_since_epoch().count() * 86'400LL + hour * 3'600 + minute * 60 + second;
}

// The clock, its offset, the hour setting and the language are shared by the whole process.
// TearDown puts back the last three so that no test inherits them, but the time itself stays where
// it was set; a test that depends on "now" must call setNow first.
class TimeTexts : public ::testing::Test {
protected:
    void TearDown() override {
        client::Clock::instance().setUtcOffsetMinutes(0);
        client::setHourClock(client::HourClock::Language);
        client::setUiLanguage(L"EN");
    }
    // The flag is an optional output: the conversion accepts null when the caller doesn't want to
    // know whether the time-only form was used.
    static std::string text(std::int64_t time, bool* flag = nullptr) {
        return orlim::toNarrowString(TimeLocalisation::ConvertDateTimeToWString(time, flag, false));
    }
    static void setNow(std::int64_t seconds, int offsetMinutes) {
        // The clock counts in microseconds, the tests in seconds.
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
    // The form depends on calendar days, not on spans of 24 hours: 23:59 on the 6th is less than
    // eleven hours before now and still "Yesterday". Two to six days back give the weekday. Seven
    // days back would repeat today's weekday name, so the date takes over there, as it does for
    // days still to come. Later today is still today and shows the time alone.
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
    // Each row runs under both clock settings; only the time part may differ, never the choice of
    // day form.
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
    // A fixed 24-hour clock leaves the local day and hour as the only things that vary between
    // rows.
    client::setUse24HourClock(true);
    // Both now and the call are moved by the offset before their days are compared. In the first
    // row, 22:30 UTC plus two hours is 00:30 on the 7th and 21:50 UTC becomes 23:50 on the 6th, so
    // a call 40 minutes old is "Yesterday" although both share a UTC day. In the last row, now is
    // 00:30 on the 8th and the call 00:30 on the 2nd, six days back, which still gives a weekday.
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

// A list asks for the same clock times and days over and over: a time shares its clock with one
// call and its day with another, and the offset, the clock setting and the language change between.
TEST_F(TimeTexts, ClockAndDayTextsSeenBeforeDoNotStandInForOthers) {
    struct Case {
        const char* name;
        int offsetMinutes;
        client::HourClock clock;
        const wchar_t* tag;
        std::int64_t time;
        const char* expected;
    };
    using client::HourClock;
    // The order of rows matters: each shares a clock time, a day or a setting with an earlier one,
    // so a text remembered under too narrow a key would come back wrong. For example, 22:45 UTC on
    // 31 December moved two hours east is 00:45 on 1 January; that is six days before the 7th, so
    // the form changes from a date to "Thursday" along with the hour.
    const Case kCases[] = {
        {"an old call", 0, HourClock::Language, L"EN", utc(2025, 12, 31, 18, 45), "12/31/2025\n6:45 PM"},
        {"the same clock a day before", 0, HourClock::Language, L"EN", utc(2025, 12, 30, 18, 45), "12/30/2025\n6:45 PM"},
        {"the same day an hour later", 0, HourClock::Language, L"EN", utc(2025, 12, 31, 19, 45), "12/31/2025\n7:45 PM"},
        {"the same clock in the week", 0, HourClock::Language, L"EN", utc(2026, 1, 5, 18, 45), "Monday\n6:45 PM"},
        {"the same clock today", 0, HourClock::Language, L"EN", utc(2026, 1, 7, 6, 45), "6:45 AM"},
        {"seconds later", 0, HourClock::Language, L"EN", utc(2025, 12, 31, 18, 45, 30), "12/31/2025\n6:45 PM"},
        {"two hours east", 120, HourClock::Language, L"EN", utc(2025, 12, 31, 18, 45), "12/31/2025\n8:45 PM"},
        {"two hours east, past midnight", 120, HourClock::Language, L"EN", utc(2025, 12, 31, 22, 45), "Thursday\n12:45 AM"},
        {"a 24-hour clock", 120, HourClock::TwentyFour, L"EN", utc(2025, 12, 31, 18, 45), "12/31/2025\n20:45"},
        {"German", 120, HourClock::Language, L"DE", utc(2025, 12, 31, 18, 45), "31.12.2025\n20:45"},
        {"German, the week", 120, HourClock::Language, L"DE", utc(2026, 1, 5, 18, 45), "Montag\n20:45"},
        {"back to the first", 0, HourClock::Language, L"EN", utc(2025, 12, 31, 18, 45), "12/31/2025\n6:45 PM"},
        {"back to the week", 0, HourClock::Language, L"EN", utc(2026, 1, 5, 18, 45), "Monday\n6:45 PM"},
    };
    // In the second round every text has been asked for before, so each row now also meets
    // whatever the later rows left behind.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            setNow(utc(2026, 1, 7, 10, 30), c.offsetMinutes);
            client::setHourClock(c.clock);
            client::setUiLanguage(c.tag);
            EXPECT_EQ(text(c.time), c.expected);
        }
}

// Adding the 14-hour offset to INT64_MAX would overflow, so the conversion has to limit the time
// before moving it. The value -62135596801 is the last second before year 1 in UTC. Such times lie
// far from now, so they must take the date form, with a slash and a line break.
TEST_F(TimeTexts, ExtremeTimesGiveADateAndNoCrash) {
    setNow(utc(2026, 1, 7, 10, 30), 14 * 60);
    for (std::int64_t t : {INT64_MIN, INT64_MIN + 1, INT64_MAX, std::int64_t{-62'135'596'801}}) {
        SCOPED_TRACE(t);
        const std::string got = text(t);
        EXPECT_NE(got.find('\n'), std::string::npos) << got;
        EXPECT_NE(got.find('/'), std::string::npos) << got;
    }
    // 9999-12-31 23:59:59 plus 14 hours is 13:59:59 on the first day of year 10000, so the local
    // year may have five digits.
    EXPECT_EQ(text(INT64_MAX), "1/1/10000\n1:59 PM") << "clamped to the last second of 9999, then moved east";
}

// Plain integer division rounds toward zero and would turn -1 microsecond into second 0, which is
// after it. Rounding down gives -1; exactly -1000000 stays -1, and one microsecond less gives -2.
// INT64_MIN isn't a multiple of a million, hence the extra -1 in its row.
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

// Numbers outside the enumeration, such as 99 and -1, must give the same text as Unknown, and so
// does Other. The test has no fixture and sets no language, so it depends on English being in
// force when it runs.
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

// The module's language overlays, by tag: what the client's texts are compared with.
struct Overlay {
    // The part of the file name after the first underscore, in the form that setUiLanguage takes.
    std::wstring tag;
    client::lum::ParsedDocument document;
};
// Reads the overlays from the source tree at run time. The directory is walked in no particular
// order, so callers must not rely on which language comes first.
std::vector<Overlay> overlays() {
    std::vector<Overlay> out;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(CH_SOURCE_DIR) / "resources" / "lang")) {
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto parsed = client::lum::parseDocument(bytes.str(), client::lum::DocumentKind::Overlay);
        // A file that doesn't parse is left out without a message; the count of 32 in the test
        // below is what brings such a loss to light.
        if (!parsed.document) continue;
        std::string name = file.path().stem().string();  // LUMRES_PT-BR
        // "LUMRES_PT-BR" becomes "PT-BR". Without an underscore, find gives npos, npos + 1 wraps
        // to 0 and nothing is erased.
        name.erase(0, name.find('_') + 1);
        // Widening one char at a time is right only for ASCII names.
        out.push_back({std::wstring(name.begin(), name.end()), std::move(*parsed.document)});
    }
    return out;
}

// The result points into the overlay and is valid only while that overlay lives. It is null if no
// entry with this number has the attribute; an entry that lacks it doesn't end the search, so a
// later one with the same number can still answer. Attribute names are compared by their interned
// ids.
const std::wstring* overlayText(const Overlay& overlay, std::uint32_t object, const char* attribute) {
    for (const auto& e : overlay.document.entries)
        if (e.number == object)
            for (const auto& a : e.attrs)
                if (a.id == client::lum::internAttr(attribute)) return &a.value;
    return nullptr;
}

// A text without a line break comes back whole, because substr takes npos as "to the end".
std::wstring firstLine(const std::wstring& text) { return text.substr(0, text.find(L'\n')); }

TEST_F(TimeTexts, EveryLanguageTheModuleShipsHasItsOwnTexts) {
    const std::int64_t now = utc(2026, 1, 7, 10, 30);  // a Wednesday
    setNow(now, 0);
    const auto all = overlays();
    // Without this count, a missing or unreadable overlay would simply mean fewer turns of the
    // loop and a passing test.
    ASSERT_EQ(all.size(), 32u);
    client::setUiLanguage(L"EN");
    // Taken before the loop, while the language is still English; the loop leaves another language
    // set on each turn.
    const std::wstring englishMonday = firstLine(TimeLocalisation::ConvertDateTimeToWString(utc(2026, 1, 5, 8, 0), nullptr, false));
    for (const auto& overlay : all) {
        SCOPED_TRACE(orlim::toNarrowString(overlay.tag));
        client::setUiLanguage(overlay.tag);
        // Formats in the language in force at the moment of the call, so it may be used only after
        // setUiLanguage.
        auto at = [](std::int64_t t) { return TimeLocalisation::ConvertDateTimeToWString(t, nullptr, false); };
        const std::wstring yesterday = at(utc(2026, 1, 6, 14, 30));
        const std::wstring monday = at(utc(2026, 1, 5, 8, 0));
        const std::wstring older = at(utc(2025, 12, 8, 8, 0));
        // The client's word for yesterday is the one the module's overlay carries.
        auto message = overlay.document.messages.find(344);
        ASSERT_NE(message, overlay.document.messages.end());
        EXPECT_EQ(firstLine(yesterday), message->second);
        // One text of each kind: "yesterday", a weekday and a date.
        for (const std::wstring* text : {&yesterday, &monday, &older}) {
            EXPECT_EQ(std::count(text->begin(), text->end(), L'\n'), 1) << "a day and a time";
            EXPECT_FALSE(firstLine(*text).empty());
        }
        EXPECT_NE(firstLine(monday), firstLine(yesterday));
        // 8 December 2025 is a Monday too, four weeks before the other one, so equal first lines
        // would mean that an old call shows its weekday instead of its date.
        EXPECT_NE(firstLine(older), firstLine(monday));
        // English is its own baseline and would fail this comparison.
        if (overlay.tag != L"EN") {
            EXPECT_NE(firstLine(monday), englishMonday) << "the weekday is in the language";
        }
    }
}

TEST_F(TimeTexts, GermanArabicAndJapaneseReadAsTheirReadersExpect) {
    setNow(utc(2026, 1, 7, 10, 30), 0);
    // Languages differ in more than their words: at eight in the morning German and French write
    // 08:00 and Japanese 8:00, while Arabic uses its own digits and a 12-hour clock with the
    // marker after the time. Date order and separators differ as well.
    struct Case {
        const wchar_t* tag;
        std::int64_t time;
        const wchar_t* expected;
    } const cases[] = {
        {L"DE", utc(2026, 1, 7, 9, 5), L"09:05"},
        {L"DE", utc(2026, 1, 6, 14, 30), L"Gestern\n14:30"},
        {L"DE", utc(2026, 1, 5, 8, 0), L"Montag\n08:00"},
        {L"DE", utc(2025, 12, 31, 18, 45), L"31.12.2025\n18:45"},
        {L"JP", utc(2026, 1, 6, 14, 30), L"昨日\n14:30"},
        {L"JP", utc(2026, 1, 5, 8, 0), L"月曜日\n8:00"},
        {L"JP", utc(2025, 12, 31, 18, 45), L"2025/12/31\n18:45"},
        {L"AR", utc(2026, 1, 6, 14, 30), L"أمس\n٢:٣٠ م"},
        {L"AR", utc(2026, 1, 5, 8, 0), L"الاثنين\n٨:٠٠ ص"},
        {L"FR", utc(2026, 1, 5, 8, 0), L"Lundi\n08:00"},
        {L"EN", utc(2026, 1, 6, 14, 30), L"Yesterday\n2:30 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(orlim::toNarrowString(c.tag) + " " + orlim::toNarrowString(c.expected));
        client::setUiLanguage(c.tag);
        EXPECT_EQ(TimeLocalisation::ConvertDateTimeToWString(c.time, nullptr, false), c.expected);
    }
}

TEST_F(TimeTexts, TheClockSettingHoldsWhateverTheLanguage) {
    setNow(utc(2026, 1, 7, 10, 30), 0);
    // HourClock::Language leaves the choice to the language, 12 hours for English and 24 for
    // German; Twelve and TwentyFour override it. The language still shapes the result, as Japanese
    // puts its afternoon marker before the time.
    struct Case {
        const wchar_t* tag;
        client::HourClock clock;
        const wchar_t* expected;
    } const cases[] = {
        {L"EN", client::HourClock::Language, L"2:05 PM"},  {L"DE", client::HourClock::Language, L"14:05"},
        {L"DE", client::HourClock::Twelve, L"2:05 PM"},    {L"EN", client::HourClock::TwentyFour, L"14:05"},
        {L"JP", client::HourClock::Twelve, L"午後2:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(orlim::toNarrowString(c.tag) + " " + std::to_string(static_cast<int>(c.clock)));
        client::setUiLanguage(c.tag);
        // Set for every row, because the previous row's setting would otherwise stay in force.
        client::setHourClock(c.clock);
        EXPECT_EQ(TimeLocalisation::ConvertDateTimeToWString(utc(2026, 1, 7, 14, 5), nullptr, false), c.expected);
    }
}

TEST_F(TimeTexts, NumberTypesFollowTheLanguageAndAgreeWithTheModulesWords) {
    using VarnelUnified::PhoneNumberType;
    // The returned vector lives until the loop ends, which keeps the pointer from overlayText
    // valid within each turn.
    for (const auto& overlay : overlays()) {
        SCOPED_TRACE(orlim::toNarrowString(overlay.tag));
        client::setUiLanguage(overlay.tag);
        // The row's placeholder second line is the module's word for a mobile number; string 124 its
        // word for an unknown one.
        const std::wstring* mobile = overlayText(overlay, 50158, "Text");
        ASSERT_NE(mobile, nullptr);
        EXPECT_EQ(PhoneNumberTypesStrings::GetPhoneTypeString(PhoneNumberType::Mobile), *mobile);
        // A missing string 124 makes at() throw, which fails the test, whereas operator[] could
        // not be used on a const map.
        EXPECT_EQ(PhoneNumberTypesStrings::GetPhoneTypeString(PhoneNumberType::Unknown),
                  overlay.document.messages.at(124));
        const std::wstring work = PhoneNumberTypesStrings::GetPhoneTypeString(PhoneNumberType::Work);
        EXPECT_FALSE(work.empty());
        // Finds a language that falls back to the English word.
        if (overlay.tag != L"EN") {
            EXPECT_NE(work, L"Work");
        }
    }
}

}  // namespace
