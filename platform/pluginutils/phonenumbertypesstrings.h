// Display texts of phone-number types ("Mobile", "Work", ...), in the client's UI language.
// Implemented by the client's common string resources; UI thread.
#pragma once

#include <string>

#include "varnel/contact.h"

namespace PhoneNumberTypesStrings {
std::wstring GetPhoneTypeString(VarnelUnified::PhoneNumberType type);
}
