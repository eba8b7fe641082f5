// Notifiers of the service framework: a notifier takes a function and returns a registration.
// Implemented by the client. The notifier keeps the registration; callers keep a weak reference and
// may disconnect it. Callbacks run on the thread that raises the notification.
#pragma once

#include <functional>
#include <memory>

namespace VarnelUnified {

class NotifierConnection {
public:
    virtual ~NotifierConnection() = default;
    virtual bool isConnected() const = 0;
    virtual void disconnect() = 0;
};

template <class... Args>
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual std::weak_ptr<NotifierConnection> connect(std::function<void(Args...)> callback) = 0;
};

using PropertyNotifier = Notifier<>;

}  // namespace VarnelUnified
