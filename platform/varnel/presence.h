// Presence of a contact, and the presence service. Implemented by the client. Presence objects are
// business objects: read-only for the module, any thread may read them; the change notifier is
// raised on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "varnel/notifier.h"

namespace VarnelUnified {

// Presence states. 6 means the client knows nothing of the contact's presence.
enum class PresenceState : std::int32_t {
    Available = 0,
    Away = 1,
    Busy = 2,
    Offline = 3,
    BeRightBack = 4,
    OutOfOffice = 5,
    Unknown = 6,
};

class Presence {
public:
    virtual ~Presence() = default;
    virtual std::int32_t getState() const = 0;
    // Details of the state, in this order.
    virtual bool isInMeeting() const = 0;
    virtual bool isInCalendarEvent() const = 0;
    virtual bool isPresenting() const = 0;
    virtual bool isOnCall() const = 0;
    // Empty when the contact has no out-of-office note.
    virtual std::string getOutOfOfficeText() const = 0;
    // Something about the contact wants the user's attention (the row's alert marker).
    virtual bool hasAlert() const = 0;
    virtual std::shared_ptr<PropertyNotifier> getChangedNotifier() = 0;
};

class Contact;

// Presence subscriptions: the client keeps a subscribed contact's presence current and raises its
// change notifier. UI thread.
class PresenceService {
public:
    virtual ~PresenceService() = default;
    virtual void subscribeContact(const std::shared_ptr<Contact>& contact, std::int32_t flags) = 0;
    virtual void unsubscribeContact(const std::shared_ptr<Contact>& contact, std::int32_t flags) = 0;
    // By presence address, many in one request.
    virtual void subscribeAddresses(const std::shared_ptr<std::vector<std::string>>& addresses) = 0;
    virtual void unsubscribeAddresses(const std::shared_ptr<std::vector<std::string>>& addresses) = 0;
};

}  // namespace VarnelUnified
