// The built-in demo: a morning at the office, as a scenario script (so it reads like one).
#pragma once

#include <filesystem>
#include <string>

namespace chsim {

// The demo's script text.
const std::string& demoScript();

// Where the demo keeps its history file and snapshots: $XDG_DATA_HOME/chsim, else
// ~/.local/share/chsim (made when missing).
std::filesystem::path demoDataDir();

// Deletes the demo's history file and what the store keeps beside it (its journals), so the next
// run starts empty. False, with the reason, when a file is there and cannot be deleted.
bool forgetDemoHistory(const std::filesystem::path& database, std::string& error);

}  // namespace chsim
