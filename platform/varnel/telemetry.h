// Telemetry service: named usage events with attributes. Implemented by the client; UI thread. An
// event belongs to whoever asked for it until it is sent.
#pragma once

#include <memory>
#include <string>

namespace VarnelUnified {

class TelemetryEvent {
public:
    virtual ~TelemetryEvent() = default;
    // Sets (or replaces) one attribute.
    virtual void setAttribute(const std::string& name, const std::string& value) = 0;
};

class TelemetryService {
public:
    virtual ~TelemetryService() = default;
    // A new event without attributes.
    virtual std::shared_ptr<TelemetryEvent> createEvent() = 0;
    // Sends `event` under `name`; a null event sends nothing.
    virtual void sendEvent(const std::string& name, const std::shared_ptr<TelemetryEvent>& event) = 0;
};

}  // namespace VarnelUnified
