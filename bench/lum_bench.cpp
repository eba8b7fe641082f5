// The toolkit's floor under the panel's first load: parsing the layout bundle, and making rows
// (object 50108 and its tree) in a list from the shared templates.
#include <benchmark/benchmark.h>

#include "client/lum/bundleparser.h"
#include "client/lum/resourcemodel.h"
#include "client/lum/resourcetable.h"
#include "client/lum/toolkit.h"
#include "lum/lumapp.h"
#include "lum/lumlistctrl.h"
#include "lum/lumwindow.h"
#include "tests/support/session.h"

namespace {

// One module loaded for all benchmarks of this file.
HINSTANCE benchModule() {
    static chtest::Session* session = new chtest::Session();
    return session->client().module().instance();
}

void BM_BundleParse(benchmark::State& state) {
    HINSTANCE module = benchModule();
    auto bundle = client::lum::findResource(module, "23", "LUMRES.XML");
    if (!bundle) {
        state.SkipWithError("no bundle in the module");
        return;
    }
    for (auto _ : state) {
        auto parsed = client::lum::parseDocument(bundle->bytes, client::lum::DocumentKind::Bundle);
        auto model = client::lum::ResourceModel::fromBundle(module, std::move(*parsed.document), nullptr);
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bundle->bytes.size()));
}
BENCHMARK(BM_BundleParse)->Unit(benchmark::kMicrosecond);

void BM_InstantiateRows(benchmark::State& state) {
    HINSTANCE module = benchModule();
    CLumApp* app = CLumApp::GetCurrentSession();
    if (!app->LoadResource(module, L"LUMRES.XML", L"SKIN_DEFAULT")) {
        state.SkipWithError("resources did not load");
        return;
    }
    HWND host = client::lum::createHostWindow(L"bench", RECTF{0, 0, 312, 480});
    HWND panel = nullptr;
    lumCreateByObjectID(&panel, host, module, 50101, nullptr, 0);
    CLumListCtrlView list;
    list.SubclassWindow(lumGetDlgItem(panel, 50100));
    list.Initialize(50106, 0xFFFFFF, 0);
    list.SetListStyle(8);
    const auto rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < rows; ++i) {
            auto* row = new CRefWindow<CListItem>();
            benchmark::DoNotOptimize(list.InsertItem(LumListItemInfo{50108, L"", nullptr, 56, row}, -1, FALSE));
        }
        state.PauseTiming();
        list.DeleteAllItems();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
    lumDestroyWindow(host);
}
BENCHMARK(BM_InstantiateRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
