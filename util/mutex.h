// The lock of the timer service: a heap-allocated Windows critical section. Any thread.
#pragma once

#include "win/win.h"

namespace varnel {

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    void unlock();

private:
    CRITICAL_SECTION* m_section;
};

}  // namespace varnel
