// The client's time-format setting: 12-hour clock with AM/PM (the default) or 24-hour clock. Set by
// the client (tests and scripts steer it); read by the time texts. Any thread.
#pragma once

namespace client {

void setUse24HourClock(bool on);
bool use24HourClock();

}  // namespace client
