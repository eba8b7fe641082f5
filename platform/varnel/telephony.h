// Telephony: lines, conversations and their participants, and placing calls. Implemented by the
// client. Conversation changes are raised on the client's telephony thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "varnel/contact.h"
#include "varnel/notifier.h"

namespace varnel {

// A number to dial, held only in encrypted form (AES-256-CBC, PKCS#7 padding) so that it does not
// lie in memory in the clear once handed over. Made and encrypted by the caller (the module's
// utility library); read back only by the telephony service. The key is the client's: the maker
// asks for it with fillSecureStringKey for each encryption and wipes its copy at once.
struct SecureStringData {
    // No buffers, state 1. Defined by the maker, as is the destructor, which wipes both buffers
    // before freeing them.
    SecureStringData();
    ~SecureStringData();
    SecureStringData(const SecureStringData&) = delete;
    SecureStringData& operator=(const SecureStringData&) = delete;

    std::int32_t state;                   // 1: no usable ciphertext (new, empty text, failure); 0: encrypted
    unsigned char* iv;                    // initialisation vector, owned
    std::size_t ivLength;                 // 16 once made
    unsigned char* ciphertext;            // owned buffer of ciphertextCapacity bytes
    std::size_t ciphertextLength;         // bytes of ciphertext in it
    std::size_t ciphertextCapacity;       // text length + 32
};

inline constexpr std::size_t kSecureStringKeyLength = 32;
inline constexpr std::size_t kSecureStringIvLength = 16;

// Writes the client's secure-string key (kSecureStringKeyLength bytes) into `key`; false when the
// client has none to give. The telephony service decrypts with the same key. Implemented by the
// client; any thread.
bool fillSecureStringKey(unsigned char* key, std::size_t length);

}  // namespace varnel

namespace VarnelUnified {

enum class ConnectionStatus : std::int32_t {
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    ConnectedInKELBMode = 3,
    Disconnected = 4,
    ConnectionTerminated = 5,
};

using SecureString = std::shared_ptr<varnel::SecureStringData>;

class TelephonyLine {
public:
    virtual ~TelephonyLine() = default;
    virtual std::uint32_t getId() const = 0;
    virtual std::int32_t getStatus() const = 0;  // 7: unusable
    virtual std::string getNumber() const = 0;
    virtual std::string getLabel() const = 0;        // first descriptive text
    virtual std::string getDescription() const = 0;  // second descriptive text
};

class TelephonyParticipant {
public:
    virtual ~TelephonyParticipant() = default;
    virtual std::string getParticipantId() const = 0;
    virtual std::shared_ptr<Contact> getContact() const = 0;  // incoming and missed calls
    virtual std::string getVoiceMediaDisplayName() const = 0;
    virtual std::string getVoiceMediaNumber() const = 0;
    virtual std::string getSipUri() const = 0;
    virtual std::string getTranslatedNumber() const = 0;
    virtual std::string getCallbackNumber() const = 0;
    virtual std::shared_ptr<Contact> getRemoteContact() const = 0;  // outgoing calls
    virtual std::int32_t getPhoneNumberType() const = 0;
};

using Participants = std::shared_ptr<std::vector<std::shared_ptr<TelephonyParticipant>>>;

class TelephonyConversation {
public:
    virtual ~TelephonyConversation() = default;
    virtual std::string getId() const = 0;
    virtual std::int64_t getDuration() const = 0;
    virtual Participants getParticipants() const = 0;
    virtual std::shared_ptr<TelephonyLine> getLine() const = 0;
    virtual bool isConference() const = 0;
    virtual std::int32_t getCallType() const = 0;
    virtual std::int64_t getCreationTime() const = 0;
    virtual std::int64_t getStartTime() const = 0;
    virtual std::int64_t getEndTime() const = 0;
    virtual bool isDoNotRecord() const = 0;
    virtual bool isClientToClient() const = 0;
    virtual bool isSavedConference() const = 0;
    virtual std::string getForParty() const = 0;
};

using Conversations = std::shared_ptr<std::vector<std::shared_ptr<TelephonyConversation>>>;
// (flag, current conversations, conversations that have gone)
using ConversationsNotifier = Notifier<bool, Conversations, Conversations>;

using Lines = std::shared_ptr<std::vector<std::shared_ptr<TelephonyLine>>>;

class TelephonyService {
public:
    virtual ~TelephonyService() = default;
    // Whether the client has telephony (Drovo or peer-to-peer) for the logged-in user.
    virtual bool isTelephonyEnabled() const = 0;
    virtual std::int32_t getConnectionStatus() const = 0;
    virtual std::shared_ptr<PropertyNotifier> getConnectionStatusNotifier() = 0;
    virtual std::shared_ptr<ConversationsNotifier> getConversationsNotifier() = 0;
    virtual Lines getLines() const = 0;
    virtual bool isMultiline() const = 0;
    virtual std::uint32_t getPrimaryLineId() const = 0;
    // Normalises a number for display (the client's dial plan).
    virtual std::string normalizeNumber(const std::string& number) const = 0;
    virtual void makeCall(const SecureString& number, bool startWithVideo) = 0;
    virtual void makeCallOnLine(const SecureString& number, bool startWithVideo,
                                const std::shared_ptr<TelephonyLine>& line) = 0;
    virtual void startConferenceCall(const std::vector<std::string>& numbers, const std::string& second,
                                     bool startWithVideo) = 0;
    virtual bool canCallContact(const std::shared_ptr<Contact>& contact) const = 0;
    virtual void callContact(const std::string& uri, const std::string& presenceAddress, bool startWithVideo) = 0;
};

}  // namespace VarnelUnified
