#include "pluginutils/phonenumbertypesstrings.h"

// The client's common strings are English only. The generic type reads "Unknown": it is also what a
// list shows for a caller known only by a number.
std::wstring PhoneNumberTypesStrings::GetPhoneTypeString(VarnelUnified::PhoneNumberType type) {
    using VarnelUnified::PhoneNumberType;
    switch (type) {
    case PhoneNumberType::Work: return L"Work";
    case PhoneNumberType::Mobile: return L"Mobile";
    case PhoneNumberType::Home: return L"Home";
    case PhoneNumberType::Fax: return L"Fax";
    case PhoneNumberType::Pager: return L"Pager";
    case PhoneNumberType::Unknown:
    case PhoneNumberType::Other: break;
    }
    return L"Unknown";
}
