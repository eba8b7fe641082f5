/*
 * Keeps one image showing a contact's photo together with its presence and out-of-office
 * decorations. connectContact subscribes to the photo and presence notifiers, requests the photo
 * and draws at once; later notifications move to the main thread and redraw. disconnect undoes
 * this, and runs before each new connection and on destruction.
 */
#include "pluginutils/lumcroppedimagebinding.h"

#include <atomic>
#include <cstdlib>

#include "client/utils/imagebindings.h"
#include "lum/lumcroppedimage.h"
#include "orlimutils/windowsmessagequeuehelper.h"

namespace {

std::atomic<long> g_liveBindings{0};

// The side in device pixels that a representation ("48x48") names; 0 when it names none.
int pixelsOf(const std::string& representation) {
    // For "48x48" parsing stops at the 'x' and gives 48. "48" has no 'x' and "2000x2000" exceeds
    // 1024, so both give 0.
    char* end = nullptr;
    const long side = std::strtol(representation.c_str(), &end, 10);
    return end && *end == 'x' && side > 0 && side <= 1024 ? static_cast<int>(side) : 0;
}

// The notifier may already have dropped the connection, hence the lock. The reset makes a second
// call do nothing.
void disconnectOne(std::weak_ptr<VarnelUnified::NotifierConnection>& subscription) {
    if (auto connection = subscription.lock(); connection && connection->isConnected()) connection->disconnect();
    subscription.reset();
}

}  // namespace

namespace client::utils {
long liveImageBindings() { return g_liveBindings; }
}  // namespace client::utils

// Notifications reach the binding through this: it forgets the binding when the binding stops
// following its contact, so a notification on its way runs nothing.
struct LumCroppedImageBinding::State {
    // A plain pointer without a lock: it is read on the main thread, so disconnecting and
    // destroying the binding belong there too.
    LumCroppedImageBinding* binding = nullptr;
};

LumCroppedImageBinding::LumCroppedImageBinding(std::shared_ptr<LumCroppedImage> image, std::string representation,
                                               PresencePictureFunction presencePicture,
                                               OutOfOfficePictureFunction outOfOfficePicture,
                                               std::shared_ptr<VarnelUnified::ContactService> contacts)
    : m_image(std::move(image)),
      m_representation(std::move(representation)),
      m_presencePicture(std::move(presencePicture)),
      m_outOfOfficePicture(std::move(outOfOfficePicture)),
      m_contacts(std::move(contacts)) {
    ++g_liveBindings;
}

LumCroppedImageBinding::~LumCroppedImageBinding() {
    disconnect();
    --g_liveBindings;
}

void LumCroppedImageBinding::connectContact(const std::shared_ptr<VarnelUnified::Contact>& contact) {
    disconnect();
    if (!contact) return;
    m_contact = contact;
    // Each connection gets a new state, so a redraw still queued for the previous contact cannot
    // act on this one.
    m_state = std::make_shared<State>();
    m_state->binding = this;
    // Notifiers may be raised on any thread; the image is drawn only on the UI thread.
    auto onChange = [weak = std::weak_ptr<State>(m_state)] {
        WindowsMessageQueueHelper::runOnMainThread([weak] {
            if (auto state = weak.lock(); state && state->binding) state->binding->redraw();
        });
    };
    if (auto notifier = contact->getPhotoChangedNotifier()) m_photoSubscription = notifier->connect(onChange);
    if (auto presence = contact->getPresence())
        if (auto notifier = presence->getChangedNotifier()) m_presenceSubscription = notifier->connect(onChange);
    // Requested after subscribing, so that a quick answer is not missed. The redraw below shows
    // what is available until then.
    if (m_contacts) m_contacts->requestContactPhoto(contact, m_representation);
    redraw();
}

bool LumCroppedImageBinding::connected() const { return m_contact != nullptr; }

void LumCroppedImageBinding::disconnect() {
    // Cleared before the reset because a running task may hold its own reference to the state.
    if (m_state) m_state->binding = nullptr;
    m_state.reset();
    disconnectOne(m_photoSubscription);
    disconnectOne(m_presenceSubscription);
    m_contact.reset();
}

// Requests the photo in the new size but does not redraw; the image follows with the next
// notification or reload.
void LumCroppedImageBinding::set_representation(const std::string& representation) {
    if (representation == m_representation) return;
    m_representation = representation;
    if (m_contact && m_contacts) m_contacts->requestContactPhoto(m_contact, m_representation);
}

void LumCroppedImageBinding::reloadPresenceImage() {
    if (m_contact) redraw();
}

void LumCroppedImageBinding::redraw() {
    if (!m_image || !m_contact) return;
    // The photo is set first because the presence picture depends on whether a photo is shown.
    const bool showsPhoto = m_image->setImage(m_contact->getPhoto(m_representation), pixelsOf(m_representation));
    const auto presence = m_contact->getPresence();
    m_image->setDecorations(m_presencePicture ? m_presencePicture(presence, showsPhoto) : nullptr,
                            m_outOfOfficePicture ? m_outOfOfficePicture(presence) : nullptr);
}
