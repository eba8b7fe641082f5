// Time conversions of the client utilities. Implemented by the client; any thread.
#pragma once

#include <cstdint>

namespace TimeUtils {
// Microseconds since the epoch to seconds (rounded toward negative infinity).
std::int64_t MicrosecondsToTime_t(std::int64_t microseconds);
}
