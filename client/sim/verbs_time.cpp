// The client's clock: setting it, its time zone and time format, and letting time pass (timers fire).
#include <algorithm>
#include <chrono>
#include <climits>

#include "client/record/transcript.h"
#include "client/sim/runner.h"
#include "client/utils/timeformat.h"
#include "client/win/clock.h"

namespace chsim {
namespace {

// Builds the refusal shared by doClock and doAdvance. Both limits are formatted with offset 0, so
// they read as UTC whatever zone the client is in. Callers return it before they record or move
// anything, because the text promises an unchanged clock.
Outcome beyondClock(const char* verb, const std::string& value) {
    return Outcome::error(std::string(verb) + ": " + value + " takes the clock beyond what it can show (" +
                          formatLocalTime(kClockMinMicros, 0) + " to " + formatLocalTime(kClockMaxMicros, 0) +
                          " UTC); the clock was left as it was");
}

// The new instant is worked out completely in a local variable, then checked, recorded and set, in
// that order, so a refused step leaves neither a transcript entry nor a moved clock.
Outcome doClock(Runner& runner, const Step& step) {
    auto& clock = client::Clock::instance();
    std::string when = step.args.text("TIME");
    std::int64_t micros = 0;
    if (lower(when) == "system") {
        using namespace std::chrono;
        micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    } else {
        // The result of parseTime is used without a test, which relies on checkClock having
        // accepted the same text. Relative times count from the simulated now, and local ones use
        // the current offset: at +01:00, 14:30 means 13:30 UTC.
        micros = parseTime(when)->resolve(clock.nowMicros(), clock.utcOffsetMinutes());
    }
    if (step.args.has("after-history")) {
        // Calls the script then records up to that long ago come after what the history holds.
        const std::int64_t span = step.args.number("after-history");
        // INT64_MIN stands for a history without records; the bound is then skipped and the
        // requested time holds.
        std::int64_t newest = INT64_MIN;
        for (const auto& record : runner.services().history->records())
            newest = std::max(newest, std::max(record->startTime, record->endTime));
        // This can only move the time later. With the newest call at 12:00 and a span of 3h15m, a
        // request for 14:00 becomes 15:15, while one for 16:00 stays.
        if (newest != INT64_MIN && newest > micros - span) micros = newest + span;
    }
    // Tested after the history bound, since that bound may itself push the time past the upper
    // limit.
    if (micros < kClockMinMicros || micros > kClockMaxMicros) return beyondClock("clock", when);
    client::record("client.clock", {{"now", formatLocalTime(micros, clock.utcOffsetMinutes())},
                                    {"zone", formatUtcOffset(clock.utcOffsetMinutes())}});
    clock.set(micros);
    runner.settle(true);
    return Outcome::ok();
}

// Only the offset changes, so the instant needs no range check: 09:00 UTC simply reads 10:00 after
// +01:00.
Outcome doTimezone(Runner& runner, const Step& step) {
    auto& clock = client::Clock::instance();
    int minutes = static_cast<int>(step.args.number("OFFSET"));
    // Formatted from the new value, because the clock still holds the old offset here.
    client::record("client.timezone", {{"zone", formatUtcOffset(minutes)}});
    clock.setUtcOffsetMinutes(minutes);
    runner.settle();
    return Outcome::ok();
}

Outcome doAdvance(Runner& runner, const Step& step) {
    auto& clock = client::Clock::instance();
    std::int64_t by = step.args.number("DURATION");
    // A huge duration sticks at the integer limit instead of wrapping to a negative number, so the
    // comparison below still catches it. The lower limit needs no test, as the verb's check
    // refuses negative durations.
    const std::int64_t target = saturatingAdd(clock.nowMicros(), by);
    if (target > kClockMaxMicros) return beyondClock("advance", step.args.text("DURATION"));
    client::record("client.advance", {{"by", step.args.text("DURATION")},
                                      {"now", formatLocalTime(target, clock.utcOffsetMinutes())}});
    clock.advance(by);
    runner.settle(true);
    return Outcome::ok();
}

Outcome doTimeFormat(Runner& runner, const Step& step) {
    const std::string hours = step.args.choice("HOURS");
    client::record("client.timeFormat", {{"hours", hours}});
    // Whatever is neither 24 nor 12 selects the language's clock; the declared choices leave only
    // "language" for that case.
    client::setHourClock(hours == "24"   ? client::HourClock::TwentyFour
                         : hours == "12" ? client::HourClock::Twelve
                                         : client::HourClock::Language);
    runner.settle();
    return Outcome::ok();
}

// An empty result means accepted. The tests must stay in step with doClock, which dereferences the
// parsed time.
std::string checkClock(const Args& a) {
    std::string when = a.text("TIME");
    if (lower(when) == "system" || parseTime(when)) return {};
    return "TIME: expected system or a time such as 2026-01-05T09:00, 14:30 or -2h, got '" + when + "'";
}

}  // namespace

void addTimeVerbs(std::vector<Verb>& verbs) {
    const std::string group = "time";
    verbs.push_back({"clock", group, "set the client's clock (it stays there until set or advanced)",
                     "Scripts start on Monday 2026-01-05 09:00 in UTC, on the UI language's clock (12 hours for "
                     "EN). TIME is local time in the clock's time zone (2026-01-05T14:30, 14:30 for today), relative "
                     "to now (-2h, +1d), @MICROSECONDS since the epoch, or system for this computer's time now. With "
                     "after-history=SPAN the clock goes later when needed, to SPAN after the newest call in the "
                     "history, so calls recorded with end=-SPAN and later follow it (a demo run again on its own "
                     "history). Timers that became due fire.",
                     "clock 2026-01-06T08:15\nclock system\nclock system after-history=3h15m",
                     {{"TIME", ArgType::Text, false, true, false, {}, "the new time"},
                      {"after-history", ArgType::Duration, true, false, false, {},
                       "at least this long after the newest call in the history (default: no such bound)"}},
                     false, false, doClock, checkClock});
    verbs.push_back({"timezone", group, "the client's time zone, as a fixed offset from UTC",
                     "The clock's instant stays; local times (row times, midnight) move.", "timezone +01:00",
                     {{"OFFSET", ArgType::Offset, false, true, false, {}, "UTC, +HH:MM or -HH:MM"}}, false, false,
                     doTimezone});
    verbs.push_back({"advance", group, "let time pass: the clock moves forward and due timers fire",
                     "The plug-in's refresh timer fires at local midnight and when a record expires; after the "
                     "clock moves, chsim waits until the timer threads have handed their work to the UI thread.",
                     "advance 15h\nadvance 90s",
                     {{"DURATION", ArgType::Duration, false, true, false, {}, "how long: 90s, 4m12s, 1h30m, 2d"}},
                     false, false, doAdvance, [](const Args& a) -> std::string {
                         // Zero passes: the step is recorded and settles with the clock where it
                         // was.
                         if (a.number("DURATION") >= 0) return {};
                         return "DURATION: time only moves forward (clock sets it back), got '" + a.text("DURATION") + "'";
                     }});
    verbs.push_back({"time-format", group, "12-hour (AM/PM) or 24-hour clock in the client's time texts",
                     "The client starts with the UI language's clock (12 hours for EN, 24 for DE); 12 or 24 holds "
                     "whatever the language. Rows take the new format when their time text is next updated (a "
                     "filter change, a refresh).",
                     "time-format 24\ntime-format language",
                     {{"HOURS", ArgType::Choice, false, true, false, {"12", "24", "language"}, "12, 24 or language"}},
                     false, false, doTimeFormat});
}

void declareTimeVerbs(Declarations& d) {
    // These names repeat the ones in addTimeVerbs, so renaming a verb means changing both places.
    for (const char* verb : {"clock", "timezone", "advance", "time-format"}) d.add(verb, {});
}

}  // namespace chsim
