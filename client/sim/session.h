// What the runner checks before a step: the client state the verb declares it needs.
#pragma once

#include <string>

#include "client/sim/verb.h"

namespace chsim {

class Runner;

// Why the step cannot run now ("click: no tab yet: `boot`, `hub` or `tab area` comes first"), or empty.
std::string unmetNeed(Runner& runner, const Step& step);
// The same for one need of a verb that needs it only at times.
std::string unmetNeed(Runner& runner, const std::string& verb, Need need);

}  // namespace chsim
