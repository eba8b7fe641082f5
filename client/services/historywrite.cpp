/*
 * Builds the wording by which a queued write is shown to the user. describe() chooses it by kind:
 * a newly saved call is spelled out with its number and UTC time, while other writes are named by
 * record ids. The helpers keep no state and change nothing, so the text shows the records as they
 * are when asked; the store thread asks once, as it queues the write.
 */
#include "client/services/historywrite.h"

#include <chrono>
#include <cstdio>

namespace client {
namespace {

std::string idList(const std::vector<std::int32_t>& ids) {
    std::string text;
    for (auto id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
    return text;
}

std::string recordsText(const std::vector<std::int32_t>& ids) {
    return (ids.size() == 1 ? "record " : "records ") + idList(ids);
}

// UTC, to the minute; times beyond what a calendar shows are given as they are.
std::string utcMinute(std::int64_t micros) {
    using namespace std::chrono;
    constexpr std::int64_t kMicrosPerMinute = 60'000'000;
    constexpr std::int64_t kLimit = 250'000LL * 365 * 24 * 60;  // minutes in about 250 000 years
    // Division truncates toward zero, so a negative remainder takes one more off to round down.
    // For -1 microsecond this gives minute -1, then day -1 and minute 1439 of it: 1969-12-31
    // 23:59.
    std::int64_t minutes = micros / kMicrosPerMinute - (micros % kMicrosPerMinute < 0 ? 1 : 0);
    if (minutes > kLimit || minutes < -kLimit) return "@" + std::to_string(micros);
    std::int64_t days = minutes / (24 * 60) - (minutes % (24 * 60) < 0 ? 1 : 0);
    const std::int64_t inDay = minutes - days * 24 * 60;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(inDay / 60), static_cast<int>(inDay % 60));
    return text;
}

std::string call(const HistoryRecord& r) {
    std::string number = r.remoteNumber.empty() ? std::string("an unknown number") : r.remoteNumber;
    std::string what;
    switch (r.callType) {
    case static_cast<std::int32_t>(VarnelUnified::CommunicationHistoryCallType::Missed):
        what = "missed call from " + number;
        break;
    case static_cast<std::int32_t>(VarnelUnified::CommunicationHistoryCallType::Incoming):
        what = "call from " + number;
        break;
    case static_cast<std::int32_t>(VarnelUnified::CommunicationHistoryCallType::Outgoing):
        what = "call to " + number;
        break;
    // The type is a plain integer in the record, so a value outside the three gets wording without
    // a direction.
    default: what = "call with " + number;
    }
    return what + " at " + utcMinute(r.startTime);
}

// Null entries are skipped, so the result can be shorter than the list.
std::vector<std::int32_t> recordIds(const std::vector<std::shared_ptr<HistoryRecord>>& list) {
    std::vector<std::int32_t> ids;
    for (const auto& r : list)
        if (r) ids.push_back(r->id);
    return ids;
}

}  // namespace

std::string HistoryWrite::describe() const {
    switch (kind) {
    case Kind::Save: return records.empty() || !records.front() ? "a call" : call(*records.front());
    case Kind::Delete: return "deletion of " + recordsText(ids);
    case Kind::MarkRead: return "read mark of " + recordsText(ids);
    case Kind::Add: {
        // Id 0 means none is assigned yet, so the call itself is described instead of "record 0".
        // Several new records still list their zeros.
        if (records.size() == 1 && records.front() && records.front()->id == 0)
            return "new record: " + call(*records.front());
        return recordsText(recordIds(records)) + " from the client";
    }
    case Kind::Update: return "change of " + recordsText(recordIds(records));
    case Kind::Remove: return "removal of " + recordsText(ids) + " by the client";
    }
    return "a write";
}

}  // namespace client
