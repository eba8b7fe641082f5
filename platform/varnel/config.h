// Configuration service and values. Implemented by the client; UI thread. Values are looked up by key
// and may not exist; observers and the change notifier fire when the value's text changes.
#pragma once

#include <memory>
#include <string>

#include "varnel/notifier.h"
#include "varnel/observers.h"

namespace VarnelUnified {

class ConfigValue;

// Observer of one configuration value. The framework calls onValueChanged after the text changed.
class ConfigValueObserver : public virtual UnifiedBusinessObjectObserver {
public:
    virtual void onObjectDeleted() = 0;  // slot 0
    virtual void onValueChanged() = 0;   // slot 1
    virtual void onObserverSlot2() = 0;
    virtual void onObserverSlot3() = 0;
    virtual void onObserverSlot4() = 0;
    virtual void onObserverSlot5() = 0;
    virtual void onObserverSlot6() = 0;
};

class ConfigValue {
public:
    virtual ~ConfigValue() = default;
    virtual std::string getKey() const = 0;
    virtual std::string getValue() const = 0;
    virtual void addObserver(const std::shared_ptr<ConfigValueObserver>& observer) = 0;
    virtual void removeObserver(const std::shared_ptr<ConfigValueObserver>& observer) = 0;
    virtual std::shared_ptr<PropertyNotifier> getChangedNotifier() = 0;
};

class ConfigService {
public:
    virtual ~ConfigService() = default;
    // Empty when the key has never been set.
    virtual std::shared_ptr<ConfigValue> getConfigValue(const std::string& key) = 0;
    virtual void setConfigValue(const std::string& key, const std::string& value) = 0;
};

}  // namespace VarnelUnified
