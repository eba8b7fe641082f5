// Module file names, debugger output, MulDiv, and the Windows names of the steered calls (steered.h).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "orlimutils/stringutils.h"
#include "client/win/clock.h"
#include "client/win/steered.h"
#include "win/time64.h"
#include "win/win.h"
#include "client/win/winstate.h"

namespace {

std::string executablePath() {
    std::string path(PATH_MAX, '\0');
    // readlink() writes no terminator and returns -1 on failure; the resize cuts the buffer to the
    // real length, or to an empty path.
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

}  // namespace

extern "C" {

DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size) {
    // Counted before the arguments are checked, so calls that then return 0 are included.
    client::countModuleFileNameCall();
    if (!fileName || size == 0) return 0;
    std::string path;
    Dl_info info{};
    // dladdr() accepts an address anywhere inside a loaded module, so the base is compared as well
    // and only a module's start counts as its handle.
    if (!module)
        path = executablePath();
    else if (dladdr(module, &info) != 0 && info.dli_fname && info.dli_fbase == static_cast<void*>(module))
        path = info.dli_fname;
    else
        return 0;  // not a module base address
    // Like Windows: truncate, always terminate, return the characters copied.
    std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    // One byte is kept for the terminator: with a size of 4, "/abc" is cut to "/ab" and 3 is
    // returned.
    std::memcpy(fileName, path.data(), n);
    fileName[n] = '\0';
    return static_cast<DWORD>(n);
}

BOOL IsDebuggerPresent() { return client::steered::isDebuggerPresent(); }

// Null text is recorded as an empty entry, not dropped.
void OutputDebugStringA(const char* text) { client::recordDebuggerOutput(text ? text : ""); }

void OutputDebugStringW(const wchar_t* text) { client::recordDebuggerOutput(text ? orlim::toNarrowString(std::wstring(text)) : ""); }

SHORT GetKeyState(int virtualKey) { return client::steered::getKeyState(virtualKey); }

DWORD GetTickCount() { return client::steered::getTickCount(); }

ULONGLONG GetTickCount64() { return client::steered::getTickCount64(); }

std::int64_t _time64(std::int64_t* destination) { return client::steered::time64(destination); }

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product of two 32-bit numbers fits in 64 bits, so only the final result needs a range
    // check.
    long long product = static_cast<long long>(number) * numerator;
    // Rounds half away from zero, like Windows.
    long long result = product / denominator;
    long long remainder = product % denominator;
    // Twice the remainder against the divisor finds a half or more: 7 * 1 / 2 leaves 1, and 2 >= 2
    // turns 3 into 4, while -7 gives -4. The divisor is widened before it is negated because
    // -INT_MIN does not fit an int.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (denominator < 0 ? -(long long)denominator : denominator))
        result += ((product < 0) != (denominator < 0)) ? -1 : 1;
    // Overflow returns -1, as a zero denominator does, so a caller cannot tell either from a true
    // result of -1.
    if (result > INT_MAX || result < INT_MIN) return -1;
    return static_cast<int>(result);
}

DWORD GetSysColor(int index) { return client::steered::getSysColor(index); }

HWND GetForegroundWindow() { return client::steered::getForegroundWindow(); }

std::int64_t _mktime64(std::tm* localTime) { return client::steered::mktime64(localTime); }

int _localtime64_s(std::tm* result, const std::int64_t* time) { return client::steered::localtime64s(result, time); }

}  // extern "C"
