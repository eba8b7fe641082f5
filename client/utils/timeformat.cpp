/*
 * Holds the clock setting in one atomic value, readable and writable without a lock.
 */
#include "client/utils/timeformat.h"

#include <atomic>

namespace client {
namespace {

std::atomic<HourClock> g_hourClock{HourClock::Language};

}  // namespace

void setHourClock(HourClock clock) { g_hourClock = clock; }
HourClock hourClock() { return g_hourClock; }
// Off means Twelve, not a return to Language.
void setUse24HourClock(bool on) { g_hourClock = on ? HourClock::TwentyFour : HourClock::Twelve; }

}  // namespace client
