/*
 * Keeps photos and weakly held contacts in two maps under one mutex, both keyed by the lowercased
 * URI. A change of a person goes through onUiThread, which looks up the followed contacts when it
 * runs rather than when it is queued, and applies the change to each with the mutex released, so a
 * listener may call back into the directory. Lookups hand out shared pointers, which stay valid
 * after a later replacement or clear().
 */
#include "client/services/contactdirectory.h"

#include <algorithm>
#include <cctype>

#include "client/win/messageloop.h"

namespace client {

ContactDirectory& ContactDirectory::instance() {
    static ContactDirectory directory;
    return directory;
}

std::string ContactDirectory::key(const std::string& uri) {
    std::string k = uri;
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

void ContactDirectory::clear() {
    std::lock_guard lock(m_mutex);
    m_photos.clear();
    m_followed.clear();
}

std::shared_ptr<const std::vector<unsigned char>> ContactDirectory::photo(const std::string& uri) const {
    if (uri.empty()) return nullptr;
    std::lock_guard lock(m_mutex);
    if (m_photos.empty()) return nullptr;
    auto it = m_photos.find(key(uri));
    return it == m_photos.end() ? nullptr : it->second;
}

void ContactDirectory::setPhoto(const std::string& uri, std::shared_ptr<const std::vector<unsigned char>> bytes) {
    if (uri.empty()) return;
    {
        // Held for this block only: onUiThread may run at once on this thread, and followed()
        // takes the same non-recursive mutex.
        std::lock_guard lock(m_mutex);
        // An empty vector counts as no photo, like null, so photo() does not return empty bytes.
        if (bytes && !bytes->empty())
            m_photos[key(uri)] = std::move(bytes);
        else
            m_photos.erase(key(uri));
    }
    onUiThread(uri, [](ContactData& contact) {
        if (!contact.photo) contact.photoChanged.raise();
    });
}

void ContactDirectory::follow(const std::shared_ptr<ContactData>& contact) {
    if (!contact || contact->uri.empty()) return;
    std::lock_guard lock(m_mutex);
    auto& list = m_followed[key(contact->uri)];
    bool known = false;
    // One pass drops the contacts that have died and notices whether this one is listed already,
    // so following twice keeps a single entry.
    std::erase_if(list, [&](const std::weak_ptr<ContactData>& weak) {
        auto live = weak.lock();
        known = known || live == contact;
        return !live;
    });
    if (!known) list.push_back(contact);
}

std::vector<std::shared_ptr<ContactData>> ContactDirectory::followed(const std::string& uri) const {
    std::vector<std::shared_ptr<ContactData>> live;
    std::lock_guard lock(m_mutex);
    auto it = m_followed.find(key(uri));
    if (it == m_followed.end()) return live;
    for (const auto& weak : it->second)
        if (auto contact = weak.lock()) live.push_back(contact);
    return live;
}

void ContactDirectory::onUiThread(const std::string& uri, std::function<void(ContactData&)> apply) {
    // The URI and the change are held by value, since a posted run happens after the caller has
    // returned.
    auto run = [this, uri, apply = std::move(apply)] {
        for (const auto& contact : followed(uri)) apply(*contact);
    };
    auto& loop = MessageLoop::instance();
    if (loop.isUiThread())
        run();
    else
        loop.post(std::move(run));
}

void ContactDirectory::rename(const std::string& uri, const std::string& displayName) {
    onUiThread(uri, [displayName](ContactData& contact) {
        contact.displayName = displayName;
        contact.displayNameChanged.raise();
    });
}

void ContactDirectory::changePresence(const std::string& uri, std::function<void(PresenceData&)> change) {
    // Contact objects may share one presence: each presence changes and announces once.
    auto done = std::make_shared<std::vector<PresenceData*>>();
    onUiThread(uri, [change = std::move(change), done](ContactData& contact) {
        if (!contact.presence) contact.presence = std::make_shared<PresenceData>();
        // Compared by address: two contacts pointing to one presence object get a single change
        // and a single announcement.
        if (std::find(done->begin(), done->end(), contact.presence.get()) != done->end()) return;
        done->push_back(contact.presence.get());
        change(*contact.presence);
        contact.presence->changed.raise();
    });
}

void ContactDirectory::setVistrelText(const std::string& uri, const std::string& text) {
    onUiThread(uri, [text](ContactData& contact) {
        contact.vistrelText = text;
        contact.vistrelChanged.raise();
    });
}

}  // namespace client
