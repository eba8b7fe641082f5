// A tap on a dial-pad key: the toolkit's press and release, the dial pad's long-press check, the digit
// appended to the number and shown in the field, the call button, and the key's tone found in the
// client's installation and played (the tones are read once and kept, as the client keeps them).
#include <benchmark/benchmark.h>

#include <string>

#include "client/lum/toolkit.h"
#include "client/utils/commandmanagerimpl.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/tabsession.h"

namespace {

void BM_DialpadKeyPress(benchmark::State& state) {
    chtest::TabSession tab;
    client::commandManager().runCommandByName("CallHistoryDialpadCommand",
                                              std::make_shared<OrlimSelectionContextStruct>(false));
    tab.session().client().pump();
    HWND keys[12];
    for (int i = 0; i < 12; ++i) keys[i] = lumGetDlgItem(tab.tabParent(), static_cast<UINT>(res::kIdKeypadFirst + i));
    HWND field = lumGetDlgItem(tab.tabParent(), res::kIdNumberField);
    HWND backspace = lumGetDlgItem(tab.tabParent(), res::kIdBackspaceKey);
    // A phone number is a few digits long: start again after as many as a long one has.
    constexpr std::size_t kDigits = 16;
    std::size_t presses = 0;
    std::size_t played = 0;
    for (auto _ : state) {
        client::lum::click(keys[presses % 12]);
        if (++presses % kDigits != 0) continue;
        state.PauseTiming();
        played += client::Transcript::instance().count("sound.play", {{"ok", "yes"}});
        client::Transcript::instance().clear();
        lumEditSetSel(field, 0, -1);
        client::lum::click(backspace);
        state.ResumeTiming();
    }
    state.counters["tones_played"] = static_cast<double>(played);
    state.counters["number_length"] = static_cast<double>(lumGetWindowText(field).size());
}
BENCHMARK(BM_DialpadKeyPress)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
