// The Windows calls and types the module uses. Implemented by the client: kernel32/user32 on Windows,
// client/win (POSIX) here. All may be called from any thread unless a comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/com.h"

#if defined(_WIN32)
#include <ctime>  // _time64
#else
struct HWND__;
using HWND = HWND__*;  // toolkit windows are the window handles
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HANDLE = void*;
struct HDC__;
using HDC = HDC__*;
using BOOLEAN = std::uint8_t;
using COLORREF = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using SHORT = std::int16_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAX_PATH = 260;

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Recursive lock. The stand-in keeps its state behind one pointer.
struct CRITICAL_SECTION {
    void* impl;
};

using WAITORTIMERCALLBACK = void(ORLIM_STDCALL*)(void* parameter, BOOLEAN timerOrWaitFired);

// Virtual key codes the module reads.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SPACE = 0x20;
constexpr int VK_UP = 0x26;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_APPS = 0x5D;
constexpr int VK_F10 = 0x79;

extern "C" {
// Synchronisation.
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
HANDLE CreateSemaphoreW(void* attributes, LONG initialCount, LONG maximumCount, const wchar_t* name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();

// Timer queues: callbacks run on the queue's pool threads.
HANDLE CreateTimerQueue();
BOOL CreateTimerQueueTimer(HANDLE* newTimer, HANDLE timerQueue, WAITORTIMERCALLBACK callback, void* parameter,
                           DWORD dueTime, DWORD period, std::uint32_t flags);
// completionEvent null: does not wait for a running callback.
BOOL DeleteTimerQueueTimer(HANDLE timerQueue, HANDLE timer, HANDLE completionEvent);

// Modules and diagnostics.
DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size);
BOOL IsDebuggerPresent();
void OutputDebugStringA(const char* text);
void OutputDebugStringW(const wchar_t* text);

// Input, time and drawing helpers.
SHORT GetKeyState(int virtualKey);  // high bit set while the key is down
DWORD GetTickCount();
ULONGLONG GetTickCount64();
std::int64_t _time64(std::int64_t* destination);
int MulDiv(int number, int numerator, int denominator);
DWORD GetSysColor(int index);
HWND GetForegroundWindow();
}
#endif  // !_WIN32
