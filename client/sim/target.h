// The windows pointer steps and window expectations name: row N [part], item TEXT|N, object N,
// control N, text TEXT, or a named control (kind-filter, dialpad-button, ...).
#pragma once

#include <string>
#include <vector>

#include "win/win.h"

namespace chsim {

class Runner;

// Whether the words can name a window at all (the error, or empty): checked before the script runs.
std::string checkTargetWords(const std::vector<std::string>& words);
// The window the words name now, or null with `error` set.
HWND resolveTarget(Runner& runner, const std::vector<std::string>& words, std::string& error);

}  // namespace chsim
