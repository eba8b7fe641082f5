// Presence service (subscriptions by contact or address). Implemented by the client.
#pragma once

namespace VarnelUnified {

class PresenceService {
public:
    virtual ~PresenceService() = default;
};

}  // namespace VarnelUnified
