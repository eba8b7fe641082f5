/*
 * Compares two history records through gtest, going from the plain fields to the contacts, then to
 * each contact's numbers and presence. Differing values are reported and the comparison goes on,
 * while a mismatch in null state or list size stops it, since the code after it would dereference
 * or index what is not there.
 */
#include "tests/support/records.h"

#include <gtest/gtest.h>

#include <string>

namespace chtest {

void expectSame(const client::HistoryRecord& want, const client::HistoryRecord& got) {
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.entryKind, want.entryKind);
    EXPECT_EQ(got.duration, want.duration);
    EXPECT_EQ(got.callType, want.callType);
    EXPECT_EQ(got.startTime, want.startTime);
    EXPECT_EQ(got.endTime, want.endTime);
    EXPECT_EQ(got.conference, want.conference);
    EXPECT_EQ(got.remoteNumber, want.remoteNumber);
    EXPECT_EQ(got.forParty, want.forParty);
    EXPECT_EQ(got.protocolType, want.protocolType);
    EXPECT_EQ(got.lineId, want.lineId);
    EXPECT_EQ(got.numberType, want.numberType);
    EXPECT_EQ(got.read, want.read);
    EXPECT_EQ(got.hidden, want.hidden);
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for fatal failures itself.
    ASSERT_EQ(got.contacts == nullptr, want.contacts == nullptr);
    if (!want.contacts) return;
    // Sizes must agree first, because the loop indexes both lists by the expected one's length.
    ASSERT_EQ(got.contacts->size(), want.contacts->size());
    for (std::size_t i = 0; i < want.contacts->size(); ++i) {
        // Adds the contact's index to the failure messages of this pass, which would otherwise
        // look alike for every contact.
        SCOPED_TRACE("contact " + std::to_string(i));
        const auto& w = (*want.contacts)[i];
        const auto& g = (*got.contacts)[i];
        ASSERT_EQ(g == nullptr, w == nullptr);
        // Both are null here, which counts as equal, so the next contact follows.
        if (!w) continue;
        EXPECT_EQ(g->getDisplayName(), w->getDisplayName());
        EXPECT_EQ(g->getUri(), w->getUri());
        EXPECT_EQ(g->getEmailAddress(), w->getEmailAddress());
        EXPECT_EQ(g->getPreferredPhoneNumber(), w->getPreferredPhoneNumber());
        EXPECT_EQ(g->getPresenceAddress(), w->getPresenceAddress());
        auto wn = w->getPhoneNumbers();
        auto gn = g->getPhoneNumbers();
        ASSERT_EQ(gn->size(), wn->size());
        for (std::size_t k = 0; k < wn->size(); ++k) {
            EXPECT_EQ((*gn)[k]->getType(), (*wn)[k]->getType());
            EXPECT_EQ((*gn)[k]->getNumber(), (*wn)[k]->getNumber());
        }
        auto wp = w->getPresence();
        auto gp = g->getPresence();
        ASSERT_EQ(gp == nullptr, wp == nullptr);
        // Contacts that both lack a presence match as well.
        if (!wp) continue;
        EXPECT_EQ(gp->getState(), wp->getState());
        EXPECT_EQ(gp->isInMeeting(), wp->isInMeeting());
        EXPECT_EQ(gp->isInCalendarEvent(), wp->isInCalendarEvent());
        EXPECT_EQ(gp->isPresenting(), wp->isPresenting());
        EXPECT_EQ(gp->isOnCall(), wp->isOnCall());
        EXPECT_EQ(gp->hasAlert(), wp->hasAlert());
        EXPECT_EQ(gp->getOutOfOfficeText(), wp->getOutOfOfficeText());
    }
}

}  // namespace chtest
