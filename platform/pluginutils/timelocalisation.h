// Time texts of the plug-in utilities, relative to the client's clock and in its UI language.
// Implemented by the client; UI thread.
#pragma once

#include <cstdint>
#include <string>

namespace TimeLocalisation {

// The text a list shows for `time` (seconds since the epoch): today's time, "Yesterday", a weekday
// within the last week, or the date; date and time are separated by a line feed. The clock is 12- or
// 24-hour as the client is set. `outFlag` may be null and is not relied on; `flag` is passed as false.
std::wstring ConvertDateTimeToWString(std::int64_t time, bool* outFlag, bool flag);

}  // namespace TimeLocalisation
