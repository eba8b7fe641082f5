// Texts for a contact's presence, as the client words them. Implemented by the plug-in utilities;
// any thread.
#pragma once

#include <memory>
#include <string>

#include "varnel/presence.h"

namespace PresenceUtils {

// The presence in words ("Available", "In a meeting", "Out of office", ...); empty for no presence
// or an unknown state. `withNote` adds the out-of-office note after a line feed when there is one.
std::wstring getPresenceText(const std::shared_ptr<VarnelUnified::Presence>& presence, bool withNote);

}  // namespace PresenceUtils
