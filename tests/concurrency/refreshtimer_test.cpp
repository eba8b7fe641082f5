// The panel's refresh timer while power events arrive on the history service's thread and the
// UI thread runs ticks: the timer stays usable.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "resources/ids.h"
#include "tests/support/eventually.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kHour = 3600 * kSecond;
constexpr std::int64_t kNow = 1'773'136'800 * kSecond;  // 10:00, 14 hours to midnight (UTC)


class RefreshTimerConcurrencyTest : public PanelFixture {
protected:
    void SetUp() override {
        client::Clock::instance().setUtcOffsetMinutes(0);
        client::Clock::instance().set(kNow);
        PanelFixture::SetUp();
    }
    void advance(std::int64_t micros) {
        client::Clock::instance().advance(micros);
        ASSERT_TRUE(eventually([] { return !client::timerCallbacksPending(); }));
        client().pump();
    }
};

TEST_F(RefreshTimerConcurrencyTest, PowerEventsFromTheServiceThreadWhileTicksRun) {
    add({makeRecord({.id = 1, .name = "Ada", .startUs = kNow - kHour})});
    std::atomic<bool> done{false};
    std::thread notifier([&] {
        while (!done) {
            services().history->raisePowerEvent(1);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i) {
        client::Clock::instance().advance(kSecond);
        client().pump();
    }
    done = true;
    notifier.join();
    advance(2 * kSecond);  // the last power event's refresh
    advance(14 * kHour);   // past midnight
    EXPECT_NE(text(rows().front(), res::kIdRowTime).find(L"Yesterday"), std::wstring::npos);
}

}  // namespace
}  // namespace chtest
