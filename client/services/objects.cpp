/*
 * Compares phone numbers by their dialable characters, copies contacts without their subscribers,
 * and hands out a contact's photo, phone list and change notifiers. Each notifier getter first
 * passes the contact to the shared contact directory, which also supplies the photo when the
 * contact has none of its own.
 */
#include "client/services/objects.h"

#include <cctype>

#include "client/services/contactdirectory.h"

namespace client {
namespace {

// Digits only, with a leading "+" kept: "+1 (555) 010-2000" and "+15550102000" are the same number.
std::string dialable(const std::string& number) {
    std::string out;
    // A "+" counts only before the first kept digit: "(+1) 555" gives "+1555", while "1+555" gives
    // "1555".
    for (char c : number)
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '+' && out.empty())) out += c;
    return out;
}

}  // namespace

bool PhoneNumberData::matches(const std::string& other) const {
    std::string a = dialable(number), b = dialable(other);
    // Two texts without digits, such as "unknown" and "", both reduce to nothing and must not
    // match.
    return !a.empty() && a == b;
}

// The notifiers and the request count are left out, so they start fresh.
ContactData::ContactData(const ContactData& other)
    : VarnelUnified::Contact(other),
      std::enable_shared_from_this<ContactData>(other),
      displayName(other.displayName),
      uri(other.uri),
      email(other.email),
      preferredNumber(other.preferredNumber),
      presenceAddress(other.presenceAddress),
      phoneNumbers(other.phoneNumbers),
      presence(other.presence),
      photo(other.photo),
      vistrelText(other.vistrelText) {}

// The target keeps its own notifiers and request count, and assigning does not signal its
// subscribers.
ContactData& ContactData::operator=(const ContactData& other) {
    if (this == &other) return *this;
    displayName = other.displayName;
    uri = other.uri;
    email = other.email;
    preferredNumber = other.preferredNumber;
    presenceAddress = other.presenceAddress;
    phoneNumbers = other.phoneNumbers;
    presence = other.presence;
    photo = other.photo;
    vistrelText = other.vistrelText;
    return *this;
}

std::shared_ptr<VarnelUnified::PropertyNotifier> ContactData::getDisplayNameChangedNotifier() {
    // For a contact not owned by a shared_ptr, lock() gives null where shared_from_this() would
    // throw.
    ContactDirectory::instance().follow(weak_from_this().lock());
    return displayNameChanged.get();
}

std::shared_ptr<const std::vector<unsigned char>> ContactData::getPhoto(const std::string&) const {
    // One photo per person here, whatever the size asked for: the toolkit scales it.
    return photo ? photo : ContactDirectory::instance().photo(uri);
}

std::shared_ptr<VarnelUnified::PropertyNotifier> ContactData::getPhotoChangedNotifier() {
    ContactDirectory::instance().follow(weak_from_this().lock());
    return photoChanged.get();
}

std::shared_ptr<VarnelUnified::PropertyNotifier> ContactData::getVistrelChangedNotifier() {
    ContactDirectory::instance().follow(weak_from_this().lock());
    return vistrelChanged.get();
}

void ContactData::requestVistrelData(bool) { ++vistrelRequests; }

VarnelUnified::PhoneNumbers ContactData::getPhoneNumbers() const {
    auto list = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::PhoneNumber>>>();
    for (const auto& n : phoneNumbers) list->push_back(n);
    return list;
}

}  // namespace client
