// Root of every service lookup, obtained from the runtime as "OrlimServiceFactory" and kept for the
// module's life. Implemented by the client. Each getter may give an empty reference.
#pragma once

#include <memory>

namespace VarnelUnified {

class TelephonyService;
class CommunicationHistoryService;
class ContactService;
class ConfigService;
class PresenceService;
class SystemService;
class TelemetryService;

class ServiceFactory {
public:
    virtual ~ServiceFactory() = default;
    virtual std::shared_ptr<TelephonyService> getTelephonyService() = 0;
    virtual std::shared_ptr<CommunicationHistoryService> getCommunicationHistoryService() = 0;
    virtual std::shared_ptr<ContactService> getContactService() = 0;
    virtual std::shared_ptr<ConfigService> getConfigService() = 0;
    virtual std::shared_ptr<PresenceService> getPresenceService() = 0;
    virtual std::shared_ptr<SystemService> getSystemService() = 0;
    virtual std::shared_ptr<TelemetryService> getTelemetryService() = 0;
};

}  // namespace VarnelUnified
