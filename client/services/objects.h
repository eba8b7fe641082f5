// Plain business objects of the stand-in framework: the data the module reads, with public fields
// that tests, scripts and the client's own services fill in. Read-only once handed to the module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/services/notifierimpl.h"
#include "varnel/contact.h"
#include "varnel/history.h"
#include "varnel/presence.h"
#include "varnel/telephony.h"

namespace client {

struct PhoneNumberData : VarnelUnified::PhoneNumber {
    PhoneNumberData(VarnelUnified::PhoneNumberType t, std::string n) : type(t), number(std::move(n)) {}
    VarnelUnified::PhoneNumberType type;
    std::string number;
    VarnelUnified::PhoneNumberType getType() const override { return type; }
    std::string getNumber() const override { return number; }
    bool matches(const std::string& other) const override;
};

struct PresenceData : VarnelUnified::Presence {
    std::int32_t state = static_cast<std::int32_t>(VarnelUnified::PresenceState::Unknown);
    bool inMeeting = false, inCalendarEvent = false, presenting = false, onCall = false, alert = false;
    std::string outOfOfficeText;
    LazyNotifier<> changed;

    std::int32_t getState() const override { return state; }
    bool isInMeeting() const override { return inMeeting; }
    bool isInCalendarEvent() const override { return inCalendarEvent; }
    bool isPresenting() const override { return presenting; }
    bool isOnCall() const override { return onCall; }
    std::string getOutOfOfficeText() const override { return outOfOfficeText; }
    bool hasAlert() const override { return alert; }
    std::shared_ptr<VarnelUnified::PropertyNotifier> getChangedNotifier() override { return changed.get(); }
};

// A contact. Its photo is its own (`photo`) or, without one, the one the contact directory keeps for
// its URI. A contact whose changes someone subscribes to is made known to the directory, so that a
// change of the person (name, presence, photo) reaches every contact object of that URI.
struct ContactData : VarnelUnified::Contact, std::enable_shared_from_this<ContactData> {
    ContactData() = default;
    // A copy is another contact object: fresh notifiers, nobody subscribed.
    ContactData(const ContactData& other);
    ContactData& operator=(const ContactData& other);

    std::string displayName, uri, email, preferredNumber, presenceAddress;
    std::vector<std::shared_ptr<PhoneNumberData>> phoneNumbers;
    std::shared_ptr<PresenceData> presence;  // none by default
    std::shared_ptr<const std::vector<unsigned char>> photo;  // encoded (PNG, JPEG); none by default
    std::string vistrelText;
    int vistrelRequests = 0;  // how often the module asked for the Vistrel data (UI thread)
    LazyNotifier<> displayNameChanged;
    LazyNotifier<> photoChanged;
    LazyNotifier<> vistrelChanged;

    std::string getDisplayName() const override { return displayName; }
    std::string getUri() const override { return uri; }
    std::string getEmailAddress() const override { return email; }
    std::string getPreferredPhoneNumber() const override { return preferredNumber; }
    VarnelUnified::PhoneNumbers getPhoneNumbers() const override;
    std::string getPresenceAddress() const override { return presenceAddress; }
    std::shared_ptr<VarnelUnified::PropertyNotifier> getDisplayNameChangedNotifier() override;
    std::shared_ptr<VarnelUnified::Presence> getPresence() const override { return presence; }
    std::shared_ptr<const std::vector<unsigned char>> getPhoto(const std::string& representation) const override;
    std::shared_ptr<VarnelUnified::PropertyNotifier> getPhotoChangedNotifier() override;
    std::string getVistrelText() const override { return vistrelText; }
    std::shared_ptr<VarnelUnified::PropertyNotifier> getVistrelChangedNotifier() override;
    void requestVistrelData(bool refresh) override;
};

struct HistoryRecord : VarnelUnified::CommunicationHistoryItem {
    std::int32_t id = 0;
    std::int32_t entryKind = VarnelUnified::kEntryKindCall;
    std::int64_t duration = 0;
    VarnelUnified::Contacts contacts;  // null is a valid (broken) record
    std::int32_t callType = 0;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    bool conference = false;
    std::string remoteNumber;
    std::string forParty;
    std::int32_t protocolType = 2;
    std::uint32_t lineId = 0;
    VarnelUnified::PhoneNumberType numberType = VarnelUnified::PhoneNumberType::Other;
    bool read = false;
    bool hidden = false;

    std::int32_t getId() const override { return id; }
    std::int32_t getEntryKind() const override { return entryKind; }
    std::int64_t getDuration() const override { return duration; }
    VarnelUnified::Contacts getContacts() const override { return contacts; }
    std::int32_t getCallType() const override { return callType; }
    std::int64_t getStartTime() const override { return startTime; }
    std::int64_t getEndTime() const override { return endTime; }
    bool isConference() const override { return conference; }
    std::string getRemoteNumber() const override { return remoteNumber; }
    std::string getForParty() const override { return forParty; }
    std::int32_t getProtocolType() const override { return protocolType; }
    std::uint32_t getLineId() const override { return lineId; }
    VarnelUnified::PhoneNumberType getPhoneNumberType() const override { return numberType; }
    bool isRead() const override { return read; }
    bool isHidden() const override { return hidden; }
};

// A telephone line: its id, its status (7: unusable), its own number and two descriptive texts (a
// label the user gave it and the line's description); lists show the label, else the description.
struct LineData : VarnelUnified::TelephonyLine {
    std::uint32_t id = 0;
    std::int32_t status = 0;
    std::string number, label, description;
    std::uint32_t getId() const override { return id; }
    std::int32_t getStatus() const override { return status; }
    std::string getNumber() const override { return number; }
    std::string getLabel() const override { return label; }
    std::string getDescription() const override { return description; }
};

struct ParticipantData : VarnelUnified::TelephonyParticipant {
    std::string participantId, voiceMediaDisplayName, voiceMediaNumber, sipUri, translatedNumber, callbackNumber;
    std::shared_ptr<VarnelUnified::Contact> contact;        // incoming and missed
    std::shared_ptr<VarnelUnified::Contact> remoteContact;  // outgoing
    std::int32_t phoneNumberType = static_cast<std::int32_t>(VarnelUnified::PhoneNumberType::Other);

    std::string getParticipantId() const override { return participantId; }
    std::shared_ptr<VarnelUnified::Contact> getContact() const override { return contact; }
    std::string getVoiceMediaDisplayName() const override { return voiceMediaDisplayName; }
    std::string getVoiceMediaNumber() const override { return voiceMediaNumber; }
    std::string getSipUri() const override { return sipUri; }
    std::string getTranslatedNumber() const override { return translatedNumber; }
    std::string getCallbackNumber() const override { return callbackNumber; }
    std::shared_ptr<VarnelUnified::Contact> getRemoteContact() const override { return remoteContact; }
    std::int32_t getPhoneNumberType() const override { return phoneNumberType; }
};

struct ConversationData : VarnelUnified::TelephonyConversation {
    std::string id;
    std::int64_t duration = 0, creationTime = 0, startTime = 0, endTime = 0;
    VarnelUnified::Participants participants;
    std::shared_ptr<VarnelUnified::TelephonyLine> line;
    bool conference = false, doNotRecord = false, clientToClient = false, savedConference = false;
    std::int32_t callType = 0;
    std::string forParty;

    std::string getId() const override { return id; }
    std::int64_t getDuration() const override { return duration; }
    VarnelUnified::Participants getParticipants() const override { return participants; }
    std::shared_ptr<VarnelUnified::TelephonyLine> getLine() const override { return line; }
    bool isConference() const override { return conference; }
    std::int32_t getCallType() const override { return callType; }
    std::int64_t getCreationTime() const override { return creationTime; }
    std::int64_t getStartTime() const override { return startTime; }
    std::int64_t getEndTime() const override { return endTime; }
    bool isDoNotRecord() const override { return doNotRecord; }
    bool isClientToClient() const override { return clientToClient; }
    bool isSavedConference() const override { return savedConference; }
    std::string getForParty() const override { return forParty; }
};

}  // namespace client
