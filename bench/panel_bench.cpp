// The Recents list under load: a first load into an empty panel, one record added on top of a full
// list, and the heap each row costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "client/lum/toolkit.h"
#include "client/services/objects.h"
#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/tabsession.h"

namespace {

using Records = std::shared_ptr<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>;

Records makeRecords(int count, int firstId) {
    auto records = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    const std::int64_t now = client::Clock::instance().nowMicros();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<client::HistoryRecord>();
        record->id = firstId + i;
        record->callType = 1 + i % 3;
        record->duration = (i % 500) * 1'000'000LL;
        record->startTime = now - static_cast<std::int64_t>(i) * 600'000'000LL;
        record->endTime = record->startTime + record->duration;
        record->remoteNumber = "+49301" + std::to_string(100000 + i);
        record->lineId = 1 + i % 2;
        record->read = i % 7 != 0;
        auto contact = std::make_shared<client::ContactData>();
        contact->displayName = "Caller " + std::to_string(i);
        record->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
        record->contacts->push_back(contact);
        records->push_back(record);
    }
    return records;
}

using Tab = chtest::TabSession;

void BM_FirstLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = std::make_unique<Tab>();
        Records records = makeRecords(count, 1);
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        tab->deliver(records);
        state.PauseTiming();
        bytesPerRow = static_cast<double>(mallinfo2().uordblks - before) / count;
        tab.reset();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_row"] = bytesPerRow;
}
BENCHMARK(BM_FirstLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddOnTop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Tab tab;
    tab.deliver(makeRecords(count, 1));
    int nextId = count + 1;
    for (auto _ : state) {
        tab.deliver(makeRecords(1, nextId++));
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOnTop)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

namespace {

// Switching the kind filter over a full list: every row is re-checked and, when shown, refreshed.
void BM_KindFilterSwitch(benchmark::State& state) {
    Tab tab;
    tab.deliver(makeRecords(static_cast<int>(state.range(0)), 1));
    HWND button = nullptr;
    for (HWND w : client::lum::topLevelWindows())
        if (!button) button = lumGetDlgItem(w, res::kIdKindFilterButton);
    const UINT kinds[] = {res::kIdKindItemMissed, res::kIdKindItemAll};
    int i = 0;
    for (auto _ : state) {
        client::lum::click(button);
        client::lum::choosePopupItem(kinds[i++ % 2]);
        tab.session().client().pump();
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KindFilterSwitch)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A history change that adds no row (an entry kind without a row): what remains is the badge recount
// and the filter pass over the rows without refresh, an upper bound for the recount alone.
void BM_BadgeRecount(benchmark::State& state) {
    Tab tab;
    tab.deliver(makeRecords(static_cast<int>(state.range(0)), 1));
    auto other = makeRecords(1, 900000);
    std::static_pointer_cast<client::HistoryRecord>(other->front())->entryKind = 3;
    for (auto _ : state) {
        tab.deliver(other);
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BadgeRecount)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
