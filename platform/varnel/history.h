// Communication history: the records the Recents list shows, and the service that stores them.
// Implemented by the client. Changes are reported to observers on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "varnel/contact.h"
#include "varnel/observers.h"

namespace VarnelUnified {

enum class CommunicationHistoryCallType : std::int32_t { None = 0, Missed = 1, Outgoing = 2, Incoming = 3 };
enum class CommunicationHistoryCallProtocolType : std::int32_t { ClientToClient = 1, Telephony = 2 };

// Entry kinds: 1 and 2 are calls, 5 is a chat entry.
inline constexpr std::int32_t kEntryKindCall = 1;
inline constexpr std::int32_t kEntryKindConferenceCall = 2;
inline constexpr std::int32_t kEntryKindChat = 5;

class CommunicationHistoryItem {
public:
    virtual ~CommunicationHistoryItem() = default;
    virtual std::int32_t getId() const = 0;
    virtual std::int32_t getEntryKind() const = 0;
    virtual std::int64_t getDuration() const = 0;  // microseconds
    virtual Contacts getContacts() const = 0;      // may be null
    virtual std::int32_t getCallType() const = 0;
    virtual std::int64_t getStartTime() const = 0;  // microseconds since the epoch
    virtual std::int64_t getEndTime() const = 0;
    virtual bool isConference() const = 0;
    virtual std::string getRemoteNumber() const = 0;
    virtual std::string getForParty() const = 0;
    virtual std::int32_t getProtocolType() const = 0;
    virtual std::uint32_t getLineId() const = 0;
    virtual PhoneNumberType getPhoneNumberType() const = 0;
    virtual bool isRead() const = 0;
    virtual bool isHidden() const = 0;
};

using HistoryItems = std::shared_ptr<std::vector<std::shared_ptr<CommunicationHistoryItem>>>;
using HistoryIds = std::shared_ptr<std::vector<std::int32_t>>;

class CommunicationHistoryServiceObserver : public virtual UnifiedServiceObserver,
                                            public virtual UnifiedBusinessObjectObserver {
public:
    virtual void OnCallEventsChanged(HistoryItems added, HistoryItems removed) = 0;
    virtual void OnOtherEventsChanged(std::shared_ptr<void> first, std::shared_ptr<void> second) = 0;
    virtual void OnPowerEventChanged(std::int32_t event) = 0;
};

class CommunicationHistoryService {
public:
    virtual ~CommunicationHistoryService() = default;
    virtual void registerObserver(const std::shared_ptr<CommunicationHistoryServiceObserver>& observer) = 0;
    virtual void unregisterObserver(const std::shared_ptr<CommunicationHistoryServiceObserver>& observer) = 0;
    // Stores one finished call; it comes back later as an added event.
    virtual void saveCallHistory(Contacts contacts, std::int64_t startTime, std::int64_t endTime, std::int64_t duration,
                                 CommunicationHistoryCallType callType, bool conference, const std::string& number,
                                 const std::string& forParty, PhoneNumberType numberType,
                                 CommunicationHistoryCallProtocolType protocol, std::uint32_t lineId) = 0;
    virtual void deleteEvents(HistoryIds ids) = 0;
    virtual void markEventsRead(HistoryIds ids) = 0;
    virtual void setLocalNumber(const std::string& number) = 0;
};

}  // namespace VarnelUnified
