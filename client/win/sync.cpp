// Critical sections and semaphores on std primitives. Semaphore handles live in a table so that a
// closed or made-up handle fails instead of crashing.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "client/win/clock.h"
#include "win/win.h"

namespace {

// Kept per thread, as on Windows, so a failure on one thread does not overwrite another's error.
thread_local DWORD t_lastError = 0;

// The mutex guards the count, which stays between 0 and the maximum.
struct Semaphore {
    std::mutex mutex;
    std::condition_variable available;
    LONG count;
    LONG maximum;
};

std::mutex g_handlesMutex;
std::map<HANDLE, std::shared_ptr<Semaphore>> g_semaphores;
// The counter only goes up, so a closed handle's value is not given to a later semaphore and
// lookups of it fail.
std::uintptr_t g_nextHandle = 0x1000;

// Returns a shared reference and lets go of the table's lock, so a long wait on one semaphore does
// not block calls on others.
std::shared_ptr<Semaphore> findSemaphore(HANDLE handle) {
    std::lock_guard lock(g_handlesMutex);
    auto it = g_semaphores.find(handle);
    return it == g_semaphores.end() ? nullptr : it->second;
}

constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorTooManyPosts = 298;

}  // namespace

namespace client {
void setLastError(DWORD error) { t_lastError = error; }
}  // namespace client

extern "C" {

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    // Recursive because the thread that owns a Windows critical section may enter it again; each
    // enter needs its own leave.
    if (section) section->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    if (!section) return;
    delete static_cast<std::recursive_mutex*>(section->impl);
    // With the pointer cleared, a later enter or leave does nothing and a second delete is
    // harmless.
    section->impl = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    if (section && section->impl) static_cast<std::recursive_mutex*>(section->impl)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    if (section && section->impl) static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

// The security attributes and the name are ignored, so two calls with the same name make two
// separate semaphores.
HANDLE CreateSemaphoreW(void*, LONG initialCount, LONG maximumCount, const wchar_t*) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        t_lastError = kErrorInvalidParameter;
        return nullptr;
    }
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->count = initialCount;
    semaphore->maximum = maximumCount;
    std::lock_guard lock(g_handlesMutex);
    auto handle = reinterpret_cast<HANDLE>(g_nextHandle);
    g_nextHandle += 0x10;
    g_semaphores.emplace(handle, std::move(semaphore));
    return handle;
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
    auto semaphore = findSemaphore(handle);
    if (!semaphore) {
        t_lastError = kErrorInvalidHandle;
        return FALSE;
    }
    {
        std::lock_guard lock(semaphore->mutex);
        // A release is taken whole or refused: with a maximum of 5 and a count of 3, releasing 3
        // fails and the count stays 3. Subtracting avoids the overflow that adding to the count
        // could cause.
        if (releaseCount <= 0 || releaseCount > semaphore->maximum - semaphore->count) {
            t_lastError = releaseCount <= 0 ? kErrorInvalidParameter : kErrorTooManyPosts;
            return FALSE;
        }
        if (previousCount) *previousCount = semaphore->count;
        semaphore->count += releaseCount;
    }
    // One release can let several waiters go, so all are woken; those that find the count at 0
    // again go on waiting.
    semaphore->available.notify_all();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto semaphore = findSemaphore(handle);
    if (!semaphore) {
        t_lastError = kErrorInvalidHandle;
        return WAIT_FAILED;
    }
    std::unique_lock lock(semaphore->mutex);
    auto ready = [&] { return semaphore->count > 0; };
    // The predicate is checked before sleeping and after each wake-up, so a timeout of 0 just
    // polls.
    if (milliseconds == INFINITE)
        semaphore->available.wait(lock, ready);
    else if (!semaphore->available.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
        return WAIT_TIMEOUT;
    // The lock is still held from the check, so two waiters cannot take the same unit.
    --semaphore->count;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
    std::lock_guard lock(g_handlesMutex);
    // Only the table's reference goes. A thread already waiting holds its own, so the semaphore
    // lives until that wait ends.
    if (g_semaphores.erase(handle) == 0) {
        t_lastError = kErrorInvalidHandle;
        return FALSE;
    }
    return TRUE;
}

DWORD GetLastError() { return t_lastError; }

}  // extern "C"
