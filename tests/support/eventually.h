// Waiting in tests for what other threads do: polls `done` for up to four seconds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace chtest {

inline bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace chtest
