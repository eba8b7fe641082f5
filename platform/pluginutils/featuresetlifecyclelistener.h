// Listener handed to the feature-set manager when a plug-in starts or stops its feature sets.
// Implemented by the plug-in utilities; the manager calls it on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FeatureSetLifecycleListener {
public:
    FeatureSetLifecycleListener(std::string name, std::shared_ptr<std::vector<std::uint32_t>> featureSetIds);
    virtual ~FeatureSetLifecycleListener();

    virtual void onFeatureSetStarted(std::uint32_t id);
    virtual void onFeatureSetStopped(std::uint32_t id);

    const std::string& getName() const;
    std::shared_ptr<std::vector<std::uint32_t>> getFeatureSetIds() const;

private:
    std::string m_name;
    std::shared_ptr<std::vector<std::uint32_t>> m_featureSetIds;
};
