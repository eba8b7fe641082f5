// What the Recents list costs per operation as it grows: a click on a row, half the records deleted
// in one change, expiry, marking every record read on leaving the tab, tearing the list down, a page
// of scrolling, the line filter, the midnight refresh, a first load from a history file, and one
// record saved into a history file. Each at 1 000, 10 000 and 100 000 records, with the log levels a
// production client runs with.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/benchrecords.h"
#include "client/host/hostobject.h"
#include "client/lum/toolkit.h"
#include "client/services/historystore.h"
#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/tabsession.h"

namespace {

using chbench::makeRecords;
using chbench::makeStored;
using Tab = chtest::TabSession;

constexpr int kSizes[] = {1000, 10000, 100000};

// Benchmarks whose set-up is a full list get a fixed number of rounds: the set-up dwarfs the work.
int roundsFor(int size) { return size >= 100000 ? 1 : size >= 10000 ? 3 : 10; }

std::unique_ptr<Tab> fullTab(int count, bool stored = false, const std::function<void(chtest::Session&)>& before = {}) {
    auto tab = std::make_unique<Tab>(before);
    chbench::setLevels(tab->session(), false);
    if (stored) {
        tab->session().services().history->add(makeStored(count, 1));
        tab->session().client().pump();
    } else {
        tab->deliver(makeRecords(count, 1));
    }
    client::Transcript::instance().clear();
    return tab;
}

std::vector<HWND> rowsOf(Tab& tab) {
    return client::lum::listItems(lumGetDlgItem(tab.tabParent(), res::kIdListContainer));
}

HWND findControl(Tab& tab, UINT id) {
    if (HWND w = lumGetDlgItem(tab.tabParent(), id)) return w;
    for (HWND top : client::lum::topLevelWindows())
        if (HWND w = lumGetDlgItem(top, id)) return w;
    return nullptr;
}

// A click on one of two rows in turn: each click moves the selection.
void BM_SelectRow(benchmark::State& state) {
    auto tab = fullTab(static_cast<int>(state.range(0)));
    const auto rows = rowsOf(*tab);
    if (rows.size() < 2) return state.SkipWithError("no rows");
    HWND buttons[] = {lumGetDlgItem(rows[0], res::kIdRowButton), lumGetDlgItem(rows[1], res::kIdRowButton)};
    int i = 0;
    for (auto _ : state) {
        client::lum::click(buttons[i++ % 2]);
        tab->session().client().pump();
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}

// One record added on top of a full list while records expire after a number of days that none
// has reached yet.
void BM_AddOnTopWithExpiry(benchmark::State& state) {
    auto tab = fullTab(static_cast<int>(state.range(0)), false,
                       [](chtest::Session& s) { s.services().config->set("Callhistory_Expire_Days", "1000"); });
    int nextId = static_cast<int>(state.range(0)) + 1;
    for (auto _ : state) {
        tab->deliver(makeRecords(1, nextId++));
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}

// Every other record removed in one history change.
void BM_DeleteHalf(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = fullTab(count);
        auto removed = makeRecords(0, 0);
        {
            auto all = makeRecords(count, 1);
            for (std::size_t i = 1; i < all->size(); i += 2) removed->push_back((*all)[i]);
        }
        state.ResumeTiming();
        tab->session().services().history->deliver(makeRecords(0, 0), removed);
        tab->session().client().pump();
        state.PauseTiming();
        // The removal's own copies of the records go outside the timing, as the half not removed did.
        removed.reset();
        tab.reset();
        state.ResumeTiming();
    }
}

// One record deleted from a full list, and put back outside the timing.
void BM_DeleteOne(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto tab = fullTab(count);
    auto middle = makeRecords(1, count / 2);
    for (auto _ : state) {
        tab->session().services().history->deliver(makeRecords(0, 0), middle);
        tab->session().client().pump();
        state.PauseTiming();
        tab->deliver(middle);
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}

// The expiry setting turns on with half the stored records older than it: they are deleted from the
// store and their rows go.
void BM_Expiry(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The records are ten minutes apart: the older half started more than this many days ago.
    const int days = static_cast<int>((count / 2) * chbench::kRecordSpacingMicros / 86'400'000'000LL);
    if (days < 1) return state.SkipWithError("too few records for a day");
    for (auto _ : state) {
        state.PauseTiming();
        // The plug-in follows the expiry setting when the setting exists at login.
        auto tab = fullTab(count, true, [](chtest::Session& s) { s.services().config->set("Callhistory_Expire_Days", "0"); });
        state.ResumeTiming();
        tab->session().services().config->set("Callhistory_Expire_Days", std::to_string(days));
        tab->session().client().pump();
        state.PauseTiming();
        state.counters["rows_left"] = static_cast<double>(rowsOf(*tab).size());
        tab.reset();
        state.ResumeTiming();
    }
}

// Leaving the tab marks the unread records read; the service reports them back as changed.
void BM_MarkAllRead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = fullTab(count, true);
        state.ResumeTiming();
        tab->session().client().tabDeselected();
        tab->session().client().pump();
        state.PauseTiming();
        tab.reset();
        state.ResumeTiming();
    }
}

// The client goes with a full list: every row and its windows are destroyed.
void BM_Teardown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = fullTab(count);
        state.ResumeTiming();
        tab.reset();
    }
}

std::shared_ptr<client::LineData> line(std::uint32_t id) {
    auto l = std::make_shared<client::LineData>();
    l->id = id;
    l->label = "Line " + std::to_string(id);
    l->status = 1;
    return l;
}

// The line filter switched between line 1 and all lines over a full list on two lines.
void BM_LineFilterSwitch(benchmark::State& state) {
    auto tab = fullTab(static_cast<int>(state.range(0)));
    auto& services = tab->session().services();
    services.telephony->setMultiline(true);
    services.telephony->setLines({line(1), line(2)});
    auto* events = tab->session().client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
    if (!events) return state.SkipWithError("no multiline events");
    events->onMultilineAvailable();
    events->Release();
    tab->session().client().pump();
    HWND button = findControl(*tab, res::kIdLineFilterButton);
    const UINT items[] = {res::kIdLineItem1, res::kIdLineItemAll};
    auto choose = [&](UINT item) {
        client::lum::click(button);
        client::lum::choosePopupItem(item);
        tab->session().client().pump();
    };
    // The first refresh of a row loads its avatar, once: one round before the timing, so that
    // every round timed is alike however many there are.
    for (UINT item : items) choose(item);
    client::Transcript::instance().clear();
    int i = 0;
    for (auto _ : state) {
        choose(items[i++ % 2]);
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}

// The refresh a day change brings: every row's time text again, the next tick armed.
void BM_MidnightTick(benchmark::State& state) {
    auto tab = fullTab(static_cast<int>(state.range(0)));
    auto* history = tab->session().services().history.get();
    auto tick = [&] {
        // The resume notice runs the same refresh as the midnight tick, two seconds later.
        history->raisePowerEvent(1);
        client::Clock::instance().advance(2'000'000);
        while (client::timerCallbacksPending()) {
        }
        tab->session().client().pump();
    };
    // The first refresh of a row loads its avatar, once: one before the timing.
    tick();
    client::Transcript::instance().clear();
    for (auto _ : state) {
        tick();
        state.PauseTiming();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}

// A history file of `count` records, made once per size for the run.
std::string historyFile(int count) {
    static std::map<int, std::string> files;
    auto& path = files[count];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() / ("ch_bench_history_" + std::to_string(count) + ".db")).string();
        std::filesystem::remove(path);
        client::HistoryStore store(path);
        store.put(makeStored(count, 1));
    }
    return path;
}

// The client starts with a history file: the stored records are read and the rows made.
void BM_FirstLoadFromStore(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = historyFile(count);
    for (auto _ : state) {
        auto tab = std::make_unique<Tab>([&](chtest::Session& s) {
            chbench::setLevels(s, false);
            s.services().history->useDatabase(path);
        });
        state.PauseTiming();
        if (rowsOf(*tab).size() != static_cast<std::size_t>(count)) state.SkipWithError("not every record loaded");
        tab.reset();
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
}

// One record saved into a history file of `count` records.
void BM_StoreSave(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = historyFile(count);
    const std::string copy = path + ".save";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    {
        client::HistoryStore store(copy);
        int nextId = count + 1;
        for (auto _ : state) store.put(makeStored(1, nextId++));
    }
    std::filesystem::remove(copy);
}

const bool registered = [] {
    using Fn = void (*)(benchmark::State&);
    struct Entry {
        const char* name;
        Fn fn;
        bool fixedRounds;
        benchmark::TimeUnit unit;
    };
    const Entry entries[] = {
        {"BM_SelectRow", BM_SelectRow, false, benchmark::kMicrosecond},
        {"BM_AddOnTopWithExpiry", BM_AddOnTopWithExpiry, false, benchmark::kMicrosecond},
        {"BM_DeleteOne", BM_DeleteOne, false, benchmark::kMicrosecond},
        {"BM_DeleteHalf", BM_DeleteHalf, true, benchmark::kMillisecond},
        {"BM_Expiry", BM_Expiry, true, benchmark::kMillisecond},
        {"BM_MarkAllRead", BM_MarkAllRead, true, benchmark::kMillisecond},
        {"BM_Teardown", BM_Teardown, true, benchmark::kMillisecond},
        {"BM_LineFilterSwitch", BM_LineFilterSwitch, false, benchmark::kMillisecond},
        {"BM_MidnightTick", BM_MidnightTick, false, benchmark::kMillisecond},
        {"BM_FirstLoadFromStore", BM_FirstLoadFromStore, true, benchmark::kMillisecond},
        {"BM_StoreSave", BM_StoreSave, false, benchmark::kMicrosecond},
    };
    for (const Entry& e : entries)
        for (int size : kSizes) {
            auto* b = benchmark::RegisterBenchmark(e.name, e.fn)->Arg(size)->Unit(e.unit)->UseRealTime();
            if (e.fixedRounds) b->Iterations(roundsFor(size));
        }
    return true;
}();

}  // namespace
