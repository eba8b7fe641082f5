// Ties an avatar image to a contact: the image shows the contact's photo at the binding's
// representation (or its default picture when there is none) with the two decorations that the
// picture functions give for the contact's presence. The binding redraws when the contact's photo
// or presence changes, on the UI thread. Implemented by the plug-in utilities; made, used and
// destroyed on the UI thread. The binding shares the image; destroying it disconnects it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lum/lumtypes.h"
#include "varnel/contact.h"
#include "varnel/presence.h"

class LumCroppedImage;

class LumCroppedImageBinding {
public:
    // The presence decoration for a presence (which may be empty). The flag says whether the image
    // shows the contact's photo (false: the default picture).
    using PresencePictureFunction =
        std::function<LumPicture(const std::shared_ptr<VarnelUnified::Presence>& presence, bool showsPhoto)>;
    using OutOfOfficePictureFunction = std::function<LumPicture(const std::shared_ptr<VarnelUnified::Presence>& presence)>;

    // Empty functions draw no decoration of their kind. Without a contact service the binding
    // shows whatever photo the contact has, without asking for one.
    LumCroppedImageBinding(std::shared_ptr<LumCroppedImage> image, std::string representation,
                           PresencePictureFunction presencePicture, OutOfOfficePictureFunction outOfOfficePicture,
                           std::shared_ptr<VarnelUnified::ContactService> contacts);
    ~LumCroppedImageBinding();
    LumCroppedImageBinding(const LumCroppedImageBinding&) = delete;
    LumCroppedImageBinding& operator=(const LumCroppedImageBinding&) = delete;

    // Shows `contact` (replacing any other) and follows its changes. Null disconnects.
    void connectContact(const std::shared_ptr<VarnelUnified::Contact>& contact);
    bool connected() const;
    // Stops following the contact; the image keeps what it shows.
    void disconnect();
    // The representation the next redraw fetches the photo at.
    void set_representation(const std::string& representation);
    const std::string& representation() const { return m_representation; }
    // Redraws photo and decorations with the current representation.
    void reloadPresenceImage();

private:
    struct State;
    void redraw();

    std::shared_ptr<LumCroppedImage> m_image;
    std::string m_representation;
    PresencePictureFunction m_presencePicture;
    OutOfOfficePictureFunction m_outOfOfficePicture;
    std::shared_ptr<VarnelUnified::ContactService> m_contacts;
    std::shared_ptr<VarnelUnified::Contact> m_contact;
    std::shared_ptr<State> m_state;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_photoSubscription;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_presenceSubscription;
};
