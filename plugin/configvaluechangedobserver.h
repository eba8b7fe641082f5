// Follows one configuration value: the accessibility setting switches the presence skin, the photos
// setting shows or hides the rows' avatars. Called by the framework on the UI thread.
#pragma once

#include <memory>

#include "varnel/config.h"

class OrlimCallHistoryTabManager;

class ConfigValueChangedObserver : public VarnelUnified::ConfigValueObserver {
public:
    explicit ConfigValueChangedObserver(std::shared_ptr<VarnelUnified::ConfigValue> value,
                                        std::shared_ptr<OrlimCallHistoryTabManager> tabManager = nullptr)
        : m_value(std::move(value)), m_tabManager(std::move(tabManager)) {}

    const char* getObserverInterfaceName() const override { return "ConfigValueObserver"; }
    void onObjectDeleted() override {}
    void onValueChanged() override;
    void onObserverSlot2() override {}
    void onObserverSlot3() override {}
    void onObserverSlot4() override {}
    void onObserverSlot5() override {}
    void onObserverSlot6() override {}

private:
    std::shared_ptr<VarnelUnified::ConfigValue> m_value;
    std::shared_ptr<OrlimCallHistoryTabManager> m_tabManager;
};
