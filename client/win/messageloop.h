// The client's user-interface thread: one queue of work items run in order on one thread.
// post() may be called from any thread; everything else only on the UI thread. Tests and the
// simulator make their own main thread the UI thread and pump the queue until it is idle.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace client {

class MessageLoop {
public:
    static MessageLoop& instance();

    // Makes the calling thread the UI thread (the first user of the loop does this implicitly).
    void bindToCurrentThread();
    bool isUiThread() const;

    void post(std::function<void()> task);

    // Runs queued work, including work posted while it runs, until the queue is empty.
    // Returns the number of items run.
    std::size_t pumpUntilIdle();
    // Waits up to `timeout` for work to arrive from another thread, then pumps it.
    // Returns true when something ran.
    bool pumpFor(std::chrono::milliseconds timeout);
    // Blocks running work until quit() is called.
    void run();
    void quit();

    std::size_t pending() const;
    // Drops queued work without running it (client shutdown).
    void discardPending();

private:
    bool runOne();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::thread::id m_uiThread;
    bool m_quit = false;
};

}  // namespace client
