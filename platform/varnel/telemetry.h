// Telemetry service: named usage events. Implemented by the client.
#pragma once

#include <map>
#include <string>

namespace VarnelUnified {

class TelemetryService {
public:
    virtual ~TelemetryService() = default;
    virtual void sendEvent(const std::string& name, const std::map<std::string, std::string>& properties) = 0;
};

}  // namespace VarnelUnified
