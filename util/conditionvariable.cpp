/*
 * Blocks waiters on a semaphore and uses counters under m_counters to decide who may leave. A
 * waiter registers itself before giving up the caller's mutex; a notify records its releases and
 * starts a new generation before raising the semaphore. A woken waiter leaves only if the
 * generation has moved since it registered.
 */
#include "util/conditionvariable.h"

#include <thread>

namespace varnel {

ConditionVariable::ConditionVariable() : m_semaphore(CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr)) {
    InitializeCriticalSection(&m_counters);
}

ConditionVariable::~ConditionVariable() {
    DeleteCriticalSection(&m_counters);
    if (m_semaphore) CloseHandle(m_semaphore);
}

int ConditionVariable::wait(Mutex& mutex) {
    if (!m_semaphore) return -1;
    EnterCriticalSection(&m_counters);
    // Counted before the mutex is unlocked, so a notify arriving before WaitForSingleObject sees
    // this waiter, and the semaphore keeps its release.
    ++m_waiters;
    const std::uint32_t generation = m_generation;
    LeaveCriticalSection(&m_counters);
    mutex.unlock();
    for (;;) {
        WaitForSingleObject(m_semaphore, INFINITE);
        EnterCriticalSection(&m_counters);
        if (m_releasesPending > 0 && m_generation != generation) {
            --m_releasesPending;
            --m_waiters;
            LeaveCriticalSection(&m_counters);
            break;
        }
        LeaveCriticalSection(&m_counters);
        // The release was meant for an earlier waiter: hand it back and let that one take it.
        ReleaseSemaphore(m_semaphore, 1, nullptr);
        std::this_thread::yield();
    }
    mutex.lock();
    return 0;
}

int ConditionVariable::notifyOne() {
    if (!m_semaphore) return -1;
    EnterCriticalSection(&m_counters);
    // If each waiter is already owed a release, nothing is posted and no surplus count builds up.
    const bool release = m_waiters > m_releasesPending;
    if (release) {
        ++m_releasesPending;
        ++m_generation;
    }
    LeaveCriticalSection(&m_counters);
    if (release) ReleaseSemaphore(m_semaphore, 1, nullptr);
    return 0;
}

int ConditionVariable::notifyAll() {
    if (!m_semaphore) return -1;
    EnterCriticalSection(&m_counters);
    // Three waiters with one release pending give 2.
    const long count = m_waiters - m_releasesPending;
    if (count > 0) {
        m_releasesPending = m_waiters;
        ++m_generation;
    }
    LeaveCriticalSection(&m_counters);
    if (count > 0) ReleaseSemaphore(m_semaphore, count, nullptr);
    return 0;
}

}  // namespace varnel
