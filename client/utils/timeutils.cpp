/*
 * Converts microseconds to whole seconds, rounding down, so -1 microsecond gives -1, not 0.
 */
#include "orlimutils/timeutils.h"

std::int64_t TimeUtils::MicrosecondsToTime_t(std::int64_t microseconds) {
    constexpr std::int64_t kPerSecond = 1'000'000;
    std::int64_t seconds = microseconds / kPerSecond;
    if (microseconds % kPerSecond < 0) --seconds;
    return seconds;
}
