// A binding of a property notifier to a function: while the binding lives, every notification runs
// the function on the UI thread (posted there when it is raised elsewhere, or at once on the UI
// thread when `onUiThread` is false). Destroying the binding disconnects it; a notification that is
// already on its way runs nothing afterwards. Implemented by the plug-in utilities; made and
// destroyed on the UI thread.
#pragma once

#include <functional>
#include <memory>

#include "varnel/notifier.h"

struct IOrlimPluginHost;

class BasicBinding {
public:
    BasicBinding(const std::shared_ptr<VarnelUnified::PropertyNotifier>& notifier, std::function<void()> function,
                 IOrlimPluginHost* host, bool onUiThread);
    ~BasicBinding();
    BasicBinding(const BasicBinding&) = delete;
    BasicBinding& operator=(const BasicBinding&) = delete;

    bool isConnected() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_connection;
};
