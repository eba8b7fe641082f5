// The stand-in Windows calls: semaphores, critical sections, time, MulDiv, key states.
#include <gtest/gtest.h>

#include "client/record/transcript.h"
#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "win/time64.h"
#include "win/win.h"

namespace {

// Calls the Windows functions as the client would and compares their results, including the
// answers to bad handles, keys and sizes. Where a result depends on outside state, the test sets
// it through the client's own controls, Clock and setKeyDown, and reads it back through the
// Windows call. That state is shared by the process, so the clock test resets its offset and the
// key test releases its key.
TEST(Semaphore, CountsAndLimits) {
    HANDLE s = CreateSemaphoreW(nullptr, 0, 2, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    // The count is already 2, so one more is refused and changes nothing: exactly two waits
    // succeed afterwards.
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr)) << "beyond the maximum";
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(s));
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_FAILED) << "a closed handle is harmless";
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_FALSE(CloseHandle(s));
    EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
}

// If a second entry by the same thread blocked, the test would hang; reaching the end is the whole
// check.
TEST(CriticalSection, IsRecursive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
    SUCCEED();
}

TEST(MulDivTest, RoundsHalfAwayFromZero) {
    struct Case {
        int n, num, den, expected;
    };
    // 5 / 2 = 2.5 gives 3 and -2.5 gives -3. A zero divisor gives -1, and so does 2^30 * 8 / 2 =
    // 2^32, which doesn't fit in an int.
    const Case cases[] = {{300, 96, 144, 200}, {150, 96, 144, 100}, {5, 1, 2, 3},  {-5, 1, 2, -3},
                          {7, 1, 0, -1},       {1 << 30, 8, 2, -1}, {-7, 1, -2, 4}, {10, 96, 96, 10}};
    for (const auto& c : cases) EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.expected) << c.n << "*" << c.num << "/" << c.den;
}

TEST(ClientClock, DrivesTimeAndTickCount) {
    auto& clock = client::Clock::instance();
    clock.set(1'700'000'000LL * 1'000'000);
    clock.setUtcOffsetMinutes(60);
    EXPECT_EQ(_time64(nullptr), 1'700'000'000);
    DWORD ticks = GetTickCount();
    // The 2.5 seconds add only 2 to the time, which drops the fraction, but 2500 to the
    // millisecond ticks.
    clock.advance(2'500'000);
    EXPECT_EQ(_time64(nullptr), 1'700'000'002);
    EXPECT_EQ(GetTickCount() - ticks, 2500u);
    clock.set(1'600'000'000LL * 1'000'000);
    EXPECT_GE(GetTickCount(), ticks + 2500) << "the tick count never goes back";

    std::int64_t now = 1'700'000'000;
    std::tm local{};
    ASSERT_EQ(_localtime64_s(&local, &now), 0);
    EXPECT_EQ(local.tm_hour, 23);  // 22:13:20 UTC + 1 h
    EXPECT_EQ(_mktime64(&local), now);
    clock.setUtcOffsetMinutes(0);
}

TEST(KeyState, HighBitWhileDown) {
    client::setKeyDown(VK_SHIFT, true);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    client::setKeyDown(VK_SHIFT, false);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    // Key numbers outside the table read as not pressed.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(999), 0);
}

TEST(ModuleFileName, TruncatesAndTerminates) {
    char buffer[8];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // Eight bytes hold seven characters and the terminator, which the returned length leaves out.
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(buffer[7], '\0');
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x1), buffer, sizeof buffer), 0u);
}

TEST(Transcript, LinesAreStableAndEscaped) {
    // A plain value stays bare, while spaces, special characters or an empty value bring quotes.
    client::Event e{"log", {{"level", "5"}, {"msg", "two words"}, {"raw", "a\"b\\c\nd\x01"}, {"empty", ""}}};
    EXPECT_EQ(e.toLine(), "log level=5 msg=\"two words\" raw=\"a\\\"b\\\\c\\nd\\u{1}\" empty=\"\"");
}

}  // namespace
