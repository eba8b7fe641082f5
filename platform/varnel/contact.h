// Contacts and their phone numbers. Business objects of the client's service framework, read-only
// for the module; any thread may read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "varnel/notifier.h"
#include "varnel/presence.h"

namespace VarnelUnified {

enum class PhoneNumberType : std::int32_t {
    Unknown = 0,
    Work = 1,
    Mobile = 2,
    Home = 3,
    Other = 4,  // the generic type a participant reports when it knows no better
    Fax = 5,
    Pager = 6,
};

class PhoneNumber {
public:
    virtual ~PhoneNumber() = default;
    virtual PhoneNumberType getType() const = 0;
    virtual std::string getNumber() const = 0;
    // Whether `number` is this phone number (the client's number matching, not byte equality).
    virtual bool matches(const std::string& number) const = 0;
};

using PhoneNumbers = std::shared_ptr<std::vector<std::shared_ptr<PhoneNumber>>>;

class Contact {
public:
    virtual ~Contact() = default;
    virtual std::string getDisplayName() const = 0;
    virtual std::string getUri() const = 0;
    virtual std::string getEmailAddress() const = 0;
    virtual std::string getPreferredPhoneNumber() const = 0;
    virtual PhoneNumbers getPhoneNumbers() const = 0;
    // Address used for address-based presence subscriptions and client-to-client calls.
    virtual std::string getPresenceAddress() const = 0;
    // Raised when the display name changes.
    virtual std::shared_ptr<PropertyNotifier> getDisplayNameChangedNotifier() = 0;
    // The contact's presence; empty when the client has none for it.
    virtual std::shared_ptr<Presence> getPresence() const = 0;
    // The contact's photo for an avatar representation (FileUtils::getDpiAppropriateAvatarIdentifier):
    // encoded image bytes (PNG or JPEG), shared and immutable; empty when the client has none.
    virtual std::shared_ptr<const std::vector<unsigned char>> getPhoto(const std::string& representation) const = 0;
    // Raised when the photo changes (or arrives after a request).
    virtual std::shared_ptr<PropertyNotifier> getPhotoChangedNotifier() = 0;
    // The contact's Vistrel profile text; empty when there is none (or it is not known yet).
    virtual std::string getVistrelText() const = 0;
    // Raised when the Vistrel text changes.
    virtual std::shared_ptr<PropertyNotifier> getVistrelChangedNotifier() = 0;
    // Asks the client for the contact's Vistrel data; `refresh`: fetch it again even when known.
    virtual void requestVistrelData(bool refresh) = 0;
};

using Contacts = std::shared_ptr<std::vector<std::shared_ptr<Contact>>>;

class ContactService {
public:
    virtual ~ContactService() = default;
    // A contact that is not in the directory, made from a display name, a URI and a number.
    virtual std::shared_ptr<Contact> createContact(const std::string& displayName, const std::string& uri,
                                                   const std::string& number) = 0;
    // Asks for the contact's photo at an avatar representation. A photo the client has already is
    // what the contact's getPhoto gives; one that arrives later raises the contact's photo notifier.
    virtual void requestContactPhoto(const std::shared_ptr<Contact>& contact, const std::string& representation) = 0;
};

}  // namespace VarnelUnified
