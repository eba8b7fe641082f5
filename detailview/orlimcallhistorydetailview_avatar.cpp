// The detail view's avatar: its binding to the shown contact, the presence decoration and line, and
// the Vistrel button that follows the contact's Vistrel text.
#include "detailview/orlimcallhistorydetailview.h"
#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "orlimutils/windowsmessagequeuehelper.h"
#include "plugin/globals.h"
#include "pluginutils/lumcroppedimagebinding.h"
#include "pluginutils/notifiercallbackproxy.h"
#include "pluginutils/presenceutils.h"
#include "resources/ids.h"
#include "varnel/presence.h"

namespace {

// Pictures of m_pictures, in their order.
enum PictureIndex : std::size_t {
    // Counting starts at 0, so kOutOfOffice is 6, the last of the seven slots. A new entry needs a
    // larger m_pictures and its resource id at the same position in kPictureIds.
    kSelfAvatar,
    kSelfAvatarOutline,
    kInAMeeting,
    kOnACall,
    kPresenting,
    kDoNotDisturb,
    kOutOfOffice,
};

// The presence line's icon in the classic style, by presence state; 0: none.
UINT classicPresenceIcon(std::int32_t state) {
    // States 1 and 4 share one picture. A state not listed, such as the 5 that GetPresencePicture
    // handles, gives 0 and so no icon.
    switch (state) {
    case 0: return res::kPicPresenceAvailable;
    case 1: return res::kPicPresenceAway;
    case 2: return res::kPicPresenceBusy;
    case 3: return res::kPicPresenceOffline;
    case 4: return res::kPicPresenceAway;
    default: return 0;
    }
}

}  // namespace

void OrlimCallHistoryDetailView::ConnectAvatar() {
    // Otherwise GetPresenceText would go on returning the last contact's presence.
    if (!m_currentContact) m_presenceText.clear();
    // Called with a null contact too, since that is how the binding lets go of the last one.
    if (m_avatarBinding) m_avatarBinding->connectContact(m_currentContact);
}

LumPicture OrlimCallHistoryDetailView::GetPresencePicture(const std::shared_ptr<VarnelUnified::Presence>& presence,
                                                          bool focused) {
    // Stored before any test, so GetPresenceText is current even when no picture is returned.
    m_presenceText = PresenceUtils::getPresenceText(presence, false);
    if (m_currentContact && m_presenceButton.m_hWnd) {
        if (!m_presenceStyleFlag) {
            const auto status = m_currentContact->getPresence();
            // A missing presence or an unlisted state gives icon 0, and the empty picture set
            // below then removes the previous icon.
            const UINT icon = status ? classicPresenceIcon(status->getState()) : 0;
            CLumApp* app = CLumApp::GetCurrentSession();
            m_presenceButton.SetForePic(icon && app ? app->LoadPicture(g_resourceInstance, icon, CurrentDpi())
                                                    : LumPicture());
        }
        m_presenceButton.SetWindowText(m_presenceText);
    }
    // In the classic style the icon beside the text is the only sign of presence; the avatar gets
    // no decoration.
    if (!m_presenceStyleFlag || !presence) return nullptr;
    switch (presence->getState()) {
    case 0: return m_pictures[focused ? kSelfAvatarOutline : kSelfAvatar];
    case 1:
        // A meeting or calendar event outranks a call: someone on a call during a meeting gets
        // kInAMeeting.
        if (presence->isInMeeting() || presence->isInCalendarEvent()) return m_pictures[kInAMeeting];
        return presence->isOnCall() ? m_pictures[kOnACall] : nullptr;
    case 2: return m_pictures[presence->isPresenting() ? kPresenting : kDoNotDisturb];
    case 5: return m_pictures[kOutOfOffice];
    default: return nullptr;
    }
}

LumPicture OrlimCallHistoryDetailView::GetOutOfOfficePicture(
    const std::shared_ptr<VarnelUnified::Presence>& presence) const {
    // The text decides, not the state: a person in state 0 with an out-of-office text still gets
    // the picture.
    return presence && !presence->getOutOfOfficeText().empty() ? m_pictures[kOutOfOffice] : nullptr;
}

void OrlimCallHistoryDetailView::SubscribeInsights() {
    if (!m_currentContact || !m_callbackProxy) return;
    // A contact without a notifier gets no subscription, but the button is still set from its
    // present text below.
    if (auto notifier = m_currentContact->getVistrelChangedNotifier()) {
        // Weak: the contact's notifier keeps the callback; the proxy stops it once the view is gone.
        std::weak_ptr<VarnelUnified::Contact> weakContact = m_currentContact;
        std::weak_ptr<NotifierCallbackProxy> proxy = m_callbackProxy;
        m_insightsSubscription = m_callbackProxy->connect(*notifier, [this, proxy, weakContact] {
            // The update touches a window and m_currentContact, so it is moved to the main thread.
            WindowsMessageQueueHelper::runOnMainThread([this, proxy, weakContact] {
                // Tested when the queued call runs, because the view may have gone since it was
                // queued; this may be used only after the lock succeeds.
                if (!proxy.lock()) return;
                // The selection may have moved on in the meantime, and a late change of the last
                // contact must not set this record's button.
                if (auto contact = weakContact.lock(); contact && contact == m_currentContact)
                    SetInsightsButtonVisible(contact->getVistrelText());
            });
        });
    }
    // The notifier reports changes only, so the text already known is applied at once. This also
    // replaces the button state left by the last contact.
    SetInsightsButtonVisible(m_currentContact->getVistrelText());
}

void OrlimCallHistoryDetailView::CancelInsightsSubscription() {
    // An expired or already disconnected subscription is accepted, so ShowRecord, OnDestroy and
    // the destructor can call this in any state.
    if (auto subscription = m_insightsSubscription.lock(); subscription && subscription->isConnected())
        subscription->disconnect();
    m_insightsSubscription.reset();
}

void OrlimCallHistoryDetailView::SetInsightsButtonVisible(const std::string& vistrelText) {
    if (m_vistrelButton.m_hWnd) lumShowWindow(m_vistrelButton, vistrelText.empty() ? FALSE : TRUE);
}
