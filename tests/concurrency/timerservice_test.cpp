// The timer service under load: stopping or restarting a slot waits for a running callback, a
// periodic tick that meets a running callback is dropped, and slots are used from many threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "tests/support/eventually.h"
#include "util/timer.h"

namespace {

using varnel::Timer;
using varnel::TimerHelper;

using chtest::eventually;

// The assertion sits in a helper, so a timeout marks the test as failed but ends this function
// alone; the calling test goes on.
void settle() { ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); })); }

// A callback that holds the pool thread until released.
struct Blocking : varnel::TimerCallback {
    // Raised before the wait, while `returned` is raised after it, so entered 1 with returned 0
    // means the callback is inside the pool thread right now.
    std::atomic<int> entered{0};
    std::atomic<int> returned{0};
    // Nothing sets this back to false, so a callback that fires after the release returns at once.
    std::atomic<bool> release{false};
    void onTimerFired(Timer*) override {
        ++entered;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++returned;
    }
};

struct Counter : varnel::TimerCallback {
    std::atomic<int> fired{0};
    void onTimerFired(Timer*) override { ++fired; }
};

class TimerServiceConcurrencyTest : public ::testing::Test {
protected:
    // Due times are reached by moving this clock, not by sleeping, and each test begins at the
    // same instant.
    void SetUp() override { client::Clock::instance().set(1'800'000'000'000'000); }
    // Runs after the test body has returned and its local callbacks are destroyed, so a test must
    // stop its slots before it ends.
    void TearDown() override { settle(); }
    // The clock counts microseconds: 10 ms is passed on as 10,000.
    static void advanceMillis(std::int64_t millis) { client::Clock::instance().advance(millis * 1000); }
};

TEST_F(TimerServiceConcurrencyTest, RestartingASlotWaitsForItsRunningCallback) {
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "start" : "stop");
        Blocking blocking;
        Counter next;
        TimerHelper* slot = nullptr;
        ASSERT_EQ(TimerHelper::start(slot, &blocking, 10, false), 0);
        advanceMillis(10);
        ASSERT_TRUE(eventually([&] { return blocking.entered == 1; }));

        // `std::launch::async` forces a real thread. A deferred task would not run until `get()`,
        // and `wait_for` would report `deferred` instead of `timeout`. The lambda reads `returned`
        // straight after the call, so a 1 shows that the call outlasted the callback.
        auto done = std::async(std::launch::async, [&] {
            if (restart)
                TimerHelper::start(slot, &next, 10, false);
            else
                TimerHelper::stop(slot);
            return blocking.returned.load();
        });
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
            << "must wait while the callback runs";
        // Must come before `get()`: the other thread waits for the callback, and the callback
        // waits for this flag.
        blocking.release = true;
        EXPECT_EQ(done.get(), 1) << "returned only after the callback did";
        // A restart leaves the new timer in the slot, a stop leaves the slot null.
        EXPECT_EQ(slot != nullptr, restart);
        // Makes the restarted 10 ms timer due; in the stop round there is nothing left to fire, so
        // `next` stays at 0.
        advanceMillis(10);
        settle();
        EXPECT_EQ(next.fired, restart ? 1 : 0);
        TimerHelper::stop(slot);
    }
}

TEST_F(TimerServiceConcurrencyTest, APeriodicTickThatMeetsARunningCallbackIsSkipped) {
    Blocking blocking;
    TimerHelper* slot = nullptr;
    ASSERT_EQ(TimerHelper::start(slot, &blocking, 100, true), 0);
    advanceMillis(100);
    ASSERT_TRUE(eventually([&] { return blocking.entered == 1; }));
    // Capturing starts once the first callback is inside, so the text holds what the two later
    // ticks write.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        // Each step crosses one period: the tick at 100 ms holds the callback, those at 200 and
        // 300 ms meet it.
        advanceMillis(100);
        // Real time for the pool to handle this tick before the clock moves again or the callback
        // is released.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    blocking.release = true;
    ASSERT_TRUE(eventually([&] { return blocking.returned == 1; }));
    TimerHelper::stop(slot);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(blocking.entered, 1) << "overlapping ticks are dropped, not queued";
    std::size_t skipped = 0;
    // Searching on from `at + 1` counts every occurrence of the message, one for each dropped
    // tick.
    for (auto at = errors.find("skipped (failed to acquire reference)"); at != std::string::npos;
         at = errors.find("skipped (failed to acquire reference)", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 2u) << errors;
}

TEST_F(TimerServiceConcurrencyTest, ManyThreadsStartingAndStoppingSlotsWhileTicksFire) {
    constexpr int kThreads = 4;
    std::atomic<bool> stop{false};
    // Sized once and never grown: the atomics inside make a Counter impossible to move, and the
    // threads hold pointers to the elements.
    std::vector<Counter> counters(kThreads);
    std::thread clockThread([&] {
        while (!stop) {
            advanceMillis(1);
            std::this_thread::yield();
        }
    });
    testing::internal::CaptureStderr();  // ticks meeting a stopped timer say so
    std::vector<std::thread> users;
    for (int t = 0; t < kThreads; ++t)
        users.emplace_back([&, t] {
            TimerHelper* slot = nullptr;
            for (int i = 0; i < 300; ++i) {
                // Mixes intervals of 1 to 3 ms with both timer kinds: i = 4 gives 2 ms and
                // periodic, i = 5 gives 3 ms and not periodic.
                TimerHelper::start(slot, &counters[t], 1 + i % 3, i % 2 == 0);
                // After every fifth round the next start finds an empty slot; in the others it
                // replaces a timer that may be firing.
                if (i % 5 == 0) TimerHelper::stop(slot);
            }
            TimerHelper::stop(slot);
        });
    // The clock thread runs until all users are done, so ticks keep falling due during their last
    // stops.
    for (auto& user : users) user.join();
    stop = true;
    clockThread.join();
    settle();
    testing::internal::GetCapturedStderr();
    std::vector<int> after;
    // Taken after the stops and the settling, so a later difference can come only from a timer
    // that outlived its stop. The 1000 ms that follow are far longer than the longest interval of
    // 3 ms.
    for (auto& counter : counters) after.push_back(counter.fired);
    advanceMillis(1000);
    settle();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(counters[t].fired, after[t]) << "stopped slots stay quiet";
}

}  // namespace
