// The client's clock: "now" and the local time zone for everything the module asks of the system.
// Frozen by default (tests and scripts set it and advance it); can also run with real time.
// Thread-safe. Timer queues wait on this clock, so advancing it makes due timers fire.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace client {

class Clock {
public:
    static Clock& instance();

    std::int64_t nowMicros() const;  // microseconds since the epoch
    std::int64_t nowSeconds() const { return nowMicros() / 1'000'000; }
    std::int64_t monotonicMillis() const;  // since the clock was made; never goes back

    void set(std::int64_t micros);      // freezes the clock at `micros`
    void advance(std::int64_t micros);  // moves a frozen clock forward (negative is ignored)
    void runReal();                     // follows the system clock from now on
    bool isFrozen() const;

    // Local time zone as a fixed offset from UTC, in minutes (no daylight saving).
    void setUtcOffsetMinutes(int minutes);
    int utcOffsetMinutes() const;

    // Called (outside the clock's lock) after every set/advance; the timer queue listens.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

private:
    Clock();
    void notify();

    mutable std::mutex m_mutex;
    bool m_frozen = true;
    std::int64_t m_frozenMicros;
    std::int64_t m_realOffsetMicros = 0;  // added to the system clock while running
    std::int64_t m_monotonicBase = 0;     // monotonicMillis() origin, in clock micros
    std::int64_t m_monotonicFloor = 0;
    int m_utcOffsetMinutes = 0;
    int m_nextListener = 1;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
};

}  // namespace client
