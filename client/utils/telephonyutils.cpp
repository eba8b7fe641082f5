/*
 * Answers questions about telephony and its lines by asking the factory's services anew on every
 * call, keeping no state. A missing factory, service, line list or setting counts as false, empty,
 * null or 0, so callers need no checks of their own beforehand. The lookups by id and the primary
 * line all build on the filtered list from GetLines.
 */
#include "pluginutils/telephonyutils.h"

#include "orlimutils/stringutils.h"
#include "varnel/config.h"
#include "varnel/servicefactory.h"
#include "varnel/telephony.h"

namespace {

// The one status that makes GetLineByID withhold a line.
constexpr std::int32_t kLineUnusable = 7;

std::shared_ptr<VarnelUnified::TelephonyService> telephonyOf(VarnelUnified::ServiceFactory* factory) {
    return factory ? factory->getTelephonyService() : nullptr;
}

}  // namespace

bool TelephonyUtils::isDrovoOrP2PEnabled(VarnelUnified::ServiceFactory* factory) {
    auto telephony = telephonyOf(factory);
    return telephony && telephony->isTelephonyEnabled();
}

bool TelephonyUtils::IsMultiline(const std::shared_ptr<VarnelUnified::TelephonyService>& telephony) {
    return telephony && telephony->isMultiline();
}

std::vector<std::shared_ptr<VarnelUnified::TelephonyLine>> TelephonyUtils::GetLines(
    VarnelUnified::ServiceFactory* factory) {
    std::vector<std::shared_ptr<VarnelUnified::TelephonyLine>> out;
    auto telephony = telephonyOf(factory);
    auto lines = telephony ? telephony->getLines() : nullptr;
    if (!lines) return out;
    // Without empty entries: callers index the list and read every line.
    for (const auto& line : *lines)
        if (line) out.push_back(line);
    return out;
}

std::shared_ptr<VarnelUnified::TelephonyLine> TelephonyUtils::GetLineByIDWithAllStatus(
    VarnelUnified::ServiceFactory* factory, std::uint32_t id) {
    // The entries need no null check here because GetLines has dropped the empty ones. The first
    // match wins.
    for (const auto& line : GetLines(factory))
        if (line->getId() == id) return line;
    return nullptr;
}

std::shared_ptr<VarnelUnified::TelephonyLine> TelephonyUtils::GetLineByID(VarnelUnified::ServiceFactory* factory,
                                                                          std::uint32_t id) {
    // The status is tested after the search: an unusable match gives null, and no further line
    // with that id is tried.
    auto line = GetLineByIDWithAllStatus(factory, id);
    return line && line->getStatus() != kLineUnusable ? line : nullptr;
}

std::shared_ptr<VarnelUnified::TelephonyLine> TelephonyUtils::GetPrimaryLine(VarnelUnified::ServiceFactory* factory) {
    auto telephony = telephonyOf(factory);
    if (!telephony) return nullptr;
    // Looks the line up whatever its status, so an unusable primary line is still returned and
    // does not trigger the fallback.
    if (auto line = GetLineByIDWithAllStatus(factory, telephony->getPrimaryLineId())) return line;
    // The client falls back to its first line when the primary one is gone.
    auto lines = GetLines(factory);
    return lines.empty() ? nullptr : lines.front();
}

std::int32_t TelephonyUtils::GetPrimaryLineID(VarnelUnified::ServiceFactory* factory) {
    auto line = GetPrimaryLine(factory);
    return line ? static_cast<std::int32_t>(line->getId()) : 0;
}

bool TelephonyUtils::getStartCallWithVideo(VarnelUnified::ServiceFactory* factory) {
    auto config = factory ? factory->getConfigService() : nullptr;
    auto value = config ? config->getConfigValue("StartCallWithVideo") : nullptr;
    // Only "true", in any letter case, turns video on; "1" or "yes" counts as off.
    return value && orlim::caseInsensitiveStringEquals(value->getValue(), "TRUE");
}
