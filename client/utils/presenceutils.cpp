/*
 * Words a presence for display: its state picks the text, flags on the presence can replace it
 * with a more specific one, and the out-of-office note follows after a line break when asked for.
 */
#include "pluginutils/presenceutils.h"

#include "orlimutils/stringutils.h"

namespace PresenceUtils {

std::wstring getPresenceText(const std::shared_ptr<VarnelUnified::Presence>& presence, bool withNote) {
    if (!presence) return {};
    using S = VarnelUnified::PresenceState;
    std::wstring text;
    switch (static_cast<S>(presence->getState())) {
    case S::Available: text = L"Available"; break;
    case S::Away:
        // Meeting or calendar event wins over a call: with both, the text is "In a meeting".
        text = presence->isInMeeting() || presence->isInCalendarEvent() ? L"In a meeting"
               : presence->isOnCall()                                   ? L"In a call"
                                                                        : L"Away";
        break;
    case S::Busy: text = presence->isPresenting() ? L"Presenting" : L"Busy"; break;
    case S::Offline: text = L"Offline"; break;
    case S::BeRightBack: text = L"Be right back"; break;
    case S::OutOfOffice: text = L"Out of office"; break;
    // Returns before the note is looked at, so a note never appears without a state text.
    default: return {};
    }
    if (withNote) {
        const std::string note = presence->getOutOfOfficeText();
        if (!note.empty()) text += L"\n" + orlim::toWideString(note);
    }
    return text;
}

}  // namespace PresenceUtils
