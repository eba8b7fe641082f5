// The row's avatar, its presence decorations, its alert marker and the contact's change
// subscriptions. Made lazily, when the row first comes into view.
#include "item/orlimcallhistoryitem.h"
#include "lum/lumapp.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "orlimutils/fileutils.h"
#include "orlimutils/stringutils.h"
#include "orlimutils/windowsmessagequeuehelper.h"
#include "panel/orlimcallhistorypanel.h"
#include "pluginutils/lumcroppedimagebinding.h"
#include "pluginutils/notifiercallbackproxy.h"
#include "tab/orlimcallhistorytabmanager.h"
#include "varnel/presence.h"

namespace {

constexpr UINT kDefaultDpi = 96;
constexpr int kAvatarSize = 32;
constexpr std::int32_t kNoPresenceState = static_cast<std::int32_t>(VarnelUnified::PresenceState::Unknown);
// The panel's presence picture slots the row uses.
constexpr std::size_t kSlotOutOfOffice = 4;
constexpr std::size_t kSlotContactAvatar = 7;
constexpr std::size_t kSlotNoContactAvatar = 9;

// An expired subscription fails to lock and an ended one fails isConnected, so a repeated call
// does nothing.
void disconnect(const std::weak_ptr<VarnelUnified::NotifierConnection>& subscription) {
    if (auto connection = subscription.lock(); connection && connection->isConnected()) connection->disconnect();
}

}  // namespace

std::string OrlimCallHistoryItem::AvatarRepresentation() const {
    // Zero stands for both no window yet and a DPI the toolkit could not tell; either way the
    // identifier is built for 96.
    UINT dpi = m_hWnd ? lumGetDPI(m_hWnd) : 0;
    if (dpi == 0) dpi = kDefaultDpi;
    return FileUtils::getDpiAppropriateAvatarIdentifier(dpi, kAvatarSize);
}

void OrlimCallHistoryItem::LoadAvatar() {
    m_avatarImage = std::make_shared<LumCroppedImage>(true);
    if (m_avatarElement.m_hWnd) m_avatarImage->SubclassWindow(m_avatarElement.m_hWnd);

    // Name and alert come before the contact check, so a row without a contact still gets its name
    // text.
    UpdateNameText();
    if (HasAlert() && m_alertBox.m_hWnd) lumShowWindow(m_alertBox.m_hWnd, TRUE);

    const std::shared_ptr<OrlimCallHistoryPanel> panel = m_tabManager ? m_tabManager->GetPanel() : nullptr;
    // Without a contact there is nothing to bind or subscribe to: the row keeps the slot 9
    // picture, and m_avatarBinding is not made here.
    if (!m_contact) {
        if (panel) m_avatarImage->setDefaultAvatarImage(panel->GetPresencePictureSlot(kSlotNoContactAvatar));
        return;
    }

    // Made for the first subscription: most rows never come into view.
    if (!m_callbackProxy) m_callbackProxy = std::make_shared<NotifierCallbackProxy>();
    if (auto notifier = m_contact->getDisplayNameChangedNotifier()) {
        // The contact may raise the change on any thread; the row's windows are touched only on the
        // UI thread, and only while the row (and with it the proxy) is alive.
        std::weak_ptr<NotifierCallbackProxy> proxy = m_callbackProxy;
        // The proxy is captured weakly and locked only inside the main-thread task. That task may
        // run after the row has gone, so `this` must not be touched before the lock succeeds.
        m_nameChangeSubscription = m_callbackProxy->connect(*notifier, [this, proxy] {
            WindowsMessageQueueHelper::runOnMainThread([this, proxy] {
                if (proxy.lock()) OnDisplayNameChanged();
            });
        });
    }

    const std::string representation = AvatarRepresentation();
    if (!panel) {
        // The picture callbacks and the contact service depend on the panel. Without it the
        // binding gets null for all three and no default picture is set.
        m_avatarBinding = std::make_shared<LumCroppedImageBinding>(m_avatarImage, representation, nullptr, nullptr, nullptr);
    } else {
        m_avatarBinding = std::make_shared<LumCroppedImageBinding>(
            m_avatarImage, representation,
            [this](const std::shared_ptr<VarnelUnified::Presence>& presence, bool flag) {
                return GetPresencePicture(presence, flag);
            },
            [this](const std::shared_ptr<VarnelUnified::Presence>& presence) { return GetOutOfOfficePicture(presence); },
            panel->GetContactService());
        m_avatarImage->setDefaultAvatarImage(panel->GetPresencePictureSlot(kSlotContactAvatar));
    }
    // Connected only after the default picture is set in the panel case.
    m_avatarBinding->connectContact(m_contact);

    const auto presence = m_contact->getPresence();
    if (auto notifier = presence ? presence->getChangedNotifier() : nullptr) {
        // Weak: the presence's notifier keeps the callback, a strong contact there would keep itself.
        std::weak_ptr<VarnelUnified::Contact> contact = m_contact;
        std::weak_ptr<NotifierCallbackProxy> proxy = m_callbackProxy;
        m_presenceSubscription = m_callbackProxy->connect(*notifier, [this, proxy, contact] {
            WindowsMessageQueueHelper::runOnMainThread([this, proxy, contact] {
                // Two separate checks: the proxy tells whether the row still lives, the contact
                // whether the one subscribed for still does. A change that arrives after either
                // has gone is dropped.
                if (!proxy.lock()) return;
                if (auto changed = contact.lock()) OnContactChanged(changed);
            });
        });
    }
}

bool OrlimCallHistoryItem::HasAlert() const {
    // A missing contact and a missing presence both count as no alert, so callers need no null
    // checks of their own.
    const auto presence = m_contact ? m_contact->getPresence() : nullptr;
    return presence && presence->hasAlert();
}

bool OrlimCallHistoryItem::ShouldShowPresence(const std::shared_ptr<VarnelUnified::Presence>& presence) const {
    if (!m_contact || m_suppressPresence || m_contact->getUri().empty()) return false;
    // A null presence is given the Unknown state, so one comparison turns down both a missing and
    // an unknown presence.
    return (presence ? presence->getState() : kNoPresenceState) != kNoPresenceState;
}

LumPicture OrlimCallHistoryItem::GetPresencePicture(const std::shared_ptr<VarnelUnified::Presence>& presence,
                                                    bool flag) const {
    // A null picture means no decoration. The row's own conditions are asked first, so a
    // suppressed presence never reaches the panel.
    if (!ShouldShowPresence(presence)) return nullptr;
    const std::shared_ptr<OrlimCallHistoryPanel> panel = m_tabManager ? m_tabManager->GetPanel() : nullptr;
    return panel ? panel->GetPresencePicture(presence, flag) : nullptr;
}

LumPicture OrlimCallHistoryItem::GetOutOfOfficePicture(const std::shared_ptr<VarnelUnified::Presence>& presence) const {
    // Depends on the out-of-office text alone: ShouldShowPresence is not asked here, so
    // m_suppressPresence does not hide this picture.
    if (!presence || presence->getOutOfOfficeText().empty()) return nullptr;
    const std::shared_ptr<OrlimCallHistoryPanel> panel = m_tabManager ? m_tabManager->GetPanel() : nullptr;
    return panel ? panel->GetPresencePictureSlot(kSlotOutOfOffice) : nullptr;
}

void OrlimCallHistoryItem::OnContactChanged(const std::shared_ptr<VarnelUnified::Contact>& contact) {
    if (m_destroyed || !contact || !m_contact) return;
    // The changed contact is matched by URI, ignoring case, not by pointer: another object for the
    // same URI still updates the marker, one with a different URI does not.
    if (orlim::caseInsensitiveStringEquals(contact->getUri(), m_contact->getUri())) UpdateAlertIcon(IsHoverMode());
}

void OrlimCallHistoryItem::OnDisplayNameChanged() {
    if (!m_destroyed) UpdateNameText();
}

void OrlimCallHistoryItem::UpdateAlertIcon(bool hoverMode) {
    if (!m_alertBox.m_hWnd) return;
    // The condition groups as (HasAlert() && !hoverMode): the marker gives way in hover mode even
    // while the alert lasts.
    lumShowWindow(m_alertBox.m_hWnd, HasAlert() && !hoverMode ? TRUE : FALSE);
}

// The message's DPI is ignored, since AvatarRepresentation asks the window again. The new
// representation must be set before the reload, or the picture would be fetched for the old size.
// A row whose avatar was not bound has nothing to refresh.
void OrlimCallHistoryItem::OnDpiChanged(UINT) {
    if (!m_avatarBinding) return;
    m_avatarBinding->set_representation(AvatarRepresentation());
    m_avatarBinding->reloadPresenceImage();
}

// Works for a row that never loaded its avatar too: the binding is then null and both
// subscriptions are empty.
void OrlimCallHistoryItem::UnbindAvatar() {
    if (m_avatarBinding && m_avatarBinding->connected()) m_avatarBinding->disconnect();
    disconnect(m_nameChangeSubscription);
    disconnect(m_presenceSubscription);
}
