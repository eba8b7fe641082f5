// The toolkit's floor under the panel's first load: parsing the layout bundle, and making rows
// (object 50108 and its tree) in a list from the shared templates; and what a full list costs
// for one more row on top, a walk over its items, and placing them again after a filter.
#include <benchmark/benchmark.h>

#include "client/lum/bundleparser.h"
#include "client/lum/resourcemodel.h"
#include "client/lum/resourcetable.h"
#include "client/lum/toolkit.h"
#include "lum/lumapp.h"
#include "lum/lumcontrols.h"
#include "lum/lumlistctrl.h"
#include "lum/lumwindow.h"
#include "item/childwindows.h"
#include "resources/ids.h"
#include "bench/benchrecords.h"
#include "tests/support/session.h"
#include "tests/support/tabsession.h"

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

// The panel's list with `count` rows in it.
class FullList {
public:
    explicit FullList(int count) {
        HINSTANCE module = benchModule();
        m_ok = CLumApp::GetCurrentSession()->LoadResource(module, L"LUMRES.XML", L"SKIN_DEFAULT");
        m_host = client::lum::createHostWindow(L"bench", RECTF{0, 0, 312, 480});
        HWND panel = nullptr;
        lumCreateByObjectID(&panel, m_host, module, 50101, nullptr, 0);
        m_scrollBox = lumGetDlgItem(panel, 53181);
        m_list.SubclassWindow(lumGetDlgItem(panel, 50100));
        m_list.Initialize(50106, 0xFFFFFF, 0);
        m_list.SetListStyle(8);
        for (int i = 0; i < count; ++i) insert(-1);
    }
    ~FullList() { lumDestroyWindow(m_host); }
    bool ok() const { return m_ok; }
    CLumListCtrlView& list() { return m_list; }
    HWND scrollBox() const { return m_scrollBox; }
    HWND insert(int index) {
        return m_list.InsertItem(LumListItemInfo{50108, L"", nullptr, 56, new CRefWindow<CListItem>()}, index, FALSE);
    }

private:
    bool m_ok = false;
    HWND m_host = nullptr;
    HWND m_scrollBox = nullptr;
    CLumListCtrlView m_list;
};

void BM_InstantiateRows(benchmark::State& state) {
    FullList empty(0);
    if (!empty.ok()) return state.SkipWithError("resources did not load");
    const auto rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < rows; ++i) benchmark::DoNotOptimize(empty.insert(-1));
        state.PauseTiming();
        empty.list().DeleteAllItems();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
}
BENCHMARK(BM_InstantiateRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a first load's rows show, read from the panel's own list after a load of the benchmark
// records: for each row, the texts and visibility of the windows the row fills in.
constexpr UINT kFilledIn[] = {res::kIdRowName,    res::kIdRowSecondLine,  res::kIdRowTime,
                              res::kIdRowTimeBox, res::kIdRowCallButton,  res::kIdRowAlertBox,
                              res::kIdRowLineIndicator};
constexpr std::size_t kFilledInTexts = 3;  // the first three
constexpr std::size_t kFilledInCount = std::size(kFilledIn);
struct ShownRow {
    std::wstring text[kFilledInTexts];
    bool visible[kFilledInCount] = {};
};

std::vector<ShownRow> shownRows(int count) {
    chtest::TabSession tab;
    chbench::setLevels(tab.session(), false);
    tab.deliver(chbench::makeRecords(count, 1));
    HWND list = nullptr;
    for (HWND w : client::lum::topLevelWindows())
        if (!list) list = lumGetDlgItem(w, res::kIdListContainer);
    std::vector<ShownRow> rows;
    for (HWND item : client::lum::listItems(list)) {
        ShownRow row;
        for (std::size_t i = 0; i < kFilledInCount; ++i) {
            HWND child = lumGetDlgItem(item, kFilledIn[i]);
            if (i < kFilledInTexts) row.text[i] = lumGetWindowText(child);
            row.visible[i] = lumIsWindowVisible(child) != FALSE;
        }
        rows.push_back(std::move(row));
    }
    client::Transcript::instance().clear();
    return rows;
}

// The bare rows of BM_InstantiateRows, each then given what the panel's row shows after a first
// load (its three texts, the visibility of its parts; the parts found in one walk of the row, as
// the row finds them): the toolkit's share of a first load, with nothing of the module's own.
void BM_InstantiateRowsWithTexts(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const std::vector<ShownRow> shown = shownRows(rows);
    if (static_cast<int>(shown.size()) != rows) {
        state.SkipWithError("the panel did not show every record");
        return;
    }
    FullList empty(0);
    if (!empty.ok()) return state.SkipWithError("resources did not load");
    for (auto _ : state) {
        // Into an empty list the panel adds each row after the ones before, in list order.
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            HWND item = empty.insert(-1);
            HWND parts[kFilledInCount];
            chwindows::FindChildren(item, kFilledIn, parts);
            for (std::size_t i = 0; i < kFilledInCount; ++i) {
                if (i < kFilledInTexts) lumSetWindowText(parts[i], it->text[i]);
                lumShowWindow(parts[i], it->visible[i] ? TRUE : FALSE);
            }
            lumShowWindow(item, TRUE);
        }
        state.PauseTiming();
        empty.list().DeleteAllItems();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
}
BENCHMARK(BM_InstantiateRowsWithTexts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One row on top of a full list, with the scroll reset and scroll state read the panel does after
// each change; the row goes again outside the timing.
void BM_ListInsertOnTop(benchmark::State& state) {
    FullList full(static_cast<int>(state.range(0)));
    if (!full.ok()) return state.SkipWithError("resources did not load");
    for (auto _ : state) {
        HWND row = full.insert(0);
        full.list().MoveList(0, 0);
        benchmark::DoNotOptimize(lumScrollBoxGetState(full.scrollBox()));
        state.PauseTiming();
        full.list().DeleteItem(row);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListInsertOnTop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A walk from the first item to the last with each item's object.
void BM_ListWalk(benchmark::State& state) {
    FullList full(static_cast<int>(state.range(0)));
    if (!full.ok()) return state.SkipWithError("resources did not load");
    for (auto _ : state) {
        int selected = 0;
        for (HWND h = full.list().GetFirstItem(); h; h = full.list().GetNextItem(h))
            selected += full.list().GetItemData(h)->GetSel();
        benchmark::DoNotOptimize(selected);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ListWalk)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A filter hides every other row, then someone reads the last row's rectangle: one placing pass.
// This is the toolkit's share of a filter switch, so it runs at the panel benchmarks' sizes.
void BM_ListFilterThenPlace(benchmark::State& state) {
    FullList full(static_cast<int>(state.range(0)));
    if (!full.ok()) return state.SkipWithError("resources did not load");
    std::vector<HWND> rows;
    for (HWND h = full.list().GetFirstItem(); h; h = full.list().GetNextItem(h)) rows.push_back(h);
    bool show = false;
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.size(); i += 2) lumShowWindow(rows[i], show ? TRUE : FALSE);
        RECTF last{};
        lumGetWindowRect(rows.back(), &last);
        benchmark::DoNotOptimize(last);
        show = !show;
    }
}
BENCHMARK(BM_ListFilterThenPlace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The bare row build at the largest list size, beside the panel's first load of as many rows.
BENCHMARK(BM_InstantiateRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every item replaced where it stands, top to bottom (a record that changed gets a new row at its
// old place): each insert names its position, next to the one before.
void BM_ListReplaceInOrder(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FullList full(count);
    if (!full.ok()) return state.SkipWithError("resources did not load");
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            full.list().DeleteItem(full.list().GetItem(i));
            benchmark::DoNotOptimize(full.insert(i));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_ListReplaceInOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
