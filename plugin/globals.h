// Module-wide state, one instance per loaded module.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "com/com.h"
#include "host/iorlimpluginhost.h"
#include "host/iorlimpluginruntime.h"
#include "varnel/servicefactory.h"
#include "win/win.h"

namespace VarnelUnified {
class TelephonyService;
class CommunicationHistoryService;
class SystemService;
class ConfigService;
class ContactService;
class TelemetryService;
class PresenceService;
}  // namespace VarnelUnified

extern IOrlimPluginHost* g_host;                          // not reference-counted; set by initPlugin
extern IOrlimPluginRuntime* g_runtime;                   // not owned; set by initPlugin (may be null)
extern VarnelUnified::ServiceFactory* g_serviceFactory;  // not owned; set by initPlugin
extern std::shared_ptr<VarnelUnified::TelephonyService> g_telephonyService;
extern std::shared_ptr<VarnelUnified::CommunicationHistoryService> g_communicationHistoryService;
extern HINSTANCE g_moduleInstance;    // set at module attach
extern HINSTANCE g_resourceInstance;  // the module itself: resources live in it
extern std::atomic<LONG> g_lockCount;
extern HWND g_hubWindow;
extern const std::shared_ptr<std::vector<std::uint32_t>> g_featureSetIds;  // { 1400 }

// Service getters: a shared reference that may be empty (no factory or no such service).
std::shared_ptr<VarnelUnified::TelephonyService> GetTelephonyService();
std::shared_ptr<VarnelUnified::CommunicationHistoryService> GetCommunicationHistoryService();
std::shared_ptr<VarnelUnified::SystemService> GetSystemService();
std::shared_ptr<VarnelUnified::ConfigService> GetConfigService();
std::shared_ptr<VarnelUnified::ContactService> GetContactService();
std::shared_ptr<VarnelUnified::TelemetryService> GetTelemetryService();
std::shared_ptr<VarnelUnified::PresenceService> GetPresenceService();
