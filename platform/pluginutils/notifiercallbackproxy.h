// Guards notifier callbacks: a callback connected through the proxy runs only while the proxy is
// alive, so a notification that arrives after its owner is gone runs nothing.
// Implemented by the plug-in utilities; any thread.
#pragma once

#include <functional>
#include <memory>

#include "varnel/notifier.h"

class NotifierCallbackProxy {
public:
    NotifierCallbackProxy();
    ~NotifierCallbackProxy();

    std::weak_ptr<VarnelUnified::NotifierConnection> connect(VarnelUnified::PropertyNotifier& notifier,
                                                             std::function<void()> callback);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
