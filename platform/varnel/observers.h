// Observer bases of the service framework. Implemented by the module (its observers); the framework
// calls them on the thread that raises the change (the UI thread for history and configuration).
#pragma once

namespace VarnelUnified {

class UnifiedBusinessObjectObserver {
public:
    virtual ~UnifiedBusinessObjectObserver() = default;
    // The name under which the framework files the observer ("ConfigValueObserver", ...).
    virtual const char* getObserverInterfaceName() const = 0;
};

class UnifiedServiceObserver {
public:
    virtual ~UnifiedServiceObserver() = default;
};

}  // namespace VarnelUnified
