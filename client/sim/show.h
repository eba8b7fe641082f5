// `show`: the Recents tab as text, read from what the client sees (the hub tab and its badge) and
// from the toolkit's windows (filters, rows, empty state, dial pad, detail view, open drop-down).
// UI thread.
#pragma once

#include <string>
#include <vector>

#include "win/win.h"

namespace chsim {

class Runner;

// The rows of the Recents list in list order (hidden ones too); empty when there is no list.
std::vector<HWND> listRows(Runner& runner);

// Notes which rows are selected now: a row that has been selected is "viewed" until it is replaced.
void noteViewedRows(Runner& runner);

std::string showText(Runner& runner);

}  // namespace chsim
