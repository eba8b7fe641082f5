// The panel's refresh timer: expired records go, the time texts follow the day, a power event
// pulls the refresh forward, and no tick outlives the panel.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "client/host/uilanguage.h"
#include "client/utils/timeformat.h"
#include "client/win/clock.h"
#include "client/win/messageloop.h"
#include "client/win/winstate.h"
#include "resources/ids.h"
#include "tests/support/eventually.h"
#include "pluginutils/timelocalisation.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Runs the panel's refresh timer against a clock that the tests move by hand, in microseconds. A
// due timer hands its tick to the UI thread, where pumping lets it delete expired records, rewrite
// the time texts and arm the next tick. That next tick is set for midnight or for the next expiry,
// if that comes sooner. The tests read the armed delays, in seconds, from the level 6 log, so this
// level must be enabled before they start.
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kHour = 3600 * kSecond;
constexpr std::int64_t kDay = 24 * kHour;
// Tuesday 10 March 2026, 10:00 local time (UTC, no offset): 14 hours to midnight.
constexpr std::int64_t kNow = 1'773'136'800 * kSecond;


class RefreshTest : public PanelFixture {
protected:
    void SetUp() override {
        // The clock is set before the panel fixture starts, because the panel arms its midnight
        // tick during start-up and would otherwise base it on another time.
        auto& clock = client::Clock::instance();
        clock.setUtcOffsetMinutes(0);
        clock.set(kNow);
        PanelFixture::SetUp();
        host().setLogLevelEnabled(6, true);
        host().setLogLevelEnabled(5, true);
        // The plug-in follows the expiry setting from the login on at which it exists.
        services().config->set("Callhistory_Expire_Days", "0");
        client().login(true);
        client().pump();
    }
    // Moves the clock and runs what the timer handed to the UI thread.
    void advance(std::int64_t micros) {
        client::Clock::instance().advance(micros);
        // The timer callback may still be on its way when the clock has moved. Pumping before it
        // has queued its tick would find nothing to run, so the helper waits first. The pump then
        // runs the tick at the new time, and a tick armed there counts from that time.
        ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
        client().pump();
    }
    // The change takes effect in this pump: expired records go at once and the timer is armed
    // anew, without the clock moving.
    void setExpiryDays(const std::string& days) {
        services().config->set("Callhistory_Expire_Days", days);
        client().pump();
    }
    std::vector<std::int32_t> storedIds() {
        std::vector<std::int32_t> ids;
        for (const auto& record : services().history->records()) ids.push_back(record->id);
        return ids;
    }
    static std::vector<std::string> timerSettings() {
        std::vector<std::string> settings;
        // With position 0, rfind tests whether the message starts with the text. The whole message
        // is kept, so one entry stands for one arming together with its delay.
        for (const auto& message : Session::logMessages(6))
            if (message.rfind("setting the timer to: ", 0) == 0) settings.push_back(message);
        return settings;
    }
    std::wstring firstRowTime() { return text(rows().front(), res::kIdRowTime); }
};

// With 30 days, the record that is exactly 30 days old goes, while the one an hour younger stays.
// A start time in the future does not count as expired.
TEST_F(RefreshTest, ExpiryDeletesExactlyTheRecordsOlderThanTheConfiguredDays) {
    struct Case {
        const char* days;
        std::vector<std::int32_t> kept;
    };
    const Case kCases[] = {
        {"30", {2, 3, 4}},
        {"0", {1, 2, 3, 4}},    // never expire
        {"abc", {1, 2, 3, 4}},  // unreadable: never expire
        {"", {1, 2, 3, 4}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("days \"") + c.days + "\"");
        // Each case needs its own client, since records and the expiry setting would carry over.
        // The fixture has already been set up once, so the teardown comes first, and the last
        // client is left for the regular teardown.
        TearDown();
        SetUp();
        add({makeRecord({.id = 1, .name = "old", .startUs = kNow - 30 * kDay}),
             makeRecord({.id = 2, .name = "almost", .startUs = kNow - 30 * kDay + kHour}),
             makeRecord({.id = 3, .name = "recent", .startUs = kNow - kHour}),
             makeRecord({.id = 4, .name = "future", .startUs = kNow + 40 * kDay})});
        setExpiryDays(c.days);
        EXPECT_EQ(storedIds(), c.kept);
        EXPECT_EQ(rows().size(), c.kept.size()) << "the rows follow the service's removal";
    }
}

// The older record reaches 30 days in one hour, well before midnight in 14, so the delay is 3600
// seconds. It must survive until 3599 seconds have passed and go with the next one.
TEST_F(RefreshTest, ARecordExpiringBeforeMidnightArmsTheTickForItsExpiry) {
    add({makeRecord({.id = 1, .name = "almost", .startUs = kNow - 30 * kDay + kHour}),
         makeRecord({.id = 2, .name = "recent", .startUs = kNow - kHour})});
    Session::clearTranscript();
    setExpiryDays("30");
    EXPECT_EQ(timerSettings(), std::vector<std::string>{"setting the timer to: 3600"});
    advance(kHour - kSecond);
    EXPECT_EQ(storedIds(), (std::vector<std::int32_t>{1, 2}));
    advance(kSecond);
    EXPECT_EQ(storedIds(), (std::vector<std::int32_t>{2}));
}

// Record 1, due in 1 hour, is removed, and record 3 moves from 2 hours to 5 when it is replaced.
// That leaves record 2 as the oldest, due in 3 hours or 10800 seconds. Once it has gone, record 3
// has 2 hours left, which gives 7200.
TEST_F(RefreshTest, TheTickIsArmedForTheOldestRecordStillListed) {
    add({makeRecord({.id = 1, .name = "first", .startUs = kNow - 30 * kDay + kHour}),
         makeRecord({.id = 2, .name = "second", .startUs = kNow - 30 * kDay + 3 * kHour}),
         makeRecord({.id = 3, .name = "third", .startUs = kNow - 30 * kDay + 2 * kHour})});
    remove({1});
    add({makeRecord({.id = 3, .name = "third", .startUs = kNow - 30 * kDay + 5 * kHour})});  // replaced
    Session::clearTranscript();
    setExpiryDays("30");
    EXPECT_EQ(timerSettings(), std::vector<std::string>{"setting the timer to: 10800"});
    advance(3 * kHour);
    EXPECT_EQ(storedIds(), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(timerSettings(), (std::vector<std::string>{"setting the timer to: 10800", "setting the timer to: 7200"}));
}

// Adding records must not restart a tick that is already armed. It fires 14 hours after the start,
// to the second, and then arms a full day of 86400 seconds.
TEST_F(RefreshTest, WithoutExpiryTheTickComesAtMidnightAndHistoryChangesDoNotReArmIt) {
    Session::clearTranscript();
    add({makeRecord({.id = 1, .name = "Ada", .startUs = kNow - kHour})});
    add({makeRecord({.id = 2, .name = "Ben", .startUs = kNow - 2 * kHour})});
    EXPECT_TRUE(timerSettings().empty()) << "the changes find the midnight tick armed";
    advance(14 * kHour - kSecond);
    EXPECT_TRUE(timerSettings().empty()) << "no tick before midnight";
    advance(kSecond);
    EXPECT_EQ(timerSettings(), std::vector<std::string>{"setting the timer to: 86400"});
    EXPECT_EQ(storedIds(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(RefreshTest, TheTimeTextsTurnToYesterdayAfterMidnight) {
    add({makeRecord({.id = 1, .name = "Ada", .startUs = kNow - kHour})});
    const std::wstring today = firstRowTime();
    EXPECT_EQ(today.find(L"Yesterday"), std::wstring::npos) << std::string(today.begin(), today.end());
    // One second before midnight the text must still be today's, so the change below is tied to
    // the midnight tick.
    advance(14 * kHour - kSecond);
    EXPECT_EQ(firstRowTime(), today);
    Session::clearTranscript();
    advance(kSecond);
    EXPECT_NE(firstRowTime().find(L"Yesterday"), std::wstring::npos);
    EXPECT_EQ(timerSettings(), std::vector<std::string>{"setting the timer to: 86400"}) << "re-armed for the next day";
}

TEST_F(RefreshTest, RefreshedTimeTextsFollowTheDayTheClockAndTheLanguage) {
    // Today, yesterday, the weekday form, the last weekday before the date form, the first day of
    // the date form, and an older date that keeps its form over midnight.
    std::vector<std::int64_t> starts = {kNow - kHour,    kNow - kDay - 2 * kHour, kNow - 3 * kDay,
                                        kNow - 6 * kDay, kNow - 7 * kDay,         kNow - 20 * kDay};
    // Added from the oldest to the newest, because a later addition goes on top. Row i then shows
    // starts[i].
    for (std::size_t i = 0; i < starts.size(); ++i)
        add({makeRecord({.id = static_cast<std::int32_t>(i + 1), .name = "R" + std::to_string(i),
                         .startUs = starts[starts.size() - 1 - i]})});
    // A power event brings a refresh after two seconds, so each use also moves the clock by two.
    // Six of them run before the midnight step, which therefore lands at 00:00:12 and still
    // crosses just one midnight.
    auto refresh = [this] {
        std::thread([this] { services().history->raisePowerEvent(1); }).join();
        advance(2 * kSecond);
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step kSteps[] = {
        {"a refresh on the same day", refresh},
        {"again on the same day", refresh},
        {"the 24-hour clock", [&] {
             client::setUse24HourClock(true);
             refresh();
         }},
        {"back to the 12-hour clock", [&] {
             client::setUse24HourClock(false);
             refresh();
         }},
        {"a row added under another language, then a refresh", [&, this] {
             // The row's text is first written in the other language, and the refresh must replace
             // it after the switch back. Its start is two days old, yet it goes on top as the
             // newest addition, so its time is put at the front of starts.
             client::setUiLanguage(L"DE");
             add({makeRecord({.id = 9, .name = "R9", .startUs = kNow - 2 * kDay})});
             starts.insert(starts.begin(), kNow - 2 * kDay);
             client::setUiLanguage(L"EN");
             refresh();
         }},
        {"another language", [&] {
             client::setUiLanguage(L"DE");
             refresh();
         }},
        {"midnight", [this] { advance(14 * kHour); }},
        {"a refresh on the next day", refresh},
        {"the midnight after", [this] { advance(kDay); }},
    };
    // The steps build on each other: the clock, the language and the added row carry over to the
    // next step, so their order matters.
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.run();
        const auto shown = rows();
        ASSERT_EQ(shown.size(), starts.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(text(shown[i], res::kIdRowTime), TimeLocalisation::ConvertDateTimeToWString(starts[i] / kSecond, nullptr, false))
                << "row " << i;
    }
    // The language and hour clock are not part of the fixture, so they are put back here to keep
    // them from affecting later tests.
    client::setUiLanguage(L"EN");
    client::setHourClock(client::HourClock::Language);
}

TEST_F(RefreshTest, APowerEventRefreshesAfterTwoSecondsThenReArmsForMidnight) {
    add({makeRecord({.id = 1, .name = "Ada", .startUs = kNow - kHour})});
    Session::clearTranscript();
    // The notice comes on the history service's own thread.
    std::thread([this] { services().history->raisePowerEvent(1); }).join();
    // Nothing has been pumped yet, so the scheduling has to be finished when the notice returns.
    EXPECT_TRUE(Session::hasLog(5, "timer for panel update scheduled successfully."));
    EXPECT_TRUE(timerSettings().empty()) << "nothing is armed by the notice itself";
    // One microsecond short of the two seconds. The tick that follows arms the timer for the rest
    // of the day: 50400 minus 2 is 50398 seconds.
    advance(2 * kSecond - 1);
    EXPECT_TRUE(timerSettings().empty());
    advance(1);
    EXPECT_EQ(timerSettings(), std::vector<std::string>{"setting the timer to: 50398"});
    Session::clearTranscript();
    advance(50398 * kSecond);
    EXPECT_NE(firstRowTime().find(L"Yesterday"), std::wstring::npos) << "the midnight tick still came";
}

TEST_F(RefreshTest, ATickQueuedWhenThePanelGoesDoesNotRunOnIt) {
    add({makeRecord({.id = 1, .name = "Ada", .startUs = kNow - kHour})});
    std::thread([this] { services().history->raisePowerEvent(1); }).join();
    // Moves the clock directly, because advance() would also pump and run the tick that has to
    // stay queued here.
    client::Clock::instance().advance(2 * kSecond);
    ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
    ASSERT_GT(client::MessageLoop::instance().pending(), 0u) << "the tick waits on the UI thread";
    client().stop();  // the tab and its panel go first, then the queue runs
    Session::clearTranscript();
    // Had the queued tick run on the panel, it would have armed a new timer, and this jump would
    // bring further settings into the log.
    advance(30 * kDay);
    EXPECT_TRUE(timerSettings().empty()) << "no timer is left behind";
}

// Here the whole client is torn down while the tick is still queued, not just stopped. The clock
// and the message loop outlive it, so they can show whether anything remains.
TEST_F(RefreshTest, NoTickReachesAPanelThatIsGone) {
    add({makeRecord({.id = 1, .name = "Ada", .startUs = kNow - kHour})});
    std::thread([this] { services().history->raisePowerEvent(1); }).join();
    // The tick is handed to the UI thread but not run before the panel goes with the client.
    client::Clock::instance().advance(2 * kSecond);
    ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
    TearDown();
    // The midnight tick would have come long ago; nothing of the unloaded module may run.
    client::Clock::instance().advance(30 * kDay);
    ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
    // A result of 0 means that the loop found nothing to run: the queued tick went with the
    // client, and no later timer added another.
    EXPECT_EQ(client::MessageLoop::instance().pumpUntilIdle(), 0u);
    SetUp();  // a fresh client for the fixture's own teardown
}

}  // namespace
}  // namespace chtest
