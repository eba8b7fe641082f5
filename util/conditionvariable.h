// The timer service's condition: a semaphore and counters, so that a release counts only for the
// waiters that came before it. Any thread.
#pragma once

#include <cstdint>

#include "util/mutex.h"
#include "win/win.h"

namespace varnel {

class ConditionVariable {
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;
    // `mutex` is locked by the caller and locked again on return. 0, or -1 without a semaphore.
    int wait(Mutex& mutex);
    int notifyOne();
    int notifyAll();

private:
    HANDLE m_semaphore;
    CRITICAL_SECTION m_counters;
    long m_waiters = 0;
    long m_releasesPending = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace varnel
