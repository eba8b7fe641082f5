// The panel's refresh timer: one one-shot tick at the next local midnight or the next record
// expiry, whichever comes first, and a quick refresh after the computer resumes.
#include <cstdint>
#include <memory>
#include <vector>

#include "item/orlimcallhistoryitem.h"
#include "orlimutils/windowsmessagequeuehelper.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/log.h"
#include "util/timer.h"
#include "win/time64.h"
#include "win/win.h"

namespace {

constexpr std::uint64_t kNoTick = ~std::uint64_t{0};
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::uint32_t kResumeDelayMillis = 2000;

// The local midnight that ends the day `now` is in.
std::int64_t nextLocalMidnight(std::int64_t now) { return OrlimCallHistoryItem::LocalDayStart(now) + kSecondsPerDay; }

}  // namespace

OrlimCallHistoryPanel::RefreshTimerSlot::~RefreshTimerSlot() { varnel::TimerHelper::stop(timer); }

void OrlimCallHistoryPanel::UpdatePanelTimer() {
    const std::int64_t now = _time64(nullptr);
    std::uint64_t nextTick = kNoTick;

    const std::int64_t lifetime = static_cast<std::int64_t>(m_expiryDays) * kSecondsPerDay;
    std::int64_t earliest = 0;
    if (m_expiryDays != 0 && m_rows.earliestStart(earliest) && earliest > now - lifetime) {
        // The oldest row has not expired, so none has: the next expiry is the oldest row's.
        nextTick = static_cast<std::uint64_t>(earliest + lifetime);
    } else if (m_expiryDays != 0) {
        VarnelUnified::HistoryIds expired;
        ForEachRow([&](OrlimCallHistoryItem* row) {
            const std::int64_t started = row->GetStartTime();
            const std::int64_t age = now - started;
            if (age >= 0 && age >= lifetime) {
                if (!expired) expired = std::make_shared<std::vector<std::int32_t>>();
                if (const auto& record = row->GetRecord()) expired->push_back(record->getId());
            }
            const std::int64_t candidate = started + lifetime;
            if (candidate > now && static_cast<std::uint64_t>(candidate) < nextTick)
                nextTick = static_cast<std::uint64_t>(candidate);
        });
        // The rows go when the service reports the removal.
        if (expired && !expired->empty() && m_historyService) m_historyService->deleteEvents(expired);
    }

    const std::int64_t midnight = nextLocalMidnight(now);
    if (midnight > 0 && static_cast<std::uint64_t>(midnight) < nextTick) nextTick = static_cast<std::uint64_t>(midnight);

    if (nextTick >= m_scheduledRefreshTime) return;  // the armed tick comes at or before it
    const std::uint64_t seconds = nextTick - static_cast<std::uint64_t>(now);
    CH_LOG(6, "OrlimCallHistoryPanel::UpdatePanelTimer", "setting the timer to: ", seconds);
    const std::int32_t result = varnel::TimerHelper::start(m_refreshTimer.timer, this,
                                                           static_cast<std::uint32_t>(seconds * 1000), false);
    if (result == 0) {
        m_scheduledRefreshTime = nextTick;
    } else {
        CH_LOG(2, "OrlimCallHistoryPanel::UpdatePanelTimer",
               "Failed to schedule the OrlimCallHistoryPanel timer. secondsUntilTimerTick: ", seconds,
               " ReturnCode:", result);
    }
}

void OrlimCallHistoryPanel::onTimerFired(varnel::Timer*) {
    CH_TRACE_ENTRY("OrlimCallHistoryPanel::onTimerFired");
    // A tick still queued when the panel goes finds nothing to run on.
    WindowsMessageQueueHelper::runOnMainThread([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->OnTimerTick();
    });
}

void OrlimCallHistoryPanel::OnTimerTick() {
    m_scheduledRefreshTime = kNoTick;
    UpdatePanelTimer();
    ApplyFilters(true);
}

void OrlimCallHistoryPanel::OnPowerEventChanged(std::int32_t) {
    constexpr const char* kFunction = "OrlimCallHistoryPanel::OnPowerEventChanged";
    if (varnel::TimerHelper::start(m_refreshTimer.timer, this, kResumeDelayMillis, false) == 0) {
        CH_LOG(5, kFunction, "timer for panel update scheduled successfully.");
    } else {
        CH_LOG(3, kFunction, "scheduleTimer failed, running directly.");
        onTimerFired(nullptr);
    }
}
