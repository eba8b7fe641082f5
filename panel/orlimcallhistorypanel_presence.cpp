// Presence of the rows on screen: subscribe what comes into view, drop what leaves, and the
// presence pictures the rows draw.
#include "item/orlimcallhistoryitem.h"
#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "resources/ids.h"
#include "varnel/presence.h"

namespace {

constexpr UINT kDefaultDpi = 96;

// Picture ids per slot for the classic and the newer presence style; 0: not loaded.
constexpr UINT kClassicPictures[10] = {res::kPicPresenceAvailable, res::kPicPresenceAway, res::kPicPresenceBusy,
                                       res::kPicPresenceOffline,   res::kPicSprellOutOfOffice, 0,
                                       0,                          res::kPicAvatarSpace32, 0,
                                       res::kPicAvatarPlaceholder};
constexpr UINT kNewStylePictures[10] = {res::kPicSprellAvailable,   res::kPicSprellPresenting, res::kPicSprellDnd, 0,
                                        res::kPicSprellOutOfOffice, res::kPicSprellInAMeeting, res::kPicSprellOnACall,
                                        res::kPicAvatarSpace32,     res::kPicAvatarInitialActiveBg,
                                        res::kPicAvatarPlaceholder};

}  // namespace

// Compares the rows now in view with m_subscribedContacts and changes only the difference. Without
// force, only contacts of rows that entered or left are considered. With force, the whole
// subscribed set is checked against the visible one, which also finds contacts whose rows are no
// longer in the list.
void OrlimCallHistoryPanel::UpdateVisiblePresence(float position, bool force) {
    if (!m_presenceSubscriber) return;
    m_enteredPositions.clear();
    m_leftPositions.clear();
    m_enteredContacts.clear();
    m_leftContacts.clear();
    const int count = m_listCtrl.GetItemCount();
    m_presenceSubscriber->calculateVisibleContacts(static_cast<int>(kRowHeight), position, m_scrollBoxRect.bottom - m_scrollBoxRect.top,
                                                   count, m_enteredPositions, m_leftPositions);
    // Ends the common case cheaply, such as a small scroll that brings no new row into view. A
    // forced call goes on, because the contacts behind the same positions may have changed.
    if (m_enteredPositions.empty() && m_leftPositions.empty() && !force) return;

    // Positions are list positions: the panel's rows are the list's items in the same order.
    auto rowAt = [&](std::int32_t index) -> OrlimCallHistoryItem* {
        // The sign is tested before the cast, since -1 would turn into a huge index. A slot whose
        // window is already destroyed counts as having no row.
        const RowList::Slot* slot = index < 0 ? nullptr : m_rows.at(static_cast<std::size_t>(index));
        return slot && lumIsWindow(slot->window) ? slot->row : nullptr;
    };
    if (!force) {
        for (std::int32_t index : m_enteredPositions)
            if (OrlimCallHistoryItem* row = rowAt(index)) {
                if (!row->HasAvatarImage()) row->LoadAvatar();
                if (row->GetContact()) m_enteredContacts.insert(row->GetContact());
            }
        for (std::int32_t index : m_leftPositions)
            if (OrlimCallHistoryItem* row = rowAt(index); row && row->GetContact()) m_leftContacts.insert(row->GetContact());
    }
    m_visibleContacts.clear();
    // The range is half open: end() itself is not visited. This set is built in both modes,
    // because the unsubscribe decisions below depend on it.
    for (std::int32_t index = m_presenceSubscriber->first(); index < m_presenceSubscriber->end(); ++index)
        if (OrlimCallHistoryItem* row = rowAt(index)) {
            if (!row->HasAvatarImage()) row->LoadAvatar();
            if (row->GetContact()) m_visibleContacts.insert(row->GetContact());
        }

    m_toSubscribe.clear();
    m_toUnsubscribe.clear();
    if (!force) {
        // One contact can have several rows. If it has rows 2 and 9 and the view moves to 5 up to
        // 12, row 2 leaves, but the contact is still visible through row 9 and keeps its
        // subscription.
        for (const auto& contact : m_leftContacts)
            if (!m_visibleContacts.count(contact) && m_subscribedContacts.count(contact)) m_toUnsubscribe.push_back(contact);
        for (const auto& contact : m_enteredContacts)
            if (!m_subscribedContacts.count(contact)) m_toSubscribe.push_back(contact);
    } else {
        // With {A, B} subscribed and {B, C} visible, A is dropped, C is added and B is left
        // untouched.
        for (const auto& contact : m_subscribedContacts)
            if (!m_visibleContacts.count(contact)) m_toUnsubscribe.push_back(contact);
        for (const auto& contact : m_visibleContacts)
            if (!m_subscribedContacts.count(contact)) m_toSubscribe.push_back(contact);
    }
    // The work is passed on in separate vectors because UnsubscribePresence erases from
    // m_subscribedContacts, which would invalidate a loop running over that set. No contact can be
    // in both vectors: one takes only unsubscribed contacts, the other only subscribed ones.
    if (!m_toSubscribe.empty()) SubscribePresence(m_toSubscribe);
    if (!m_toUnsubscribe.empty()) UnsubscribePresence(m_toUnsubscribe);
}

// m_presenceStyleFlag chooses between one service call per contact and a single call with a list
// of addresses. Both ways enter the contacts in m_subscribedContacts, which later updates use to
// avoid subscribing twice.
void OrlimCallHistoryPanel::SubscribePresence(const std::vector<std::shared_ptr<VarnelUnified::Contact>>& contacts) {
    auto presence = GetPresenceService();
    if (!m_presenceStyleFlag) {
        for (const auto& contact : contacts) {
            if (presence) presence->subscribeContact(contact, 0);
            m_subscribedContacts.insert(contact);
        }
        return;
    }
    m_addressList->clear();
    for (const auto& contact : contacts) {
        m_addressList->push_back(contact->getPresenceAddress());
        m_subscribedContacts.insert(contact);
    }
    if (presence) presence->subscribeAddresses(m_addressList);
}

// Mirrors SubscribePresence and has to use the same style: what was subscribed by contact is
// released by contact, and what was subscribed by address is released by address.
void OrlimCallHistoryPanel::UnsubscribePresence(const std::vector<std::shared_ptr<VarnelUnified::Contact>>& contacts) {
    auto presence = GetPresenceService();
    if (!m_presenceStyleFlag) {
        for (const auto& contact : contacts) {
            if (presence) presence->unsubscribeContact(contact, 0);
            m_subscribedContacts.erase(contact);
        }
        return;
    }
    m_addressList->clear();
    for (const auto& contact : contacts) {
        m_subscribedContacts.erase(contact);
        m_addressList->push_back(contact->getPresenceAddress());
    }
    if (presence) presence->unsubscribeAddresses(m_addressList);
}

// Walks m_subscribedContacts directly and clears it once at the end; erasing inside the loop, as
// UnsubscribePresence does with its separate list, would break the iteration.
void OrlimCallHistoryPanel::UnsubscribeAllPresence() {
    std::lock_guard lock(m_mutex);
    auto presence = GetPresenceService();
    if (!m_presenceStyleFlag) {
        for (const auto& contact : m_subscribedContacts)
            if (presence) presence->unsubscribeContact(contact, 0);
    } else if (!m_subscribedContacts.empty()) {
        if (!m_addressList) m_addressList = std::make_shared<std::vector<std::string>>();
        m_addressList->clear();
        for (const auto& contact : m_subscribedContacts) m_addressList->push_back(contact->getPresenceAddress());
        if (presence) presence->unsubscribeAddresses(m_addressList);
    }
    m_subscribedContacts.clear();
    // Reset together with the set, so that the next update does not compare against a range whose
    // subscriptions are gone.
    if (m_presenceSubscriber) m_presenceSubscriber->resetToDefault();
}

// Fills the slots that GetPresencePicture reads. Both methods look at m_presenceStyleFlag, so the
// pictures must be loaded again when the flag or the DPI changes.
void OrlimCallHistoryPanel::LoadPresencePictures() {
    UINT dpi = m_hWnd ? lumGetDPI(m_hWnd) : 0;
    if (dpi == 0) dpi = kDefaultDpi;
    CLumApp* app = CLumApp::GetCurrentSession();
    if (!app) return;
    const UINT* ids = m_presenceStyleFlag ? kNewStylePictures : kClassicPictures;
    // Both id tables have ten entries, so m_presencePictures must not grow beyond ten without
    // extending them.
    for (std::size_t slot = 0; slot < m_presencePictures.size(); ++slot) {
        if (!ids[slot]) continue;
        LumPicture picture = app->LoadPicture(g_resourceInstance, ids[slot], dpi);
        if (picture != m_presencePictures[slot]) m_presencePictures[slot] = std::move(picture);
    }
}

// Maps a presence state to a slot of the current style; null means that no picture is drawn. The
// slots named here all have an id in the table of their style, so a new case needs an entry there
// too.
LumPicture OrlimCallHistoryPanel::GetPresencePicture(const std::shared_ptr<VarnelUnified::Presence>& presence,
                                                     bool flag) const {
    if (!presence) return nullptr;
    const std::int32_t state = presence->getState();
    if (!m_presenceStyleFlag) {
        switch (state) {
        case 0: return m_presencePictures[0];
        case 1: return m_presencePictures[1];
        case 2: return m_presencePictures[2];
        // State 3 has a picture only in the classic style, and there only outside m_productMode2;
        // the newer style falls through to null.
        case 3: return m_productMode2 ? nullptr : m_presencePictures[3];
        case 4: return m_presencePictures[1];
        case 5: return m_presencePictures[4];
        default: return nullptr;
        }
    }
    switch (state) {
    case 0: return flag ? m_presencePictures[0] : m_presencePictures[8];
    case 1:
        // The order sets the priority: a contact who is both in a meeting and on a call gets slot
        // 5, not slot 6. Slot 1 is left for state 1 without any of these details.
        if (presence->isInMeeting() || presence->isInCalendarEvent()) return m_presencePictures[5];
        if (presence->isOnCall()) return m_presencePictures[6];
        return m_presencePictures[1];
    case 2: return presence->isPresenting() ? m_presencePictures[1] : m_presencePictures[2];
    case 5: return m_presencePictures[4];
    default: return nullptr;
    }
}
