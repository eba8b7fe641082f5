/*
 * Defines the state shared by the whole module and the getters that fetch services from the
 * client's factory. The raw pointers start as null and stay so until the plug-in is initialised,
 * so code that can run earlier has to test them. Each getter asks the factory again on every call
 * and returns an empty pointer when there is no factory.
 */
#include "plugin/globals.h"

#include "varnel/config.h"
#include "varnel/contact.h"
#include "varnel/history.h"
#include "varnel/presence.h"
#include "varnel/system.h"
#include "varnel/telemetry.h"
#include "varnel/telephony.h"

IOrlimPluginHost* g_host = nullptr;
IOrlimPluginRuntime* g_runtime = nullptr;
VarnelUnified::ServiceFactory* g_serviceFactory = nullptr;
std::shared_ptr<VarnelUnified::TelephonyService> g_telephonyService;
std::shared_ptr<VarnelUnified::CommunicationHistoryService> g_communicationHistoryService;
HINSTANCE g_moduleInstance = nullptr;
HINSTANCE g_resourceInstance = nullptr;
// Counts live class factories: DllGetClassObject adds one, the last CPluginFactory::Release takes
// it off, and DllCanUnloadNow answers S_OK only at zero.
std::atomic<LONG> g_lockCount{0};
HWND g_hubWindow = nullptr;
// The pointer is const but the vector is not, so a change made through any copy is seen by every
// holder.
const std::shared_ptr<std::vector<std::uint32_t>> g_featureSetIds =
    std::make_shared<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{VarnelUnified::kCallHistoryFeatureSet});

// Does not read or fill g_telephonyService, which is a separate reference.
std::shared_ptr<VarnelUnified::TelephonyService> GetTelephonyService() {
    return g_serviceFactory ? g_serviceFactory->getTelephonyService() : nullptr;
}
std::shared_ptr<VarnelUnified::CommunicationHistoryService> GetCommunicationHistoryService() {
    return g_serviceFactory ? g_serviceFactory->getCommunicationHistoryService() : nullptr;
}
std::shared_ptr<VarnelUnified::SystemService> GetSystemService() {
    return g_serviceFactory ? g_serviceFactory->getSystemService() : nullptr;
}
std::shared_ptr<VarnelUnified::ConfigService> GetConfigService() {
    return g_serviceFactory ? g_serviceFactory->getConfigService() : nullptr;
}
std::shared_ptr<VarnelUnified::ContactService> GetContactService() {
    return g_serviceFactory ? g_serviceFactory->getContactService() : nullptr;
}
std::shared_ptr<VarnelUnified::TelemetryService> GetTelemetryService() {
    return g_serviceFactory ? g_serviceFactory->getTelemetryService() : nullptr;
}
std::shared_ptr<VarnelUnified::PresenceService> GetPresenceService() {
    return g_serviceFactory ? g_serviceFactory->getPresenceService() : nullptr;
}
