// System service: feature sets and their states. Implemented by the client; UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "varnel/notifier.h"

class FeatureSetLifecycleListener;

namespace VarnelUnified {

enum class FeatureSetState : std::int32_t { Starting = 0, Started = 1, Stopping = 2, Stopped = 3, Inferred = 4 };

using FeatureSetIds = std::shared_ptr<std::vector<std::uint32_t>>;

class FeatureSet {
public:
    virtual ~FeatureSet() = default;
    virtual std::uint32_t getId() const = 0;
    virtual std::int32_t getState() const = 0;
    virtual std::shared_ptr<PropertyNotifier> getStateChangedNotifier() = 0;
};

class FeatureSetManager {
public:
    virtual ~FeatureSetManager() = default;
    virtual std::shared_ptr<FeatureSet> getFeatureSet(std::uint32_t id) = 0;
    virtual void startFeatureSets(const FeatureSetIds& ids, const std::shared_ptr<FeatureSetLifecycleListener>& listener) = 0;
    virtual void stopFeatureSets(const FeatureSetIds& ids, const std::shared_ptr<FeatureSetLifecycleListener>& listener) = 0;
};

class SystemService {
public:
    virtual ~SystemService() = default;
    virtual std::shared_ptr<FeatureSetManager> getFeatureSetManager() = 0;
    // Whether the client draws presence in its newer style (the detail view follows it).
    virtual bool isNewPresenceStyle() = 0;
};

inline constexpr std::uint32_t kCallHistoryFeatureSet = 1400;

}  // namespace VarnelUnified
