/*
 * Holds a name and a shared list of feature set ids, and records each start or stop it is told
 * about. The ids are not used to filter events here: whatever id arrives is recorded.
 */
#include "pluginutils/featuresetlifecyclelistener.h"

#include "client/record/transcript.h"

FeatureSetLifecycleListener::FeatureSetLifecycleListener(std::string name,
                                                         std::shared_ptr<std::vector<std::uint32_t>> featureSetIds)
    : m_name(std::move(name)), m_featureSetIds(std::move(featureSetIds)) {}

FeatureSetLifecycleListener::~FeatureSetLifecycleListener() = default;

void FeatureSetLifecycleListener::onFeatureSetStarted(std::uint32_t id) {
    client::record("featureset.listener", {{"name", m_name}, {"event", "started"}, {"id", std::to_string(id)}});
}

void FeatureSetLifecycleListener::onFeatureSetStopped(std::uint32_t id) {
    client::record("featureset.listener", {{"name", m_name}, {"event", "stopped"}, {"id", std::to_string(id)}});
}

const std::string& FeatureSetLifecycleListener::getName() const { return m_name; }

// Returns the same shared vector the listener holds, not a copy, so changes made through it show
// here too.
std::shared_ptr<std::vector<std::uint32_t>> FeatureSetLifecycleListener::getFeatureSetIds() const {
    return m_featureSetIds;
}
