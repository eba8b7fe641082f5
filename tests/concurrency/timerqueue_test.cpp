// Timer queues: callbacks on pool threads, driven by the client's clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "client/win/clock.h"
#include "win/win.h"

namespace {

// Creates timers whose callbacks run on other threads and moves the client's clock by hand to
// decide when they fall due. The callback reports through these globals, which the tests reset
// because they outlast a single test. Due times and periods are given in milliseconds, the clock
// in microseconds. A callback that should come is polled for, one that should not come is given a
// short real sleep to show itself.
std::atomic<int> g_fired{0};
std::atomic<bool> g_onOtherThread{false};
std::thread::id g_testThread;

// The pointer parameter is not an address but the amount to add, so a timer created with 1 counts
// its firings.
void ORLIM_STDCALL onTimer(void* parameter, BOOLEAN fired) {
    if (fired) g_fired += static_cast<int>(reinterpret_cast<std::uintptr_t>(parameter));
    if (std::this_thread::get_id() != g_testThread) g_onOtherThread = true;
}

// Polls for up to 2000 sleeps of a millisecond, then reports whether the value was reached.
bool waitFor(int value) {
    for (int i = 0; i < 2000 && g_fired < value; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return g_fired >= value;
}

TEST(ConcurrencyTimerQueue, OneShotFiresOnceWhenTheClockPassesItsDueTime) {
    g_testThread = std::this_thread::get_id();
    g_fired = 0;
    auto& clock = client::Clock::instance();
    clock.set(1'000'000'000);
    HANDLE queue = CreateTimerQueue();
    ASSERT_NE(queue, nullptr);
    HANDLE timer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, onTimer, reinterpret_cast<void*>(1), 5000, 0, 0));
    // 5000 ms are 5,000,000 µs; this stops one millisecond short, and the next advance of 1,000
    // reaches the due time exactly.
    clock.advance(4'999'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_fired, 0) << "not due yet";
    clock.advance(1'000);
    ASSERT_TRUE(waitFor(1));
    clock.advance(60'000'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_fired, 1);
    EXPECT_TRUE(g_onOtherThread);
    EXPECT_TRUE(DeleteTimerQueueTimer(queue, timer, nullptr)) << "a fired one-shot is deleted like any other";
    // The handle is used up by the first deletion.
    EXPECT_FALSE(DeleteTimerQueueTimer(queue, timer, nullptr));
}

TEST(ConcurrencyTimerQueue, PeriodicTimerFiresEachPeriodUntilDeleted) {
    g_fired = 0;
    auto& clock = client::Clock::instance();
    clock.set(2'000'000'000);
    HANDLE queue = CreateTimerQueue();
    HANDLE timer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, onTimer, reinterpret_cast<void*>(1), 100, 100, 0));
    for (int i = 1; i <= 3; ++i) {
        clock.advance(100'000);
        // Waiting before the next advance ties one firing to one period of 100,000 µs.
        ASSERT_TRUE(waitFor(i)) << i;
    }
    EXPECT_TRUE(DeleteTimerQueueTimer(queue, timer, nullptr));
    clock.advance(1'000'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_fired, 3);
}

TEST(ConcurrencyTimerQueue, RealTimeClockFiresWithoutAdvancing) {
    g_fired = 0;
    auto& clock = client::Clock::instance();
    clock.runReal();
    HANDLE queue = CreateTimerQueue();
    HANDLE timer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, onTimer, reinterpret_cast<void*>(1), 10, 0, 0));
    EXPECT_TRUE(waitFor(1));
    DeleteTimerQueueTimer(queue, timer, nullptr);
    // The clock is shared by the process, so it gets a fixed time again for whatever runs next.
    clock.set(1'000'000);
}

TEST(ConcurrencyTimerQueue, BadHandlesFail) {
    HANDLE timer = reinterpret_cast<HANDLE>(0x1);
    EXPECT_FALSE(CreateTimerQueueTimer(&timer, reinterpret_cast<HANDLE>(0x1234), onTimer, nullptr, 1, 0, 0));
    // The handle started out non-null, so null here shows that the failed call overwrote it.
    EXPECT_EQ(timer, nullptr);
    EXPECT_FALSE(DeleteTimerQueueTimer(reinterpret_cast<HANDLE>(0x1234), nullptr, nullptr));
}

}  // namespace
