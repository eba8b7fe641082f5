// Asking the timer queues whether any callback is running or due, so a waiter can stop exactly
// when they are done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "tests/support/eventually.h"
#include "win/win.h"

namespace {

// Checks timerCallbacksPending against timers in known states: not yet due, due, running, finished
// and deleted. The clock is moved by hand, and the callback can be held inside by clearing
// g_release, which makes the running state last as long as a test needs. The fixture records the
// timers it makes and deletes them in TearDown.
std::atomic<int> g_started{0};
std::atomic<int> g_finished{0};
std::atomic<bool> g_release{true};

void ORLIM_STDCALL onTimer(void*, BOOLEAN) {
    ++g_started;
    while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++g_finished;
}

using chtest::eventually;

class TimerQueueIdle : public ::testing::Test {
protected:
    void SetUp() override {
        g_started = g_finished = 0;
        g_release = true;
        client::Clock::instance().set(5'000'000'000);
        m_queue = CreateTimerQueue();
        ASSERT_NE(m_queue, nullptr);
    }
    void TearDown() override {
        // A test that stopped early may have left a callback spinning on this flag; it must be let
        // go before the wait below can succeed.
        g_release = true;
        for (HANDLE timer : m_timers) DeleteTimerQueueTimer(m_queue, timer, nullptr);
        // Deleting with a null completion event does not wait for a running callback, so this
        // does, before the next test resets the counters.
        eventually([] { return !client::timerCallbacksPending(); });
    }
    HANDLE timer(DWORD dueMs, DWORD periodMs) {
        HANDLE made = nullptr;
        EXPECT_TRUE(CreateTimerQueueTimer(&made, m_queue, onTimer, nullptr, dueMs, periodMs, 0));
        m_timers.push_back(made);
        return made;
    }

    HANDLE m_queue = nullptr;
    std::vector<HANDLE> m_timers;
};

TEST_F(TimerQueueIdle, PendingFromTheDueTimeUntilTheCallbackReturns) {
    // Set before the timer exists, so the callback cannot slip through and finish.
    g_release = false;
    timer(1000, 0);
    EXPECT_FALSE(client::timerCallbacksPending()) << "not due yet";
    client::Clock::instance().advance(1'000'000);
    EXPECT_TRUE(client::timerCallbacksPending()) << "due counts before a worker has it";
    // The callback is now known to be inside its loop, so the next check sees the running state
    // and not just the due one.
    ASSERT_TRUE(eventually([] { return g_started == 1; }));
    EXPECT_TRUE(client::timerCallbacksPending()) << "the callback is running";
    g_release = true;
    ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
    EXPECT_EQ(g_finished, 1);
    client::Clock::instance().advance(60'000'000);
    EXPECT_FALSE(client::timerCallbacksPending()) << "a fired one-shot has nothing more to do";
}

TEST_F(TimerQueueIdle, PeriodicTimerIsIdleBetweenPeriods) {
    timer(100, 100);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // Half of the 100 ms period; the second half brings the timer to its due time.
        client::Clock::instance().advance(50'000);
        EXPECT_FALSE(client::timerCallbacksPending()) << "half way to the next period";
        client::Clock::instance().advance(50'000);
        ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
        // The counter goes up before the callback returns, so once nothing is pending the value is
        // final for this period.
        EXPECT_EQ(g_finished, i);
    }
}

TEST_F(TimerQueueIdle, ADeletedTimerIsNotDue) {
    HANDLE made = timer(10, 0);
    ASSERT_TRUE(DeleteTimerQueueTimer(m_queue, made, nullptr));
    // The timer is already deleted; TearDown must not pass the handle in again.
    m_timers.clear();
    client::Clock::instance().advance(1'000'000);
    EXPECT_FALSE(client::timerCallbacksPending());
    // Real time in which a callback started in spite of the deletion would be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_started, 0);
}

}  // namespace
