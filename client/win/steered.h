// The stand-in's own versions of the system calls that tests and the simulator steer: the clock (tick
// counts, the time, local time in the client's time zone, timer queues that wait on the client's
// clock), key states, the debugger switch, system colours and the foreground window (winstate.h
// sets them). Here the module's calls land on them directly: client/win defines the Windows names
// over them. On Windows the module calls the real API, and test support points the private copy's
// imports at these (client/host/importredirect.h).
#pragma once

#include <cstdint>
#include <ctime>

#include "win/win.h"

namespace client::steered {

DWORD ORLIM_STDCALL getTickCount();
ULONGLONG ORLIM_STDCALL getTickCount64();
std::int64_t time64(std::int64_t* destination);
// Local time in the client's fixed time zone (no daylight saving), like the C runtime's calls.
std::tm* localtime64(const std::int64_t* time);
int localtime64s(std::tm* result, const std::int64_t* time);
std::int64_t mktime64(std::tm* localTime);

SHORT ORLIM_STDCALL getKeyState(int virtualKey);
BOOL ORLIM_STDCALL isDebuggerPresent();
DWORD ORLIM_STDCALL getSysColor(int index);
HWND ORLIM_STDCALL getForegroundWindow();

HANDLE ORLIM_STDCALL createTimerQueue();
BOOL ORLIM_STDCALL createTimerQueueTimer(HANDLE* newTimer, HANDLE timerQueue, WAITORTIMERCALLBACK callback,
                                        void* parameter, DWORD dueTime, DWORD period, ULONG flags);
BOOL ORLIM_STDCALL deleteTimerQueueTimer(HANDLE timerQueue, HANDLE timer, HANDLE completionEvent);

}  // namespace client::steered
