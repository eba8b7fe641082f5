// Waiting in tests for what other threads do: polls `done` for up to a minute. The bound only ends
// a wait that would never end: a loaded machine may take seconds to schedule the other thread.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace chtest {

inline bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 60000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace chtest
