// What the stand-in client knows of people beyond single contact objects: a photo per URI (so every
// contact object of a person shows it, also those the history store makes afresh) and the contact
// objects someone follows, per URI, so that a change of the person reaches each of them. Changes are
// delivered through the contacts' notifiers on the UI thread. One per process, emptied when a
// client starts; lookups from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/services/objects.h"

namespace client {

class ContactDirectory {
public:
    static ContactDirectory& instance();

    // Forgets every photo and every followed contact.
    void clear();

    // The photo kept for `uri` (URIs compare ignoring ASCII case), or null.
    std::shared_ptr<const std::vector<unsigned char>> photo(const std::string& uri) const;
    // Keeps `bytes` (null: none) as the person's photo and tells the followed contacts of the URI
    // that have no photo of their own.
    void setPhoto(const std::string& uri, std::shared_ptr<const std::vector<unsigned char>> bytes);

    // Remembers `contact` (weakly) under its URI; contacts without a URI are not kept.
    void follow(const std::shared_ptr<ContactData>& contact);
    // The live followed contacts of `uri`, oldest first.
    std::vector<std::shared_ptr<ContactData>> followed(const std::string& uri) const;

    // Changes of a person, applied to every followed contact of the URI and then announced through
    // each contact's (or presence's) notifier. On the UI thread at once, else queued there.
    void rename(const std::string& uri, const std::string& displayName);
    // `change` edits the contact's presence, made when the contact had none.
    void changePresence(const std::string& uri, std::function<void(PresenceData&)> change);
    void setVistrelText(const std::string& uri, const std::string& text);

private:
    static std::string key(const std::string& uri);
    // Runs `apply` on each followed contact of `uri` on the UI thread.
    void onUiThread(const std::string& uri, std::function<void(ContactData&)> apply);

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>> m_photos;
    std::map<std::string, std::vector<std::weak_ptr<ContactData>>> m_followed;
};

}  // namespace client
