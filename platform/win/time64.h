// Broken-down local time as the C runtime's _mktime64/_localtime64_s use it. Implemented by the client.
#pragma once

#include <cstdint>
#include <ctime>

#if !defined(_WIN32)  // the C runtime declares them in <time.h> there
extern "C" {
std::int64_t _mktime64(std::tm* localTime);
int _localtime64_s(std::tm* result, const std::int64_t* time);
}
#endif
