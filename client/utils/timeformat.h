// The client's time-format setting: the UI language's clock (the default), or a 12-hour clock with
// AM/PM or a 24-hour clock whatever the language. Set by the client (tests and scripts steer it);
// read by the time texts. Any thread.
#pragma once

namespace client {

enum class HourClock { Language, Twelve, TwentyFour };
void setHourClock(HourClock clock);
HourClock hourClock();

// Twelve or TwentyFour.
void setUse24HourClock(bool on);

}  // namespace client
