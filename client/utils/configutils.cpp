/*
 * Supplies fixed keys and values of settings as strings, and converts a product mode setting to a
 * number.
 */
#include "orlimutils/configutils.h"

#include "orlimutils/stringutils.h"
#include "varnel/config.h"

// The client's own spellings of its settings.
std::string ConfigUtils::FALSEStr() { return "FALSE"; }

// A missing setting counts as mode 0. Otherwise the text goes through toUnsignedShort before it
// widens to int, so the result is never negative.
int ConfigUtils::ProductMode::Converter(const std::shared_ptr<VarnelUnified::ConfigValue>& value) {
    return value ? orlim::toUnsignedShort(value->getValue()) : 0;
}

std::string CHSUtils::getAccessiblePresenceKey() { return "AccessiblePresence"; }
std::string CHSUtils::getEnableAccessiblePresenceValue() { return "Enabled"; }
std::string CHSUtils::getDisableAccessiblePresenceValue() { return "Disabled"; }
std::string CHSUtils::getShowPhotosKey() { return "ShowContactPhotos"; }
std::string CHSUtils::getTrueValue() { return "TRUE"; }
std::string CHSUtils::getFalseValue() { return "FALSE"; }
std::string CHSUtils::getPhotosFullView() { return "FullView"; }
std::string CHSUtils::getPhotosCompactView() { return "CompactView"; }
