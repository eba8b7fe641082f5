// The row's avatar, its alert marker and the contact's change subscriptions. Made lazily, when the
// row first comes into view.
#include "item/orlimcallhistoryitem.h"
#include "lum/lumapp.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"
#include "orlimutils/windowsmessagequeuehelper.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "pluginutils/notifiercallbackproxy.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"

namespace {

constexpr UINT kDefaultDpi = 96;

void disconnect(const std::weak_ptr<VarnelUnified::NotifierConnection>& subscription) {
    if (auto connection = subscription.lock(); connection && connection->isConnected()) connection->disconnect();
}

}  // namespace

void OrlimCallHistoryItem::LoadAvatar() {
    m_avatarImage = std::make_shared<LumCroppedImage>(true);
    if (m_avatarElement.m_hWnd) m_avatarImage->SubclassWindow(m_avatarElement.m_hWnd);

    UpdateNameText();
    if (HasAlert() && m_alertBox.m_hWnd) lumShowWindow(m_alertBox.m_hWnd, TRUE);

    const std::shared_ptr<OrlimCallHistoryPanel> panel = m_tabManager ? m_tabManager->GetPanel() : nullptr;
    UINT dpi = lumGetDPI(m_hWnd);
    if (dpi == 0) dpi = kDefaultDpi;
    CLumApp* app = CLumApp::GetCurrentSession();

    if (!m_contact) {
        if (panel && app)
            m_avatarImage->setDefaultAvatarImage(app->LoadPicture(g_resourceInstance, res::kPicAvatarPlaceholder, dpi));
        return;
    }

    if (auto notifier = m_contact->getDisplayNameChangedNotifier()) {
        // The contact may raise the change on any thread; the row's windows are touched only on the
        // UI thread, and only while the row (and with it the proxy) is alive.
        std::weak_ptr<NotifierCallbackProxy> proxy = m_callbackProxy;
        m_nameChangeSubscription = m_callbackProxy->connect(*notifier, [this, proxy] {
            WindowsMessageQueueHelper::runOnMainThread([this, proxy] {
                if (proxy.lock()) OnDisplayNameChanged();
            });
        });
    }
    if (panel && app)
        m_avatarImage->setDefaultAvatarImage(app->LoadPicture(g_resourceInstance, res::kPicAvatarSpace32, dpi));

    const auto presence = m_contact->getPresence();
    if (auto notifier = presence ? presence->getChangedNotifier() : nullptr) {
        // Weak: the presence's notifier keeps the callback, a strong contact there would keep itself.
        std::weak_ptr<VarnelUnified::Contact> contact = m_contact;
        std::weak_ptr<NotifierCallbackProxy> proxy = m_callbackProxy;
        m_presenceSubscription = m_callbackProxy->connect(*notifier, [this, proxy, contact] {
            WindowsMessageQueueHelper::runOnMainThread([this, proxy, contact] {
                if (!proxy.lock()) return;
                if (auto changed = contact.lock()) OnContactChanged(changed);
            });
        });
    }
}

bool OrlimCallHistoryItem::HasAlert() const {
    const auto presence = m_contact ? m_contact->getPresence() : nullptr;
    return presence && presence->hasAlert();
}

void OrlimCallHistoryItem::OnContactChanged(const std::shared_ptr<VarnelUnified::Contact>& contact) {
    if (m_destroyed || !contact || !m_contact) return;
    if (orlim::caseInsensitiveStringEquals(contact->getUri(), m_contact->getUri())) UpdateAlertIcon(IsHoverMode());
}

void OrlimCallHistoryItem::OnDisplayNameChanged() {
    if (!m_destroyed) UpdateNameText();
}

void OrlimCallHistoryItem::UpdateAlertIcon(bool hoverMode) {
    if (!m_alertBox.m_hWnd) return;
    lumShowWindow(m_alertBox.m_hWnd, HasAlert() && !hoverMode ? TRUE : FALSE);
}

void OrlimCallHistoryItem::OnDpiChanged(UINT) {}

void OrlimCallHistoryItem::UnbindAvatar() {
    disconnect(m_nameChangeSubscription);
    disconnect(m_presenceSubscription);
}
