// Recording finished calls: the telephony thread collects what a conversation that ended says about
// the call, and the UI thread hands the record to the history service.
#include <functional>

#include "orlimutils/windowsmessagequeuehelper.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"

namespace {

using VarnelUnified::CommunicationHistoryCallType;

// Any other value becomes None, which RecordConversation then handles in the same branch as
// Outgoing.
CommunicationHistoryCallType mapCallType(std::int32_t type) {
    switch (type) {
    case 1: return CommunicationHistoryCallType::Missed;
    case 2: return CommunicationHistoryCallType::Outgoing;
    case 3: return CommunicationHistoryCallType::Incoming;
    default: return CommunicationHistoryCallType::None;
    }
}

// The contact must not be null; both callers test it first. The entries carry the name of
// OnConversationsChanged, like the others written while recording.
void logContact(const std::shared_ptr<VarnelUnified::Contact>& contact) {
    CH_LOG(5, "OrlimCallHistoryPanel::OnConversationsChanged", "*** Contact:", " getUri() = ", contact->getUri(),
           " getDisplayName() = ", contact->getDisplayName(), " getEmailAddress() = ", contact->getEmailAddress(),
           " getPreferredPhoneNumber() = ", contact->getPreferredPhoneNumber());
}

}  // namespace

// Only the conversations that are gone matter here; the other two arguments are unused. The list
// itself and its entries may be null.
void OrlimCallHistoryPanel::OnConversationsChanged(bool, VarnelUnified::Conversations,
                                                   VarnelUnified::Conversations gone) {
    if (!gone) return;
    // Every conversation that ended is recorded: a notification may report several at once.
    for (const auto& conversation : *gone)
        if (conversation) RecordConversation(conversation);
}

// Reads everything it needs from the conversation on the calling thread and posts plain values to
// the UI thread. Each early return means that the call leaves no history entry: recording switched
// off, no participant, no remote contact where one is required, or a conference without duration.
void OrlimCallHistoryPanel::RecordConversation(const std::shared_ptr<VarnelUnified::TelephonyConversation>& conversation) {
    constexpr const char* kFunction = "OrlimCallHistoryPanel::OnConversationsChanged";
    if (conversation->isDoNotRecord()) return;

    auto participants = conversation->getParticipants();
    auto contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    if (!participants || participants->empty()) {
        CH_LOG(5, kFunction, "No remote participant for conversation [", conversation->getId(), "]");
        return;
    }
    // The first participant alone stands for the remote side, even when the conversation lists
    // several.
    const auto participant = participants->front();
    if (!participant) {
        CH_LOG(5, kFunction, "Call history plugin: pointer to Local participant is NULL");
        return;
    }
    CH_LOG(5, kFunction, "*** Participant:", " getSipUri() = ", participant->getSipUri(),
           " getVoiceMediaNumber() = ", participant->getVoiceMediaNumber(),
           " getParticipantId() = ", participant->getParticipantId(),
           " getVoiceMediaDisplayName() = ", participant->getVoiceMediaDisplayName(),
           " getTranslatedNumber() = ", participant->getTranslatedNumber(),
           " getCallbackNumber() = ", participant->getCallbackNumber());

    const std::string forParty = conversation->getForParty();
    const auto line = conversation->getLine();
    // A conversation without a line is stored under line id 1.
    const std::uint32_t lineId = line ? line->getId() : 1;

    std::string number;
    const CommunicationHistoryCallType type = mapCallType(conversation->getCallType());
    if (type == CommunicationHistoryCallType::Incoming || type == CommunicationHistoryCallType::Missed) {
        // The first number that is not empty wins. With an empty translated number and a voice
        // media number of "4711", "4711" is stored and the SIP URI is not asked for.
        number = participant->getTranslatedNumber();
        if (number.empty()) number = participant->getVoiceMediaNumber();
        if (number.empty()) number = participant->getSipUri();
        // The contact is optional for incoming and missed calls: an unknown caller is still
        // recorded, with an empty contact list.
        if (auto contact = participant->getContact()) {
            contacts->push_back(contact);
            logContact(contact);
        }
    } else {
        // Outgoing calls, and those of type None, use the callback number and need a remote
        // contact; without one nothing is saved.
        number = participant->getCallbackNumber();
        auto contact = participant->getRemoteContact();
        if (!contact) {
            CH_LOG(5, kFunction, "Call history record error, there is no contact");
            return;
        }
        contacts->push_back(contact);
        logContact(contact);
    }

    // The zero duration rule applies to conferences only. A missed call between two parties also
    // may have duration 0 and is still recorded.
    if (conversation->isConference() && conversation->getDuration() == 0) {
        CH_LOG(5, kFunction,
               "Call history plugin: conversation was conference and has 0 duration. It will not be logged into call "
               "history");
        return;
    }
    CH_LOG(5, kFunction, "Call history plugin: dispatch for execution: SaveSessionHistory");

    std::int64_t startTime = conversation->getStartTime();
    // A start time of 0 means that none was set, so the creation time takes its place and the
    // entry still has a usable time.
    if (startTime == 0) startTime = conversation->getCreationTime();

    auto numberType = static_cast<VarnelUnified::PhoneNumberType>(participant->getPhoneNumberType());
    // The contact is consulted only when the participant's own type is Other; a more specific type
    // is kept. The list may be empty here, for an incoming call from an unknown caller, so it is
    // tested before front().
    if (numberType == VarnelUnified::PhoneNumberType::Other && !contacts->empty()) {
        // The contact may know better what kind of number this is; the last exact match wins.
        if (auto phoneNumbers = contacts->front()->getPhoneNumbers())
            for (const auto& phone : *phoneNumbers)
                if (phone && phone->getNumber() == number) numberType = phone->getType();
    }
    const auto protocol = conversation->isClientToClient()
                              ? VarnelUnified::CommunicationHistoryCallProtocolType::ClientToClient
                              : VarnelUnified::CommunicationHistoryCallProtocolType::Telephony;
    CH_LOG(5, kFunction, "Start process of saving call history event to the db");

    // This is the flag that gets stored; it is a different query from the isConference() used
    // above to drop empty conferences.
    const bool conference = conversation->isSavedConference();
    const CommunicationHistoryCallType savedType = mapCallType(conversation->getCallType());
    const std::int64_t duration = conversation->getDuration();
    const std::int64_t endTime = conversation->getEndTime();

    // lock() gives null once the last owner has released the panel, and the record is then
    // dropped. Otherwise the lambda holds a strong reference, which keeps the panel alive until
    // the UI thread has run the call. The remaining values are captured by copy because the locals
    // are gone by then.
    auto self = weak_from_this().lock();
    if (!self) return;
    WindowsMessageQueueHelper::dispatchForExecutionTr1([self, contacts, startTime, endTime, duration, savedType,
                                                        conference, number, forParty, numberType, protocol, lineId] {
        self->SaveSessionHistory(contacts, startTime, endTime, duration, savedType, conference, number, forParty,
                                 numberType, protocol, lineId);
    });
}

// Called from the lambda that RecordConversation posts, so the history service is reached from the
// UI thread. If there is no service, the record is dropped without a log entry.
void OrlimCallHistoryPanel::SaveSessionHistory(VarnelUnified::Contacts contacts, std::int64_t startTime,
                                               std::int64_t endTime, std::int64_t duration,
                                               VarnelUnified::CommunicationHistoryCallType callType, bool conference,
                                               const std::string& number, const std::string& forParty,
                                               VarnelUnified::PhoneNumberType numberType,
                                               VarnelUnified::CommunicationHistoryCallProtocolType protocol,
                                               std::uint32_t lineId) {
    if (auto history = GetCommunicationHistoryService())
        history->saveCallHistory(std::move(contacts), startTime, endTime, duration, callType, conference, number,
                                 forParty, numberType, protocol, lineId);
}
