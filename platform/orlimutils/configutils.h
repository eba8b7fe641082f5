// Configuration helpers of the client utilities: the texts and keys the client uses for its settings.
// Implemented by the client; any thread.
#pragma once

#include <memory>
#include <string>

namespace VarnelUnified {
class ConfigValue;
}

namespace ConfigUtils {

std::string FALSEStr();  // the client's "false" text

namespace ProductMode {
// The product mode a "ProductMode" value stands for (0 when there is no value).
int Converter(const std::shared_ptr<VarnelUnified::ConfigValue>& value);
}  // namespace ProductMode

}  // namespace ConfigUtils

// Keys and values of the call-history related settings.
namespace CHSUtils {

std::string getAccessiblePresenceKey();
std::string getEnableAccessiblePresenceValue();
std::string getDisableAccessiblePresenceValue();
std::string getShowPhotosKey();
std::string getTrueValue();
std::string getFalseValue();
std::string getPhotosFullView();
std::string getPhotosCompactView();

}  // namespace CHSUtils
