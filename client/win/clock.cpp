/*
 * Serves wall time and a tick count from one state under a mutex: either a frozen value or the
 * system clock plus an offset. Setting, advancing and switching to real time change that state
 * under the lock, then call the listeners once it is released, so a listener can read the new
 * time. The tick count is the time since a base, plus a floor holding the milliseconds gathered
 * before the base last moved.
 */
#include "client/win/clock.h"

#include <algorithm>
#include <chrono>

namespace client {
namespace {

std::int64_t systemMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// 2026-01-05 09:00:00 UTC: a fixed, ordinary Monday morning for deterministic runs.
constexpr std::int64_t kDefaultMicros = 1767603600LL * 1'000'000;

}  // namespace

Clock& Clock::instance() {
    static Clock clock;
    return clock;
}

Clock::Clock() : m_frozenMicros(kDefaultMicros), m_monotonicBase(kDefaultMicros) {}

std::int64_t Clock::nowMicros() const {
    std::lock_guard lock(m_mutex);
    return m_frozen ? m_frozenMicros : systemMicros() + m_realOffsetMicros;
}

std::int64_t Clock::monotonicMillis() const {
    // nowMicros() takes the same non-recursive mutex, so it has to return before the lock is taken
    // here.
    std::int64_t now = nowMicros();
    std::lock_guard lock(m_mutex);
    return std::max<std::int64_t>(0, now - m_monotonicBase) / 1000 + m_monotonicFloor;
}

void Clock::set(std::int64_t micros) {
    {
        std::lock_guard lock(m_mutex);
        // The same reading as nowMicros(), which would deadlock if called with the lock held.
        std::int64_t current = m_frozen ? m_frozenMicros : systemMicros() + m_realOffsetMicros;
        // The tick count never goes back, whatever the wall clock does.
        m_monotonicFloor += std::max<std::int64_t>(0, current - m_monotonicBase) / 1000;
        // The time elapsed so far is now in the floor, so counting restarts here: after 5 seconds,
        // setting the clock back an hour leaves the tick count at 5000.
        m_monotonicBase = micros;
        m_frozen = true;
        m_frozenMicros = micros;
    }
    notify();
}

void Clock::advance(std::int64_t micros) {
    if (micros <= 0) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_frozen)
            m_frozenMicros += micros;
        else
            m_realOffsetMicros += micros;
    }
    notify();
}

void Clock::runReal() {
    {
        std::lock_guard lock(m_mutex);
        // Real time carries on from the frozen value without a jump. A clock already running keeps
        // its offset.
        if (m_frozen) m_realOffsetMicros = m_frozenMicros - systemMicros();
        m_frozen = false;
    }
    notify();
}

bool Clock::isFrozen() const {
    std::lock_guard lock(m_mutex);
    return m_frozen;
}

void Clock::setUtcOffsetMinutes(int minutes) {
    std::lock_guard lock(m_mutex);
    m_utcOffsetMinutes = minutes;
}

int Clock::utcOffsetMinutes() const {
    std::lock_guard lock(m_mutex);
    return m_utcOffsetMinutes;
}

int Clock::addListener(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void Clock::removeListener(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void Clock::notify() {
    // Calls go to a copy, so a listener may add or remove listeners; the change shows from the
    // next notification.
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, fn] : m_listeners) listeners.push_back(fn);
    }
    for (const auto& fn : listeners) fn();
}

}  // namespace client
