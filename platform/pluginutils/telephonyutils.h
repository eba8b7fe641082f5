// Telephony helpers of the plug-in utilities. Implemented by the client; UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "varnel/telephony.h"

namespace VarnelUnified {
class ServiceFactory;
}  // namespace VarnelUnified

namespace TelephonyUtils {

// Telephony is available for the logged-in user (false without a factory).
bool isDrovoOrP2PEnabled(VarnelUnified::ServiceFactory* factory);
bool IsMultiline(const std::shared_ptr<VarnelUnified::TelephonyService>& telephony);
// The client's lines in its order, without empty entries. Empty when there is no telephony service
// or it knows no lines (yet).
std::vector<std::shared_ptr<VarnelUnified::TelephonyLine>> GetLines(VarnelUnified::ServiceFactory* factory);
std::shared_ptr<VarnelUnified::TelephonyLine> GetPrimaryLine(VarnelUnified::ServiceFactory* factory);
std::int32_t GetPrimaryLineID(VarnelUnified::ServiceFactory* factory);
// Usable lines only.
std::shared_ptr<VarnelUnified::TelephonyLine> GetLineByID(VarnelUnified::ServiceFactory* factory, std::uint32_t id);
// Whatever the line's status.
std::shared_ptr<VarnelUnified::TelephonyLine> GetLineByIDWithAllStatus(VarnelUnified::ServiceFactory* factory,
                                                                       std::uint32_t id);
bool getStartCallWithVideo(VarnelUnified::ServiceFactory* factory);

}  // namespace TelephonyUtils
