// Steering of the stand-in Windows calls: what tests and the simulator set, and what they read back.
#pragma once

#include <string>
#include <vector>

#include "win/win.h"

namespace client {

// Debugger attach switch and the text written to it (also recorded as "debug.output" events).
void setDebuggerPresent(bool present);
std::vector<std::string> debuggerOutput();
void clearDebuggerOutput();
// Keeps and records a text written to the debugger (by the calls that forward it).
void recordDebuggerOutput(std::string text);

// Keyboard state read by GetKeyState.
void setKeyDown(int virtualKey, bool down);
void releaseAllKeys();

void setForegroundWindow(HWND window);
void setSysColor(int index, DWORD color);

// Number of GetModuleFileNameA calls so far (a disabled log level must not cost one).
long moduleFileNameCalls();
void countModuleFileNameCall();

// Whether any timer queue has work now: a callback running or waiting for a worker, or a timer
// whose due time has come on the client's clock. False means no callback will run until the
// clock moves or a timer is added, so whoever waits for timers can stop waiting.
bool timerCallbacksPending();

}  // namespace client
