// Windows: a module's imports of the clock, key-state, debugger, colour and timer-queue calls
// pointed at the stand-in's steered versions, in one image only. The calls are made through the
// redirected copy's own import slots, as its code makes them (the test program keeps its own
// imports: its C++ runtime waits on the real tick count). Another copy keeps the system's functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <ctime>
#include <set>
#include <string>

#include "client/host/importredirect.h"
#include "client/host/moduleimage.h"
#include "client/win/clock.h"
#include "client/win/steered.h"
#include "client/win/winstate.h"
#include "tests/support/eventually.h"

namespace chtest {
namespace {

// A private copy of the module with its imports redirected, and its import slots as functions.
class SteeredCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a copy
        // that did not load.
        ASSERT_TRUE(m_copy.isLoaded()) << m_copy.error();
        // Done before a test asks for any slot, so imported() hands out the replacements.
        m_redirected = client::redirectImports(m_copy.instance(), client::steeredImports());
    }
    void TearDown() override {
        // Keys, the debugger switch and the UTC offset are shared by the whole program, not held
        // by the fixture. The clock test leaves Shift down and the offset at 60, and an ASSERT may
        // end a body early, so they are put back here.
        client::releaseAllKeys();
        client::setDebuggerPresent(false);
        client::Clock::instance().setUtcOffsetMinutes(0);
    }
    template <class Fn>
    Fn imported(const char* dll, const char* function) const {
        // The cast checks nothing: Fn must match the real signature and calling convention. A
        // function the module does not import gives null, so callers test the pointer before they
        // call it.
        return reinterpret_cast<Fn>(client::importedFunction(m_copy.instance(), dll, function));
    }

    // A copy for each test, since gtest builds a new fixture object every time. Redirecting it
    // leaves the test program's own imports as they were.
    client::ModuleImage m_copy{CH_MODULE_PATH, client::ModuleImage::Copy::Fresh};
    std::vector<client::RedirectedImport> m_redirected;
};

TEST_F(SteeredCopy, TheModulesCallsReachTheSteeredClockKeysDebuggerAndColours) {
    // The local variables take the system functions' names and hide them, so each call below goes
    // through the copy's import slot and not the test program's own.
    auto _time64 = imported<__time64_t(__cdecl*)(__time64_t*)>("msvcrt.dll", "_time64");
    auto _localtime64 = imported<std::tm*(__cdecl*)(const __time64_t*)>("msvcrt.dll", "_localtime64");
    auto GetTickCount64 = imported<ULONGLONG(WINAPI*)()>("KERNEL32.dll", "GetTickCount64");
    auto GetTickCount = imported<DWORD(WINAPI*)()>("KERNEL32.dll", "GetTickCount");
    auto IsDebuggerPresent = imported<BOOL(WINAPI*)()>("KERNEL32.dll", "IsDebuggerPresent");
    auto GetKeyState = imported<SHORT(WINAPI*)(int)>("USER32.dll", "GetKeyState");
    auto GetSysColor = imported<DWORD(WINAPI*)(int)>("USER32.dll", "GetSysColor");
    auto GetForegroundWindow = imported<HWND(WINAPI*)()>("USER32.dll", "GetForegroundWindow");
    // Checked together before the first call, because calling through a null slot would crash
    // instead of failing the test.
    for (void* f : {reinterpret_cast<void*>(_time64), reinterpret_cast<void*>(_localtime64),
                    reinterpret_cast<void*>(GetTickCount64), reinterpret_cast<void*>(GetTickCount),
                    reinterpret_cast<void*>(IsDebuggerPresent), reinterpret_cast<void*>(GetKeyState),
                    reinterpret_cast<void*>(GetSysColor), reinterpret_cast<void*>(GetForegroundWindow)})
        ASSERT_NE(f, nullptr);
    auto& clock = client::Clock::instance();
    // Seconds turned into the clock's microseconds; _time64 gives the whole seconds back.
    clock.set(1767603600LL * 1'000'000);
    EXPECT_EQ(_time64(nullptr), 1767603600);
    // Only differences are compared, as the tick counts' starting value is not fixed here.
    // 90,000,000 microseconds are 90,000 ticks of a millisecond and 90 seconds of _time64.
    const ULONGLONG before = GetTickCount64();
    const DWORD beforeShort = GetTickCount();
    clock.advance(90'000'000);
    EXPECT_EQ(GetTickCount64() - before, 90'000u);
    EXPECT_EQ(GetTickCount() - beforeShort, 90'000u);
    EXPECT_EQ(_time64(nullptr), 1767603690);

    clock.setUtcOffsetMinutes(60);
    // An explicit time, so the 90 seconds added above play no part. It is 32,400 seconds into its
    // UTC day, 09:00, and the offset of 60 minutes makes that 10.
    __time64_t now = 1767603600;
    const std::tm* local = _localtime64(&now);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->tm_hour, 10);

    // The high bit of the result says the key is down; the mask leaves out the low bit, which is
    // the toggle state.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    client::setKeyDown(VK_SHIFT, true);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);

    client::setDebuggerPresent(true);
    EXPECT_TRUE(IsDebuggerPresent());
    client::setDebuggerPresent(false);
    EXPECT_FALSE(IsDebuggerPresent());

    client::setSysColor(COLOR_WINDOW, RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
    // TearDown does not cover the colours or the foreground window, so the test puts both back
    // itself.
    client::setSysColor(COLOR_WINDOW, RGB(255, 255, 255));

    // An invented handle: the steered call returns what was set, so no real window is needed.
    auto fake = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1230));
    client::setForegroundWindow(fake);
    EXPECT_EQ(GetForegroundWindow(), fake);
    client::setForegroundWindow(nullptr);
}

// At namespace scope because the queue takes a plain function, which cannot capture a test's
// locals; atomic because it may be called on another thread.
std::atomic<int> g_fired{0};
void CALLBACK countFiring(void*, BOOLEAN) { ++g_fired; }

TEST_F(SteeredCopy, ATimerTheModuleMakesFiresWhenTheClientsClockReachesIt) {
    auto CreateTimerQueue = imported<HANDLE(WINAPI*)()>("KERNEL32.dll", "CreateTimerQueue");
    auto CreateTimerQueueTimer = imported<BOOL(WINAPI*)(HANDLE*, HANDLE, WAITORTIMERCALLBACK, void*, DWORD, DWORD, ULONG)>(
        "KERNEL32.dll", "CreateTimerQueueTimer");
    auto DeleteTimerQueueTimer = imported<BOOL(WINAPI*)(HANDLE, HANDLE, HANDLE)>("KERNEL32.dll", "DeleteTimerQueueTimer");
    ASSERT_TRUE(CreateTimerQueue && CreateTimerQueueTimer && DeleteTimerQueueTimer);
    auto& clock = client::Clock::instance();
    clock.set(1767603600LL * 1'000'000);
    // The count outlives a single test run, so it starts from zero here.
    g_fired = 0;
    HANDLE queue = CreateTimerQueue();
    ASSERT_NE(queue, nullptr);
    HANDLE timer = nullptr;
    // Due after 60,000 ms, with period 0 for a single firing. On the clock that is the 60,000,000
    // microseconds advanced below.
    ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, countFiring, nullptr, 60'000, 0, 0));
    EXPECT_EQ(g_fired.load(), 0);  // the clock stands still: nothing is due
    clock.advance(60'000'000);
    // Polled, since advancing the clock may return before the callback has run.
    EXPECT_TRUE(eventually([] { return g_fired.load() == 1; }));
    EXPECT_TRUE(DeleteTimerQueueTimer(queue, timer, nullptr));
}

TEST(ImportRedirectTest, OneCopyOfTheModuleIsRedirectedAndAnotherKeepsTheSystemsFunctions) {
    // Two copies of the same file loaded at once, each with its own import table, so a redirect
    // that reached beyond its image would show in the other.
    client::ModuleImage steeredCopy(CH_MODULE_PATH, client::ModuleImage::Copy::Fresh);
    client::ModuleImage plainCopy(CH_MODULE_PATH, client::ModuleImage::Copy::Fresh);
    ASSERT_TRUE(steeredCopy.isLoaded()) << steeredCopy.error();
    ASSERT_TRUE(plainCopy.isLoaded()) << plainCopy.error();
    auto redirected = client::redirectImports(steeredCopy.instance(), client::steeredImports());
    std::set<std::string> names;
    // A set, so the order of the redirects does not matter. The comparison is exact: a redirect
    // that found no import and one that is not listed both fail, so this list has to change along
    // with steeredImports().
    for (const auto& r : redirected) names.insert(r.name);
    // Every call the steering covers is one the module imports.
    const std::set<std::string> expected = {
        "KERNEL32.dll!GetTickCount", "KERNEL32.dll!GetTickCount64", "KERNEL32.dll!IsDebuggerPresent",
        "KERNEL32.dll!CreateTimerQueue", "KERNEL32.dll!CreateTimerQueueTimer", "KERNEL32.dll!DeleteTimerQueueTimer",
        "KERNEL32.dll!OutputDebugStringA", "KERNEL32.dll!OutputDebugStringW", "KERNEL32.dll!GetModuleFileNameA",
        "USER32.dll!GetKeyState", "USER32.dll!GetSysColor", "USER32.dll!GetForegroundWindow",
        "msvcrt.dll!_time64", "msvcrt.dll!_localtime64", "msvcrt.dll!_mktime64"};
    EXPECT_EQ(names, expected);
    for (const auto& redirect : client::steeredImports()) {
        SCOPED_TRACE(std::string(redirect.dll) + "!" + redirect.function);
        EXPECT_EQ(client::importedFunction(steeredCopy.instance(), redirect.dll, redirect.function),
                  redirect.replacement);
        // GetModuleHandleA loads nothing; it finds the DLL already in the process. The address
        // looked up there is what the plain copy's slot must still hold.
        void* system = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(redirect.dll), redirect.function));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(client::importedFunction(plainCopy.instance(), redirect.dll, redirect.function), system);
    }
    // Calls the steering leaves alone stay bound to the system.
    EXPECT_EQ(client::importedFunction(steeredCopy.instance(), "KERNEL32.dll", "Sleep"),
              reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "Sleep")));
    // A name that is not imported gives null, which the fixture's pointer checks rely on.
    EXPECT_EQ(client::importedFunction(steeredCopy.instance(), "KERNEL32.dll", "NoSuchCall"), nullptr);
}

}  // namespace
}  // namespace chtest
