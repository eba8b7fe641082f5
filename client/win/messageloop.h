// The client's user-interface thread: one queue of work items run in order on one thread.
// post() may be called from any thread; everything else only on the UI thread. Tests and the
// simulator make their own main thread the UI thread and pump the queue until it is idle.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace client {

class MessageLoop {
public:
    static MessageLoop& instance();

    // Makes the calling thread the UI thread (the first user of the loop does this implicitly).
    void bindToCurrentThread();
    bool isUiThread() const;

    void post(std::function<void()> task);

    // Runs queued work, including work posted while it runs, until the queue is empty and every
    // work source is idle. Returns the number of items run.
    std::size_t pumpUntilIdle();
    // Waits up to `timeout` for work to arrive from another thread, then pumps it.
    // Returns true when something ran.
    bool pumpFor(std::chrono::milliseconds timeout);
    // Blocks running work until quit() is called.
    void run();
    void quit();

    // Work another thread has in hand and will post here when it is done (the history store's
    // thread): pumpUntilIdle() calls `waitUntilIdle` before it takes the queue for idle, so a pumped
    // test or script sees the outcome. run() never waits for a source: the UI thread of a running
    // client is not held up by it. Any thread; returns an id for removeWorkSource.
    int addWorkSource(std::function<void()> waitUntilIdle);
    void removeWorkSource(int id);

    std::size_t pending() const;
    // Drops queued work without running it (client shutdown).
    void discardPending();

private:
    bool runOne();
    void waitForSources();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::thread::id m_uiThread;
    bool m_quit = false;
    int m_nextSource = 1;
    std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> m_sources;
};

}  // namespace client
