/*
 * Runs a callback each time a notifier fires, either directly or through runOnMainThread. The
 * connected lambda holds the shared state, not the binding itself, so a notification that arrives
 * after destruction finds alive false and does nothing.
 */
#include "pluginutils/basicbinding.h"

#include <mutex>

#include "orlimutils/windowsmessagequeuehelper.h"

struct BasicBinding::State {
    std::mutex mutex;
    bool alive = true;
    std::function<void()> function;
    bool onUiThread = true;

    void run() {
        std::function<void()> f;
        {
            std::lock_guard lock(mutex);
            if (!alive) return;
            f = function;
        }
        // Called on a copy after the lock is released, because the callback may destroy the
        // binding, and the destructor locks this same non-recursive mutex.
        if (f) f();
    }
};

BasicBinding::BasicBinding(const std::shared_ptr<VarnelUnified::PropertyNotifier>& notifier,
                           std::function<void()> function, IOrlimPluginHost*, bool onUiThread)
    : m_state(std::make_shared<State>()) {
    m_state->function = std::move(function);
    m_state->onUiThread = onUiThread;
    if (!notifier) return;
    m_connection = notifier->connect([state = m_state] {
        if (state->onUiThread)
            WindowsMessageQueueHelper::runOnMainThread([state] { state->run(); });
        else
            state->run();
    });
}

BasicBinding::~BasicBinding() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->alive = false;
        m_state->function = nullptr;
    }
    if (auto connection = m_connection.lock()) connection->disconnect();
}

bool BasicBinding::isConnected() const {
    auto connection = m_connection.lock();
    return connection && connection->isConnected();
}
