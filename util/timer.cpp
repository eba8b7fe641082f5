/*
 * Runs timers on one Windows timer queue and finds them by id through g_timerMap. setTimer
 * schedules and registers a timer, callback looks up the id on a pool thread and counts itself in
 * before calling fire, and killTimer unregisters the timer and waits for that count to reach zero.
 * TimerHelper adds slots and a callback pointer on top. Locks are taken in the order slot mutex,
 * map mutex, timer mutex.
 */
#include "util/timer.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace varnel {

namespace {

Mutex g_timerMapMutex;   // the map and the id counter
Mutex g_timerSlotMutex;  // starting and stopping through slots
std::map<std::uint32_t, Timer*> g_timerMap;
std::uint32_t g_nextTimerId = 1;
HANDLE g_timerQueue = nullptr;

// Must equal the initial value of Timer::m_id.
constexpr std::uint32_t kUnset = ~std::uint32_t{0};

void ORLIM_STDCALL queueCallback(void* parameter, BOOLEAN timerOrWaitFired) {
    // The parameter carries the id itself, not a Timer pointer, so a late tick for a destroyed
    // timer finds no map entry instead of touching freed memory.
    if (timerOrWaitFired) Timer::callback(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(parameter)));
}

}  // namespace

// A one-shot timer stays registered after firing, so it needs killTimer too.
Timer::~Timer() {
    if (m_id != kUnset) {
        std::fprintf(stderr, "Timer::~Timer: Timer %p: missing killTimer() call\n", static_cast<void*>(this));
        std::abort();
    }
}

std::int32_t Timer::setTimer(std::uint32_t periodMillis, bool periodic) {
    if (periodMillis == 0) {
        std::fprintf(stderr, "Timer::setTimer: %p: invalid period 0 ms\n", static_cast<void*>(this));
        return -1;
    }
    // Held until the map entry exists: a tick that fires at once waits in callback for this mutex
    // and then finds its id.
    g_timerMapMutex.lock();
    const std::uint32_t id = g_nextTimerId++;
    m_mutex.lock();
    if (m_id != kUnset) {
        m_mutex.unlock();
        g_timerMapMutex.unlock();
        return -1;
    }
    std::int32_t result = 1;
    // Matters once the id counter has wrapped round to a timer still set; result then stays 1 and
    // nothing is scheduled.
    if (!g_timerMap.contains(id)) {
        result = WindowsTimerQueue::scheduleTimer(m_queueTimer, id, periodMillis, periodic);
        if (result == 0) {
            g_timerMap.emplace(id, this);
            m_id = id;
        }
    }
    m_mutex.unlock();
    g_timerMapMutex.unlock();
    if (result == 1) {
        std::fprintf(stderr, "Timer::setTimer: Timer %p not set (already set?)\n", static_cast<void*>(this));
        return -1;
    }
    if (result < 0)
        std::fprintf(stderr, "Timer::setTimer: Timer %p: scheduleTimer failed (return value %d)\n",
                     static_cast<void*>(this), result);
    return result;
}

// Must not be called from the timer's own fire, because it waits for a count that drops only after
// fire returns. The map mutex stays held during the wait, so ticks of other timers are held up as
// well.
void Timer::killTimer() {
    g_timerMapMutex.lock();
    m_mutex.lock();
    if (g_timerMap.erase(m_id) > 0) {
        // Not waiting here: a running callback is waited for below, through the count.
        DeleteTimerQueueTimer(g_timerQueue, m_queueTimer, nullptr);
        m_queueTimer = nullptr;
    }
    // Set before the wait, which releases m_mutex, so that no new callback can count itself in
    // meanwhile.
    m_stopping = true;
    while (m_inCallback != 0) m_condition.wait(m_mutex);
    m_id = kUnset;
    m_mutex.unlock();
    g_timerMapMutex.unlock();
    releaseCallback();
}

void Timer::callback(std::uint32_t id) {
    Timer* timer = nullptr;
    bool allowed = false;
    g_timerMapMutex.lock();
    if (auto it = g_timerMap.find(id); it != g_timerMap.end()) {
        timer = it->second;
        timer->m_mutex.lock();
        // Ticks that overlap a running one are dropped, not queued: with a 10 ms period and a fire
        // lasting 25 ms, those at 20 and 30 ms are skipped.
        allowed = !timer->m_stopping && timer->m_inCallback < 1;
        if (allowed) ++timer->m_inCallback;
        timer->m_mutex.unlock();
    }
    g_timerMapMutex.unlock();
    if (!timer) {
        std::fprintf(stderr, "Timer::callback: Timer internal ID %x: not found\n", id);
        return;
    }
    if (!allowed) {
        std::fprintf(stderr, "Timer::callback: Timer %p skipped (failed to acquire reference)\n",
                     static_cast<void*>(timer));
        return;
    }
    // Runs without the map or timer mutex; the raised count is what keeps killTimer from returning
    // and the timer from being deleted.
    timer->fire();
    timer->m_mutex.lock();
    if (--timer->m_inCallback == 0) timer->m_condition.notifyOne();
    timer->m_mutex.unlock();
}

void TimerHelper::fire() {
    // Held throughout the user's call, so releaseCallback cannot clear the pointer while it is in
    // use.
    m_callbackMutex.lock();
    if (m_callback) m_callback->onTimerFired(this);
    m_callbackMutex.unlock();
}

void TimerHelper::releaseCallback() {
    m_callbackMutex.lock();
    m_callback = nullptr;
    m_callbackMutex.unlock();
}

std::int32_t TimerHelper::start(TimerHelper*& slot, TimerCallback* callback, std::uint32_t periodMillis,
                                bool periodic) {
    g_timerSlotMutex.lock();
    if (slot) {
        // Waits for the old timer's running callback, so old and new callbacks do not overlap.
        slot->killTimer();
        delete slot;
        slot = nullptr;
    }
    auto* timer = new TimerHelper(callback);
    const std::int32_t result = timer->setTimer(periodMillis, periodic);
    slot = timer;
    g_timerSlotMutex.unlock();
    return result;
}

void TimerHelper::stop(TimerHelper*& slot) {
    g_timerSlotMutex.lock();
    if (slot) {
        slot->killTimer();
        delete slot;
        slot = nullptr;
    }
    g_timerSlotMutex.unlock();
}

// setTimer calls this under the map mutex, which also keeps two threads from each creating a
// queue.
std::int32_t WindowsTimerQueue::scheduleTimer(HANDLE& queueTimer, std::uint32_t id, std::uint32_t periodMillis,
                                              bool periodic) {
    if (!g_timerQueue) {
        g_timerQueue = CreateTimerQueue();
        if (!g_timerQueue) {
            std::fprintf(stderr, "WindowsTimerQueue: (CreateTimerQueue error %ld)\n",
                         static_cast<long>(GetLastError()));
            return -1;
        }
    }
    // A repeat period of 0 makes the queue timer fire once, after periodMillis.
    if (!CreateTimerQueueTimer(&queueTimer, g_timerQueue, queueCallback,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), periodMillis,
                               periodic ? periodMillis : 0, 0)) {
        queueTimer = nullptr;
        return -1;
    }
    return 0;
}

}  // namespace varnel
