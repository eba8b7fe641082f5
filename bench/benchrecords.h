// Records for the list benchmarks: calls ten minutes apart going back from now, every seventh unread,
// on two lines, of the three call types in turn, each with one named contact.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/services/objects.h"
#include "client/win/clock.h"
#include "tests/support/session.h"
#include "varnel/history.h"

namespace chbench {

using Stored = std::vector<std::shared_ptr<client::HistoryRecord>>;
using Records = std::shared_ptr<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>;

constexpr std::int64_t kRecordSpacingMicros = 600'000'000LL;

inline Stored makeStored(int count, int firstId) {
    Stored records;
    records.reserve(static_cast<std::size_t>(count));
    const std::int64_t now = client::Clock::instance().nowMicros();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<client::HistoryRecord>();
        record->id = firstId + i;
        record->callType = 1 + i % 3;
        record->duration = (i % 500) * 1'000'000LL;
        record->startTime = now - static_cast<std::int64_t>(i) * kRecordSpacingMicros;
        record->endTime = record->startTime + record->duration;
        record->remoteNumber = "+49301" + std::to_string(100000 + i);
        record->lineId = 1 + i % 2;
        record->read = i % 7 != 0;
        auto contact = std::make_shared<client::ContactData>();
        contact->displayName = "Caller " + std::to_string(i);
        record->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
        record->contacts->push_back(contact);
        records.push_back(std::move(record));
    }
    return records;
}

inline Records asItems(const Stored& stored) {
    auto items = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    items->assign(stored.begin(), stored.end());
    return items;
}

inline Records makeRecords(int count, int firstId) { return asItems(makeStored(count, firstId)); }

// The host's log levels: every one, or what a production client runs with (failures only; user
// actions, progress and entry traces off).
inline void setLevels(chtest::Session& session, bool all) {
    session.host().setAllLogLevels(all);
    if (!all)
        for (int level = 0; level <= 3; ++level) session.host().setLogLevelEnabled(level, true);
}

}  // namespace chbench
