// What the process wrote to the debugger and how often it asked its module's file name: kept
// alike whichever side forwards the calls (the stand-in's own here, the system's on Windows).
#include <atomic>
#include <mutex>

#include "client/record/transcript.h"
#include "client/win/winstate.h"

namespace client {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_debuggerOutput;
std::atomic<long> g_moduleFileNameCalls{0};

}  // namespace

void recordDebuggerOutput(std::string text) {
    {
        std::lock_guard lock(g_mutex);
        g_debuggerOutput.push_back(text);
    }
    record("debug.output", {{"text", std::move(text)}});
}

std::vector<std::string> debuggerOutput() {
    std::lock_guard lock(g_mutex);
    return g_debuggerOutput;
}

void clearDebuggerOutput() {
    std::lock_guard lock(g_mutex);
    g_debuggerOutput.clear();
}

void countModuleFileNameCall() { ++g_moduleFileNameCalls; }

long moduleFileNameCalls() { return g_moduleFileNameCalls; }

}  // namespace client
