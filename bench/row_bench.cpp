// Rows whose remote texts (name, number, for-party) are huge: loading them costs about what copying
// the texts costs, not what drawing a megabyte would.
#include <benchmark/benchmark.h>

#include "client/lum/toolkit.h"
#include "client/services/objects.h"
#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "tests/support/tabsession.h"

namespace {

using Records = std::shared_ptr<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>;

constexpr int kRows = 100;

Records makeRecords(std::size_t textLength) {
    auto records = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    const std::int64_t now = client::Clock::instance().nowMicros();
    for (int i = 0; i < kRows; ++i) {
        const std::string text(textLength, static_cast<char>('a' + i % 26));
        const std::string number = "+49" + std::string(textLength, static_cast<char>('0' + i % 10));
        auto record = std::make_shared<client::HistoryRecord>();
        record->id = i + 1;
        record->callType = 3;
        record->startTime = now - static_cast<std::int64_t>(i) * 60'000'000LL;
        record->remoteNumber = number;
        record->forParty = text;
        record->read = true;
        auto contact = std::make_shared<client::ContactData>();
        contact->displayName = text;
        contact->uri = "sip:" + text;
        contact->phoneNumbers.push_back(
            std::make_shared<client::PhoneNumberData>(VarnelUnified::PhoneNumberType::Mobile, number));
        record->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
        record->contacts->push_back(contact);
        records->push_back(record);
    }
    return records;
}

using Tab = chtest::TabSession;

// 100 rows made in one history change, each second line matched against the contact's number.
// Argument: length of each remote text in bytes.
void BM_RowsWithRemoteTexts(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = std::make_unique<Tab>();
        Records records = makeRecords(length);
        state.ResumeTiming();
        tab->deliver(records);
        state.PauseTiming();
        tab.reset();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RowsWithRemoteTexts)->Arg(16)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
