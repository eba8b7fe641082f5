// Timer queues: one scheduler thread per queue waits on the client's clock and hands due timers to
// a small pool of worker threads, where the callbacks run. Deleting a timer never waits for a
// callback that is already running (the callers pass no completion event).
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "client/win/clock.h"
#include "client/win/steered.h"
#include "client/win/winstate.h"
#include "win/win.h"

#if defined(_WIN32)
namespace client {
static void setLastError(DWORD error) { SetLastError(error); }
}  // namespace client
#else
namespace client {
void setLastError(DWORD error);
}
#endif

namespace {

constexpr int kWorkers = 3;

struct QueueTimer {
    WAITORTIMERCALLBACK callback;
    void* parameter;
    std::int64_t dueMicros;
    std::int64_t periodMicros;  // 0: one-shot
    bool expired = false;       // a one-shot that fired stays until deleted, as on Windows
};

class TimerQueue {
public:
    TimerQueue() {
        // Taking the lock first means the scheduler is either waiting or has not yet read the clock,
        // so no change is missed.
        m_clockListener = client::Clock::instance().addListener([this] {
            { std::lock_guard lock(m_mutex); }
            m_changed.notify_all();
        });
        m_scheduler = std::thread([this] { schedule(); });
        for (int i = 0; i < kWorkers; ++i) m_workers.emplace_back([this] { work(); });
    }

    ~TimerQueue() {
        client::Clock::instance().removeListener(m_clockListener);
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_work.notify_all();
        m_scheduler.join();
        for (auto& worker : m_workers) worker.join();
    }

    HANDLE add(QueueTimer timer) {
        std::lock_guard lock(m_mutex);
        auto handle = reinterpret_cast<HANDLE>(m_nextTimer++);
        m_timers.emplace(handle, timer);
        m_changed.notify_all();
        return handle;
    }

    bool remove(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        return m_timers.erase(handle) > 0;
    }

    // A callback running or handed to the workers, or a timer whose time has come on the clock
    // that the scheduler has not handed over yet.
    bool busy() {
        std::lock_guard lock(m_mutex);
        if (m_running > 0 || !m_ready.empty()) return true;
        const std::int64_t now = client::Clock::instance().nowMicros();
        return std::any_of(m_timers.begin(), m_timers.end(),
                           [now](const auto& entry) { return !entry.second.expired && entry.second.dueMicros <= now; });
    }

private:
    void schedule() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            std::int64_t now = client::Clock::instance().nowMicros();
            std::int64_t next = INT64_MAX;
            for (auto it = m_timers.begin(); it != m_timers.end();) {
                QueueTimer& timer = it->second;
                if (timer.expired) {
                    ++it;
                    continue;
                }
                if (timer.dueMicros <= now) {
                    m_ready.push_back({timer.callback, timer.parameter});
                    m_work.notify_one();
                    if (timer.periodMicros > 0) {
                        // A clock jump fires once, not once per missed period.
                        timer.dueMicros += timer.periodMicros *
                                           std::max<std::int64_t>(1, (now - timer.dueMicros) / timer.periodMicros + 1);
                    } else {
                        timer.expired = true;
                        ++it;
                        continue;
                    }
                }
                next = std::min(next, timer.dueMicros);
                ++it;
            }
            if (next == INT64_MAX || client::Clock::instance().isFrozen())
                m_changed.wait(lock);  // a new timer or a clock change wakes us
            else
                m_changed.wait_for(lock, std::chrono::microseconds(next - now));
        }
    }

    void work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || !m_ready.empty(); });
            if (m_stop) return;
            auto [callback, parameter] = m_ready.front();
            m_ready.pop_front();
            ++m_running;
            lock.unlock();
            callback(parameter, TRUE);
            lock.lock();
            --m_running;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_work;
    std::map<HANDLE, QueueTimer> m_timers;
    std::deque<std::pair<WAITORTIMERCALLBACK, void*>> m_ready;
    std::uintptr_t m_nextTimer = 0x100;
    bool m_stop = false;
    int m_running = 0;  // callbacks on the workers now
    int m_clockListener = 0;
    std::thread m_scheduler;
    std::vector<std::thread> m_workers;
};

// Queues live until the process ends; on Linux their threads are joined at exit. On Windows a DLL's
// statics go after the system has ended the process's other threads, where a join would wait for
// ever: there the queues end with the process.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<TimerQueue>> queues;
    ~Registry() {
        std::lock_guard lock(mutex);
        queues.clear();
    }
};

Registry& registry() {
#if defined(_WIN32)
    static Registry* r = new Registry;
    return *r;
#else
    static Registry r;
    return r;
#endif
}

TimerQueue* findQueue(HANDLE handle) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& q : r.queues)
        if (q.get() == handle) return q.get();
    return nullptr;
}

constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;

}  // namespace

namespace client {

bool timerCallbacksPending() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return std::any_of(r.queues.begin(), r.queues.end(), [](const auto& queue) { return queue->busy(); });
}

}  // namespace client

namespace client::steered {

HANDLE ORLIM_STDCALL createTimerQueue() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.queues.push_back(std::make_unique<TimerQueue>());
    return r.queues.back().get();
}

BOOL ORLIM_STDCALL createTimerQueueTimer(HANDLE* newTimer, HANDLE timerQueue, WAITORTIMERCALLBACK callback,
                                        void* parameter, DWORD dueTime, DWORD period, ULONG) {
    if (!newTimer || !callback) {
        client::setLastError(kErrorInvalidParameter);
        return FALSE;
    }
    TimerQueue* queue = findQueue(timerQueue);
    if (!queue) {
        *newTimer = nullptr;
        client::setLastError(kErrorInvalidHandle);
        return FALSE;
    }
    std::int64_t now = client::Clock::instance().nowMicros();
    *newTimer = queue->add({callback, parameter, now + std::int64_t(dueTime) * 1000, std::int64_t(period) * 1000});
    return TRUE;
}

BOOL ORLIM_STDCALL deleteTimerQueueTimer(HANDLE timerQueue, HANDLE timer, HANDLE) {
    TimerQueue* queue = findQueue(timerQueue);
    if (!queue || !queue->remove(timer)) {
        client::setLastError(kErrorInvalidHandle);
        return FALSE;
    }
    return TRUE;
}

}  // namespace client::steered

#if !defined(_WIN32)
extern "C" {
HANDLE CreateTimerQueue() { return client::steered::createTimerQueue(); }
BOOL CreateTimerQueueTimer(HANDLE* newTimer, HANDLE timerQueue, WAITORTIMERCALLBACK callback, void* parameter,
                           DWORD dueTime, DWORD period, std::uint32_t flags) {
    return client::steered::createTimerQueueTimer(newTimer, timerQueue, callback, parameter, dueTime, period, flags);
}
BOOL DeleteTimerQueueTimer(HANDLE timerQueue, HANDLE timer, HANDLE completionEvent) {
    return client::steered::deleteTimerQueueTimer(timerQueue, timer, completionEvent);
}
}  // extern "C"
#endif
