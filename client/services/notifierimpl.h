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

// A notifier made when it is first asked for: most objects that have one are never followed, and
// a list of thousands would otherwise make and free a notifier per object for nobody. Any thread
// may ask first; the one made then stays for the holder's life.
template <class... Args>
class LazyNotifier {
public:
    using Made = std::shared_ptr<NotifierImpl<Args...>>;

    LazyNotifier() = default;
    LazyNotifier(const LazyNotifier&) = delete;
    LazyNotifier& operator=(const LazyNotifier&) = delete;
    ~LazyNotifier() { delete m_made.load(std::memory_order_acquire); }

    const Made& get() const {
        if (Made* made = m_made.load(std::memory_order_acquire)) return *made;
        auto* fresh = new Made(std::make_shared<NotifierImpl<Args...>>());
        Made* expected = nullptr;
        if (m_made.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            return *fresh;
        delete fresh;  // another thread made it first
        return *expected;
    }
    NotifierImpl<Args...>* operator->() const { return get().get(); }
    bool made() const { return m_made.load(std::memory_order_acquire) != nullptr; }

    // Nobody can be connected to a notifier never asked for: raising it then makes none.
    void raise(Args... args) const {
        if (Made* made = m_made.load(std::memory_order_acquire)) (*made)->raise(args...);
    }

private:
    mutable std::atomic<Made*> m_made{nullptr};
};

}  // namespace client
