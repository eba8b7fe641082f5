// Module file names, the debugger switch, key states, tick counts, time and a few user32 helpers.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client/record/transcript.h"
#include "orlimutils/stringutils.h"
#include "client/win/clock.h"
#include "win/time64.h"
#include "win/win.h"
#include "client/win/winstate.h"

namespace {

std::mutex g_mutex;
bool g_debuggerPresent = false;
std::vector<std::string> g_debuggerOutput;
std::array<std::atomic<bool>, 256> g_keys{};
HWND g_foreground = nullptr;
std::map<int, DWORD> g_sysColors;
std::atomic<long> g_moduleFileNameCalls{0};

void debugOutput(std::string text) {
    {
        std::lock_guard lock(g_mutex);
        g_debuggerOutput.push_back(text);
    }
    client::record("debug.output", {{"text", std::move(text)}});
}

std::string executablePath() {
    std::string path(PATH_MAX, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

// Windows' defaults for the system colours the module may ask for.
DWORD defaultSysColor(int index) {
    switch (index) {
    case 5: return RGB(255, 255, 255);   // COLOR_WINDOW
    case 8: return RGB(0, 0, 0);         // COLOR_WINDOWTEXT
    case 13: return RGB(0, 120, 215);    // COLOR_HIGHLIGHT
    case 14: return RGB(255, 255, 255);  // COLOR_HIGHLIGHTTEXT
    case 15: return RGB(240, 240, 240);  // COLOR_BTNFACE
    case 17: return RGB(109, 109, 109);  // COLOR_GRAYTEXT
    default: return RGB(0, 0, 0);
    }
}

}  // namespace

namespace client {

void setDebuggerPresent(bool present) {
    std::lock_guard lock(g_mutex);
    g_debuggerPresent = present;
}

std::vector<std::string> debuggerOutput() {
    std::lock_guard lock(g_mutex);
    return g_debuggerOutput;
}

void clearDebuggerOutput() {
    std::lock_guard lock(g_mutex);
    g_debuggerOutput.clear();
}

void setKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256) g_keys[static_cast<std::size_t>(virtualKey)] = down;
}

void releaseAllKeys() {
    for (auto& key : g_keys) key = false;
}

void setForegroundWindow(HWND window) {
    std::lock_guard lock(g_mutex);
    g_foreground = window;
}

void setSysColor(int index, DWORD color) {
    std::lock_guard lock(g_mutex);
    g_sysColors[index] = color;
}

long moduleFileNameCalls() { return g_moduleFileNameCalls; }

}  // namespace client

extern "C" {

DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size) {
    ++g_moduleFileNameCalls;
    if (!fileName || size == 0) return 0;
    std::string path;
    Dl_info info{};
    if (!module)
        path = executablePath();
    else if (dladdr(module, &info) != 0 && info.dli_fname && info.dli_fbase == static_cast<void*>(module))
        path = info.dli_fname;
    else
        return 0;  // not a module base address
    // Like Windows: truncate, always terminate, return the characters copied.
    std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(fileName, path.data(), n);
    fileName[n] = '\0';
    return static_cast<DWORD>(n);
}

BOOL IsDebuggerPresent() {
    std::lock_guard lock(g_mutex);
    return g_debuggerPresent ? TRUE : FALSE;
}

void OutputDebugStringA(const char* text) { debugOutput(text ? text : ""); }

void OutputDebugStringW(const wchar_t* text) { debugOutput(text ? orlim::toNarrowString(std::wstring(text)) : ""); }

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256) return 0;
    return g_keys[static_cast<std::size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : SHORT{0};
}

DWORD GetTickCount() { return static_cast<DWORD>(client::Clock::instance().monotonicMillis()); }

ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(client::Clock::instance().monotonicMillis()); }

std::int64_t _time64(std::int64_t* destination) {
    std::int64_t now = client::Clock::instance().nowSeconds();
    if (destination) *destination = now;
    return now;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(number) * numerator;
    // Rounds half away from zero, like Windows.
    long long result = product / denominator;
    long long remainder = product % denominator;
    if (2 * (remainder < 0 ? -remainder : remainder) >= (denominator < 0 ? -(long long)denominator : denominator))
        result += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (result > INT_MAX || result < INT_MIN) return -1;
    return static_cast<int>(result);
}

DWORD GetSysColor(int index) {
    std::lock_guard lock(g_mutex);
    auto it = g_sysColors.find(index);
    return it != g_sysColors.end() ? it->second : defaultSysColor(index);
}

HWND GetForegroundWindow() {
    std::lock_guard lock(g_mutex);
    return g_foreground;
}

std::int64_t _mktime64(std::tm* localTime) {
    if (!localTime) return -1;
    std::tm copy = *localTime;
    std::int64_t utc = timegm(&copy);  // normalises the fields too
    if (utc == -1 && !(copy.tm_year == 69 && copy.tm_mday == 31)) return -1;
    *localTime = copy;
    return utc - std::int64_t(client::Clock::instance().utcOffsetMinutes()) * 60;
}

int _localtime64_s(std::tm* result, const std::int64_t* time) {
    if (!result || !time) return 22;  // EINVAL
    time_t local = static_cast<time_t>(*time + std::int64_t(client::Clock::instance().utcOffsetMinutes()) * 60);
    if (!gmtime_r(&local, result)) return 22;
    result->tm_isdst = 0;
    return 0;
}

}  // extern "C"
