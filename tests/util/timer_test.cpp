// The timer service: slots, one-shot and periodic timers on the client's clock, its diagnostics.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "tests/support/eventually.h"
#include "util/timer.h"

namespace {

using varnel::Timer;
using varnel::TimerHelper;

using chtest::eventually;

// Lets the queue hand over whatever is due and waits until no callback runs.
void settle() {
    // ASSERT_TRUE leaves only this helper: on a timeout the test is marked failed, but its caller
    // goes on with the next line.
    ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
}

// The callback runs on another thread while the test thread reads these fields, so each one
// written there is atomic.
struct Counter : varnel::TimerCallback {
    std::atomic<int> fired{0};
    std::atomic<Timer*> last{nullptr};
    std::atomic<bool> onOtherThread{false};
    // Taken when the Counter is built, so it is the test thread that later firings are compared
    // with.
    std::thread::id owner = std::this_thread::get_id();
    void onTimerFired(Timer* timer) override {
        last = timer;
        if (std::this_thread::get_id() != owner) onOtherThread = true;
        // Counted last: a reader that sees the new count also sees the timer and the thread flag
        // stored before it.
        ++fired;
    }
};

// The slot is a member so that TearDown can stop what a test left in it. A test's own Counter is
// already destroyed by then, so no timer still aimed at it may come due after the body ends.
class TimerServiceTest : public ::testing::Test {
protected:
    void SetUp() override { client::Clock::instance().set(1'700'000'000'000'000); }
    void TearDown() override {
        // Some tests have emptied the slot themselves, so stop has to accept a null one.
        TimerHelper::stop(m_slot);
        settle();
    }
    void advanceMillis(std::int64_t millis) {
        // The clock counts microseconds: 4999 ms advances it by 4,999,000. Settling afterwards
        // lets the checks read counts that no longer change.
        client::Clock::instance().advance(millis * 1000);
        settle();
    }
    TimerHelper* m_slot = nullptr;
};

TEST_F(TimerServiceTest, OneShotFiresOnceOnAPoolThreadWithItsTimer) {
    Counter counter;
    ASSERT_EQ(TimerHelper::start(m_slot, &counter, 5000, false), 0);
    ASSERT_NE(m_slot, nullptr);
    // One millisecond short of the period, then exactly on it: 4999 + 1 = 5000.
    advanceMillis(4999);
    EXPECT_EQ(counter.fired, 0) << "not due yet";
    advanceMillis(1);
    EXPECT_EQ(counter.fired, 1);
    EXPECT_EQ(counter.last, m_slot);
    EXPECT_TRUE(counter.onOtherThread);
    // Twelve more periods of 5000 ms, in which a periodic timer would fire again.
    advanceMillis(60'000);
    EXPECT_EQ(counter.fired, 1) << "a one-shot fires once";
}

TEST_F(TimerServiceTest, PeriodicTimerFiresEveryPeriodUntilStopped) {
    Counter counter;
    ASSERT_EQ(TimerHelper::start(m_slot, &counter, 100, true), 0);
    for (int i = 1; i <= 3; ++i) {
        advanceMillis(100);
        EXPECT_EQ(counter.fired, i);
    }
    // Stopping also nulls the caller's pointer. The 1000 ms that follow would be ten more periods.
    TimerHelper::stop(m_slot);
    EXPECT_EQ(m_slot, nullptr);
    advanceMillis(1000);
    EXPECT_EQ(counter.fired, 3);
}

TEST_F(TimerServiceTest, StartingASlotAgainReplacesItsTimer) {
    Counter first;
    Counter second;
    ASSERT_EQ(TimerHelper::start(m_slot, &first, 1000, false), 0);
    // The clock has not moved since the first start, so the two would be due at 1000 and 3000 ms.
    // The steps of 1000 and 2000 ms land on each in turn.
    ASSERT_EQ(TimerHelper::start(m_slot, &second, 3000, false), 0);
    advanceMillis(1000);
    EXPECT_EQ(first.fired, 0) << "the replaced timer is gone";
    advanceMillis(2000);
    EXPECT_EQ(second.fired, 1);
    EXPECT_EQ(first.fired, 0);
}

TEST_F(TimerServiceTest, ZeroPeriodFailsAndLeavesAnUnsetTimerInTheSlot) {
    Counter counter;
    testing::internal::CaptureStderr();
    EXPECT_EQ(TimerHelper::start(m_slot, &counter, 0, false), -1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("invalid period 0 ms"), std::string::npos) << errors;
    // Even a start that returned -1 leaves an object in the slot, so the caller still has to stop
    // it.
    ASSERT_NE(m_slot, nullptr);
    advanceMillis(10'000);
    EXPECT_EQ(counter.fired, 0);
    TimerHelper::stop(m_slot);  // harmless on the unset timer
    EXPECT_EQ(m_slot, nullptr);
    EXPECT_EQ(TimerHelper::start(m_slot, &counter, 10, false), 0) << "the slot works normally afterwards";
    advanceMillis(10);
    EXPECT_EQ(counter.fired, 1);
}

TEST_F(TimerServiceTest, SettingATimerTwiceFailsSilently) {
    Counter counter;
    TimerHelper timer(&counter);
    ASSERT_EQ(timer.setTimer(1000, false), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(timer.setTimer(1000, false), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Needed before the scope ends, since destroying a timer that is still set aborts the program.
    timer.killTimer();
    advanceMillis(1000);
    EXPECT_EQ(counter.fired, 0) << "killed before it was due";
}

TEST_F(TimerServiceTest, AKilledTimerNoLongerCallsItsCallback) {
    Counter counter;
    TimerHelper timer(&counter);
    ASSERT_EQ(timer.setTimer(100, true), 0);
    advanceMillis(100);
    ASSERT_EQ(counter.fired, 1);
    timer.killTimer();
    timer.fire();  // the callback was released with the kill
    advanceMillis(1000);
    EXPECT_EQ(counter.fired, 1);
}

TEST(TimerServiceDeathTest, DestroyingASetTimerAborts) {
    // This style runs the test program afresh for the child instead of carrying on from a bare
    // fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The abort comes from the destructor at the block's closing brace. The expected text is a
    // regular expression, hence the escaped parentheses.
    EXPECT_DEATH(
        {
            Counter counter;
            TimerHelper timer(&counter);
            timer.setTimer(60'000, false);
        },
        "missing killTimer\\(\\) call");
}

TEST(ConditionVariableTest, NotifyWakesWaitersThatCameBefore) {
    varnel::Mutex mutex;
    varnel::ConditionVariable condition;
    int woken = 0;
    bool go = false;
    std::atomic<int> waiting{0};
    // The count goes up under the mutex, which is then held until wait() lets go of it. It is
    // atomic because the test thread polls it without the mutex; go and woken are plain and rely
    // on the mutex.
    auto waiter = [&] {
        mutex.lock();
        ++waiting;
        while (!go) condition.wait(mutex);
        ++woken;
        mutex.unlock();
    };
    std::thread a(waiter);
    std::thread b(waiter);
    ASSERT_TRUE(eventually([&] { return waiting == 2; }));
    // Both hold the mutex only while waiting is counted, so each is in wait() or about to be.
    mutex.lock();
    // Getting the mutex after both were counted means both have released it inside wait(), so the
    // notification cannot come too early for either.
    go = true;
    EXPECT_EQ(condition.notifyAll(), 0);
    mutex.unlock();
    a.join();
    b.join();
    // Read without the mutex: both threads have been joined.
    EXPECT_EQ(woken, 2);
    mutex.lock();
    EXPECT_EQ(condition.notifyOne(), 0) << "no waiter: nothing to release";
    mutex.unlock();
}

}  // namespace
