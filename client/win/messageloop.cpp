/*
 * Runs posted tasks in order of arrival, taking each off the queue under the lock and calling it
 * with the lock released, so a task may post more. Pumping drains the queue and returns once idle,
 * while run() blocks until it is told to quit and the queue is empty. Registered work sources are
 * waited for only when pumping.
 */
#include "client/win/messageloop.h"

namespace client {

MessageLoop& MessageLoop::instance() {
    static MessageLoop loop;
    return loop;
}

void MessageLoop::bindToCurrentThread() {
    std::lock_guard lock(m_mutex);
    m_uiThread = std::this_thread::get_id();
}

bool MessageLoop::isUiThread() const {
    std::lock_guard lock(m_mutex);
    // Before a thread is bound the stored id is the default one, which belongs to no running
    // thread; until then every caller counts as the UI thread.
    return m_uiThread == std::thread::id() || m_uiThread == std::this_thread::get_id();
}

void MessageLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_all();
}

bool MessageLoop::runOne() {
    std::function<void()> task;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) return false;
        task = std::move(m_queue.front());
        m_queue.pop_front();
    }
    task();
    return true;
}

std::size_t MessageLoop::pumpUntilIdle() {
    std::size_t n = 0;
    for (;;) {
        while (runOne()) ++n;
        // A source may post its result as it finishes, so the queue is checked again after the
        // wait.
        waitForSources();
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) return n;
    }
}

void MessageLoop::waitForSources() {
    // The shared pointers keep each function alive if its source is removed while it is being
    // called without the lock.
    std::vector<std::shared_ptr<std::function<void()>>> sources;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, wait] : m_sources) sources.push_back(wait);
    }
    for (const auto& wait : sources) (*wait)();
}

int MessageLoop::addWorkSource(std::function<void()> waitUntilIdle) {
    std::lock_guard lock(m_mutex);
    m_sources.emplace_back(m_nextSource, std::make_shared<std::function<void()>>(std::move(waitUntilIdle)));
    return m_nextSource++;
}

void MessageLoop::removeWorkSource(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sources, [id](const auto& entry) { return entry.first == id; });
}

bool MessageLoop::pumpFor(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(m_mutex);
        // The wait's result is not needed: after a timeout the pump still runs, and counts, what
        // the work sources post.
        m_wake.wait_for(lock, timeout, [this] { return !m_queue.empty(); });
    }
    return pumpUntilIdle() > 0;
}

void MessageLoop::run() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            // Tasks queued before the quit still run. Clearing the flag lets run() be called
            // again.
            if (m_quit && m_queue.empty()) {
                m_quit = false;
                return;
            }
        }
        runOne();
    }
}

void MessageLoop::quit() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
}

std::size_t MessageLoop::pending() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

void MessageLoop::discardPending() {
    // Swapping the queue out destroys the tasks after the lock is released, so a destructor that
    // calls back into the loop does not deadlock.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
    }
}

}  // namespace client
