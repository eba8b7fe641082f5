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
#include "bench/benchrecords.h"
#include "tests/support/tabsession.h"

namespace {

using chbench::makeRecords;
using chbench::Records;

using Tab = chtest::TabSession;

// `allLevels`: every log level on, as when the client is asked for a full log; else the levels a
// production client runs with.
void firstLoad(benchmark::State& state, bool allLevels) {
    const int count = static_cast<int>(state.range(0));
    double bytesPerRow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = std::make_unique<Tab>();
        chbench::setLevels(tab->session(), allLevels);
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

void BM_FirstLoad(benchmark::State& state) { firstLoad(state, false); }
BENCHMARK(BM_FirstLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstLoadAllLevels(benchmark::State& state) { firstLoad(state, true); }
BENCHMARK(BM_FirstLoadAllLevels)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddOnTop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Tab tab;
    chbench::setLevels(tab.session(), false);
    tab.deliver(makeRecords(count, 1));
    int nextId = count + 1;
    for (auto _ : state) {
        tab.deliver(makeRecords(1, nextId++));
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOnTop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

namespace {

// Switching the kind filter over a full list: every row is re-checked and, when shown, refreshed.
void BM_KindFilterSwitch(benchmark::State& state) {
    Tab tab;
    chbench::setLevels(tab.session(), false);
    tab.deliver(makeRecords(static_cast<int>(state.range(0)), 1));
    HWND button = nullptr;
    for (HWND w : client::lum::topLevelWindows())
        if (!button) button = lumGetDlgItem(w, res::kIdKindFilterButton);
    const UINT kinds[] = {res::kIdKindItemMissed, res::kIdKindItemAll};
    auto choose = [&](UINT kind) {
        client::lum::click(button);
        client::lum::choosePopupItem(kind);
        tab.session().client().pump();
    };
    // The first refresh of a row loads its avatar, once: one round before the timing, so that
    // every round timed is alike however many there are.
    for (UINT kind : kinds) choose(kind);
    client::Transcript::instance().clear();
    int i = 0;
    for (auto _ : state) {
        choose(kinds[i++ % 2]);
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KindFilterSwitch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A history change that adds no row (an entry kind without a row): what remains is the badge recount
// and the filter pass over the rows without refresh, an upper bound for the recount alone.
void BM_BadgeRecount(benchmark::State& state) {
    Tab tab;
    chbench::setLevels(tab.session(), false);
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
BENCHMARK(BM_BadgeRecount)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
