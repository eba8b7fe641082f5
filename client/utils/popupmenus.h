// Steering of the client's popup menus: what the user will choose in the next menu shown. UI thread.
#pragma once

#include <string>

#include "com/com.h"

namespace client {

// The command id chosen in the next popup menu (0: the user closes it without a choice). Choices
// queue up, one per menu shown; an id the menu does not hold counts as no choice.
void queuePopupMenuChoice(LONG commandId);
// The item with this text (exact), whatever its id; no such item counts as no choice.
void queuePopupMenuChoice(const std::wstring& itemText);
void clearPopupMenuChoices();

}  // namespace client
