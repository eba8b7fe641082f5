// Process-wide one-shot and periodic timers on the Windows timer queue. A caller keeps a slot
// (a TimerHelper pointer, null when empty) and a TimerCallback; the callback runs on a pool
// thread. Once a timer is stopped its callback is neither running nor will it run again.
// Diagnostics go to stderr. Any thread.
#pragma once

#include <cstdint>

#include "util/conditionvariable.h"
#include "util/mutex.h"
#include "win/win.h"

namespace varnel {

class Timer;

class TimerCallback {
public:
    // Pool thread; `timer` is the timer that fired (null when a user calls it directly).
    virtual void onTimerFired(Timer* timer) = 0;
    virtual ~TimerCallback() = default;
};

class Timer {
public:
    Timer() = default;
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    virtual void fire() = 0;

    // 0 on success, -1 on failure (period 0, already set, id taken, no queue timer).
    std::int32_t setTimer(std::uint32_t periodMillis, bool periodic);
    // Unsets the timer and waits for a running callback of it to return.
    void killTimer();
    // The queue's side of a tick: runs `fire` of the timer with `id`, unless it is gone or busy.
    static void callback(std::uint32_t id);

protected:
    // Called at the end of killTimer, outside the service's locks.
    virtual void releaseCallback() {}

private:
    HANDLE m_queueTimer = nullptr;
    std::uint32_t m_id = ~std::uint32_t{0};
    std::int32_t m_inCallback = 0;
    bool m_stopping = false;
    Mutex m_mutex;
    ConditionVariable m_condition;
};

class TimerHelper : public Timer {
public:
    explicit TimerHelper(TimerCallback* callback) : m_callback(callback) {}
    void fire() override;

    // Replaces the timer in `slot` with a new one for `callback`; the new timer stays in the slot
    // also when setting it failed. Returns the result of setTimer.
    static std::int32_t start(TimerHelper*& slot, TimerCallback* callback, std::uint32_t periodMillis,
                              bool periodic);
    // Kills and destroys the timer in `slot`, if any, and empties it.
    static void stop(TimerHelper*& slot);

protected:
    void releaseCallback() override;

private:
    TimerCallback* m_callback;  // not owned
    Mutex m_callbackMutex;
};

// The process's timer queue, made at the first scheduling and kept until the process ends.
class WindowsTimerQueue {
public:
    // 0 on success (`queueTimer` filled), -1 on failure (`queueTimer` null).
    static std::int32_t scheduleTimer(HANDLE& queueTimer, std::uint32_t id, std::uint32_t periodMillis,
                                      bool periodic);
};

}  // namespace varnel
