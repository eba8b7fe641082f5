// Checks that look across a script's lines: batches begun and ended, marks named before a step looks
// back to them, ids ($plugin) named only after a step that gives them.
#pragma once

#include <vector>

#include "client/sim/verb.h"

namespace chsim {

void checkAcrossSteps(const std::vector<Step>& steps, std::vector<ScriptError>& errors);

}  // namespace chsim
