#include "client/services/objects.h"

#include <cctype>

namespace client {
namespace {

// Digits only, with a leading "+" kept: "+1 (555) 010-2000" and "+15550102000" are the same number.
std::string dialable(const std::string& number) {
    std::string out;
    for (char c : number)
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '+' && out.empty())) out += c;
    return out;
}

}  // namespace

bool PhoneNumberData::matches(const std::string& other) const {
    std::string a = dialable(number), b = dialable(other);
    return !a.empty() && a == b;
}

VarnelUnified::PhoneNumbers ContactData::getPhoneNumbers() const {
    auto list = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::PhoneNumber>>>();
    for (const auto& n : phoneNumbers) list->push_back(n);
    return list;
}

}  // namespace client
