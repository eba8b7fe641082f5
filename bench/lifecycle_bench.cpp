// Cost of the client's start-up path through the module: load, init, login, hub, tab added.
#include <benchmark/benchmark.h>

#include "tests/support/session.h"

static void BM_BootToTab(benchmark::State& state) {
    for (auto _ : state) {
        chtest::Session session;
        session.bootToTab();
        benchmark::DoNotOptimize(chtest::Session::count("tab.add"));
    }
}
BENCHMARK(BM_BootToTab)->Unit(benchmark::kMillisecond)->UseRealTime();

// A log line at a level the client has switched off: one virtual call, nothing else.
static void BM_DisabledLogLevel(benchmark::State& state) {
    chtest::Session session;
    session.client().init();
    session.host().setLogLevelEnabled(6, false);
    for (auto _ : state) session.client().start();
}
BENCHMARK(BM_DisabledLogLevel);
