// Time texts of the plug-in utilities, relative to the client's clock and in its UI language.
// Implemented by the client; UI thread.
#pragma once

#include <cstdint>
#include <string>

namespace TimeLocalisation {

// The text a list shows for `time` (seconds since the epoch), by the local day it falls on:
//   today                   "10:32 AM"                 (the time alone)
//   yesterday               "Yesterday" LF "10:32 AM"
//   two to six days ago     "Monday" LF "10:32 AM"
//   older, or in the future "3/14/2025" LF "10:32 AM"  (month/day/year)
// The clock is 12-hour with AM/PM or 24-hour ("10:32", "09:05") as the client is set. `outFlag` may
// be null; it is set to whether the text is today's form. `flag` is passed as false and not read.
std::wstring ConvertDateTimeToWString(std::int64_t time, bool* outFlag, bool flag);

}  // namespace TimeLocalisation
