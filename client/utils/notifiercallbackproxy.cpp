#include "pluginutils/notifiercallbackproxy.h"

#include <mutex>

// A callback holds the state while it runs, so destroying the proxy waits for a callback that is
// running on another thread and stops every later one.
struct NotifierCallbackProxy::State {
    std::recursive_mutex mutex;
    bool alive = true;
};

NotifierCallbackProxy::NotifierCallbackProxy() : m_state(std::make_shared<State>()) {}

NotifierCallbackProxy::~NotifierCallbackProxy() {
    std::lock_guard lock(m_state->mutex);
    m_state->alive = false;
}

std::weak_ptr<VarnelUnified::NotifierConnection> NotifierCallbackProxy::connect(VarnelUnified::PropertyNotifier& notifier,
                                                                                std::function<void()> callback) {
    return notifier.connect([state = m_state, callback = std::move(callback)] {
        std::lock_guard lock(state->mutex);
        if (state->alive) callback();
    });
}
