#include "client/win32/debugoutput.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "client/record/transcript.h"
#include "client/win/winstate.h"
#include "orlimutils/stringutils.h"

namespace {

std::mutex g_mutex;
std::vector<std::string> g_debuggerOutput;
std::atomic<long> g_moduleFileNameCalls{0};

void debugOutput(std::string text) {
    {
        std::lock_guard lock(g_mutex);
        g_debuggerOutput.push_back(text);
    }
    client::record("debug.output", {{"text", std::move(text)}});
}

}  // namespace

namespace client {

std::vector<std::string> debuggerOutput() {
    std::lock_guard lock(g_mutex);
    return g_debuggerOutput;
}

void clearDebuggerOutput() {
    std::lock_guard lock(g_mutex);
    g_debuggerOutput.clear();
}

long moduleFileNameCalls() { return g_moduleFileNameCalls; }

namespace steered {

void WINAPI outputDebugStringA(LPCSTR text) {
    debugOutput(text ? text : "");
    OutputDebugStringA(text);
}

void WINAPI outputDebugStringW(LPCWSTR text) {
    debugOutput(text ? orlim::toNarrowString(std::wstring(text)) : "");
    OutputDebugStringW(text);
}

DWORD WINAPI getModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    ++g_moduleFileNameCalls;
    return GetModuleFileNameA(module, fileName, size);
}

}  // namespace steered
}  // namespace client
