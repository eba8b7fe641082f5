// The stand-in framework's notifier: keeps its registrations and calls the connected ones.
// Thread-safe; callbacks run outside the notifier's lock on the raising thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "varnel/notifier.h"

namespace client {

template <class... Args>
class NotifierImpl : public VarnelUnified::Notifier<Args...> {
    // A disconnected registration lets go of its callback at once: the callback may be code of a
    // module that is unloaded soon after, while the notifier (a contact's, say) lives on.
    struct Registration : VarnelUnified::NotifierConnection {
        std::function<void(Args...)> callback;
        std::atomic<bool> connected{true};
        mutable std::mutex mutex;
        bool isConnected() const override { return connected; }
        void disconnect() override {
            std::function<void(Args...)> gone;
            {
                std::lock_guard lock(mutex);
                connected = false;
                gone.swap(callback);
            }
        }
        std::function<void(Args...)> current() const {
            std::lock_guard lock(mutex);
            return connected ? callback : std::function<void(Args...)>();
        }
    };

public:
    std::weak_ptr<VarnelUnified::NotifierConnection> connect(std::function<void(Args...)> callback) override {
        auto registration = std::make_shared<Registration>();
        registration->callback = std::move(callback);
        std::lock_guard lock(m_mutex);
        std::erase_if(m_registrations, [](const auto& r) { return !r->connected; });
        m_registrations.push_back(registration);
        return registration;
    }

    void raise(Args... args) {
        std::vector<std::shared_ptr<Registration>> current;
        {
            std::lock_guard lock(m_mutex);
            current = m_registrations;
        }
        // A copy runs, so a callback that disconnects itself does not destroy what is running.
        for (const auto& r : current)
            if (auto callback = r->current()) callback(args...);
    }

    std::size_t connectedCount() const {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(
            std::count_if(m_registrations.begin(), m_registrations.end(), [](const auto& r) { return r->connected.load(); }));
    }

    // Drops every registration (client shutdown: no callback into an unloaded module).
    void clear() {
        std::lock_guard lock(m_mutex);
        for (auto& r : m_registrations) r->disconnect();
        m_registrations.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_registrations;
};

}  // namespace client
