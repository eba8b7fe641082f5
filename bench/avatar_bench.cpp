// Scrolling a long history: a page scroll loads the avatars (image, binding, photo, decorations)
// of the rows coming into view and subscribes their presence; a scroll that changes no visible row
// costs one visible-range computation and nothing else. Heap per loaded row is reported.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>

#include "client/lum/toolkit.h"
#include "client/services/objects.h"
#include "client/utils/imagebindings.h"
#include "client/win/clock.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/photos.h"
#include "tests/support/tabsession.h"

namespace {

using Records = std::shared_ptr<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>;
using Tab = chtest::TabSession;

constexpr float kRowHeight = 56;
constexpr int kPeople = 64;  // distinct contacts, each with a photo of its own

// `count` records of `kPeople` people, newest first; every person has a URI, a presence and a photo.
Records makeRecords(int count) {
    std::vector<std::shared_ptr<client::ContactData>> people;
    for (int p = 0; p < kPeople; ++p) {
        auto contact = std::make_shared<client::ContactData>();
        contact->displayName = "Person " + std::to_string(p);
        contact->uri = "sip:person" + std::to_string(p) + "@example.org";
        contact->presence = std::make_shared<client::PresenceData>();
        contact->presence->state = p % 6;
        if (p % 5 == 0) contact->presence->outOfOfficeText = "Away this week";
        contact->photo = chtest::makePhoto(0x102030u * static_cast<std::uint32_t>(p + 1) & 0xFFFFFF, 96, 96);
        people.push_back(contact);
    }
    auto records = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    const std::int64_t now = client::Clock::instance().nowMicros();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<client::HistoryRecord>();
        record->id = count - i;  // the list shows the highest id on top
        record->callType = 1 + i % 3;
        record->duration = (i % 500) * 1'000'000LL;
        record->startTime = now - static_cast<std::int64_t>(i) * 600'000'000LL;
        record->endTime = record->startTime + record->duration;
        record->remoteNumber = "+49301" + std::to_string(100000 + i);
        record->read = true;
        // A contact object per record, as the history gives them; the person's photo and presence.
        auto contact = std::make_shared<client::ContactData>(*people[static_cast<std::size_t>(i % kPeople)]);
        record->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
        record->contacts->push_back(contact);
        records->push_back(record);
    }
    return records;
}

HWND scrollBoxOf(const Tab& tab) { return lumGetDlgItem(tab.tabParent(), res::kIdScrollBox); }

float pageHeight(HWND scrollBox) {
    auto info = client::lum::inspect(scrollBox);
    return info ? static_cast<float>(info->scroll.page) : 0;
}

float scrollRange(HWND scrollBox) {
    auto info = client::lum::inspect(scrollBox);
    return info ? static_cast<float>(info->scroll.range) : 0;
}

// One page down per iteration; at the end of the list a fresh tab starts again at the top (not
// timed), so every timed scroll brings unloaded rows into view.
void BM_ScrollPage(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Records records = makeRecords(count);
    std::unique_ptr<Tab> tab;
    HWND box = nullptr;
    float position = 0, page = 0, range = 0;
    auto fresh = [&] {
        tab.reset();
        tab = std::make_unique<Tab>();
        tab->deliver(records);
        box = scrollBoxOf(*tab);
        page = std::floor(pageHeight(box) / kRowHeight) * kRowHeight;
        range = scrollRange(box);
        position = 0;
        client::Transcript::instance().clear();
    };
    fresh();
    if (page <= 0) {
        state.SkipWithError("the list has no visible height");
        return;
    }
    double heapBytes = 0;
    long loadedRows = 0, weighedRows = 0;
    std::size_t subscriptions = 0;
    // Reading the heap's figures walks every free block the allocator keeps: with a long list that
    // costs more than the scroll itself, so it stays outside the timing, and one scroll in
    // kWeighEvery is weighed.
    constexpr long kWeighEvery = 16;
    long scrolls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (position + page > range) fresh();
        position += page;
        const bool weigh = ++scrolls % kWeighEvery == 0;
        const std::size_t heapBefore = weigh ? mallinfo2().uordblks : 0;
        const long bindingsBefore = client::utils::liveImageBindings();
        state.ResumeTiming();
        client::lum::scrollTo(box, position);
        tab->session().client().pump();
        state.PauseTiming();
        const long loaded = client::utils::liveImageBindings() - bindingsBefore;
        if (weigh) {
            heapBytes += static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore);
            weighedRows += loaded;
        }
        loadedRows += loaded;
        subscriptions += chtest::Session::count("presence.subscribe");
        client::Transcript::instance().clear();
        state.ResumeTiming();
    }
    if (loadedRows == 0) {
        state.SkipWithError("no row was loaded");
        return;
    }
    state.counters["rows_loaded_per_scroll"] = static_cast<double>(loadedRows) / static_cast<double>(state.iterations());
    state.counters["subscriptions_per_scroll"] =
        static_cast<double>(subscriptions) / static_cast<double>(state.iterations());
    state.counters["heap_bytes_per_loaded_row"] = weighedRows ? heapBytes / static_cast<double>(weighedRows) : 0;
    tab.reset();
}
BENCHMARK(BM_ScrollPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Back and forth by less than a row: no row enters or leaves the view, so no avatar is loaded and
// no presence request goes out.
void BM_ScrollNoChange(benchmark::State& state) {
    Tab tab;
    tab.deliver(makeRecords(static_cast<int>(state.range(0))));
    HWND box = scrollBoxOf(tab);
    // Start where scrolling by up to kSteps lets no row in or out: found by trying, since where a
    // row counts as visible is the panel's business.
    constexpr int kSteps = 8;
    auto presenceRequests = [] {
        return chtest::Session::count("presence.subscribe") + chtest::Session::count("presence.unsubscribe");
    };
    float start = 20 * kRowHeight;
    for (int offset = 0; offset + kSteps < static_cast<int>(kRowHeight); ++offset) {
        start = 20 * kRowHeight + static_cast<float>(offset);
        client::lum::scrollTo(box, start);
        tab.session().client().pump();
        client::Transcript::instance().clear();
        for (int step = 1; step <= kSteps; ++step) {
            client::lum::scrollTo(box, start + static_cast<float>(step));
            tab.session().client().pump();
        }
        if (presenceRequests() == 0) break;
    }
    client::lum::scrollTo(box, start);
    tab.session().client().pump();
    client::Transcript::instance().clear();
    const long bindings = client::utils::liveImageBindings();
    int i = 0;
    for (auto _ : state) {
        client::lum::scrollTo(box, start + static_cast<float>(1 + (i++ % kSteps)));
        tab.session().client().pump();
    }
    if (client::utils::liveImageBindings() != bindings) state.SkipWithError("an avatar was loaded");
    if (presenceRequests() != 0) state.SkipWithError("a presence request went out");
    // The same scroll by whole rows does reach the panel: what was measured is the real path.
    client::lum::scrollTo(box, start + 3 * kRowHeight);
    tab.session().client().pump();
    if (client::utils::liveImageBindings() == bindings) state.SkipWithError("scrolling reached no row");
}
BENCHMARK(BM_ScrollNoChange)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
