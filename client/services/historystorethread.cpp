#include "client/services/historystorethread.h"

#include <algorithm>
#include <chrono>

#include "client/win/clock.h"
#include "client/win/messageloop.h"

namespace client {
namespace {

// A store that failed this way is opened again before the next try: a read-only connection stays
// read-only, and one that hit an I/O error is not trusted further.
bool reopenAfter(HistoryFault fault) {
    switch (fault) {
    case HistoryFault::ReadOnly:
    case HistoryFault::FolderReadOnly:
    case HistoryFault::IoError:
    case HistoryFault::CannotOpen:
    case HistoryFault::Refused: return true;
    default: return false;
    }
}

bool sameCondition(const HistoryStoreThread::State& a, const HistoryStoreThread::State& b) {
    return a.pending == b.pending && a.failing == b.failing && a.available == b.available && a.fault == b.fault &&
           a.journalled == b.journalled && a.detail == b.detail && a.journalDetail == b.journalDetail;
}

}  // namespace

std::shared_ptr<HistoryStoreThread> HistoryStoreThread::start(const std::string& path,
                                                               std::shared_ptr<Listener> listener, Options options) {
    std::shared_ptr<HistoryStoreThread> self(new HistoryStoreThread(path, std::move(listener), options));
    std::weak_ptr<HistoryStoreThread> weak = self;
    self->m_workSource = MessageLoop::instance().addWorkSource([weak] {
        if (auto thread = weak.lock()) thread->waitUntilIdle();
    });
    std::unique_lock lock(self->m_sync->mutex);
    self->m_sync->settled.wait(lock, [&] { return self->m_firstCycleDone; });
    if (self->m_refused) {
        HistoryStoreError refused = *self->m_refused;
        lock.unlock();
        self.reset();  // stops the thread; nothing was written
        throw refused;
    }
    return self;
}

HistoryStoreThread::HistoryStoreThread(std::string path, std::shared_ptr<Listener> listener, Options options)
    : m_path(std::move(path)), m_listener(std::move(listener)), m_options(options) {
    if (m_path != HistoryStore::kInMemory) m_journal.emplace(PendingJournal::pathFor(m_path));
    // Taking the lock first means the thread is either waiting or has not yet read the clock, so a
    // change of the clock is never missed.
    m_clockListener = Clock::instance().addListener([sync = m_sync] {
        { std::lock_guard lock(sync->mutex); }
        sync->wake.notify_all();
    });
    m_thread = std::thread([this] { run(); });
}

HistoryStoreThread::~HistoryStoreThread() { stop(); }

HistoryStoreThread::State HistoryStoreThread::stop() {
    if (m_thread.joinable()) {
        MessageLoop::instance().removeWorkSource(m_workSource);
        Clock::instance().removeListener(m_clockListener);
        {
            std::lock_guard lock(m_sync->mutex);
            m_stop = true;
        }
        m_sync->wake.notify_all();
        m_thread.join();
    }
    std::lock_guard lock(m_sync->mutex);
    return m_state;
}

void HistoryStoreThread::submit(HistoryWrite write) {
    auto queued = std::make_shared<Queued>();
    queued->description = write.describe();
    queued->write = std::move(write);
    {
        std::lock_guard lock(m_sync->mutex);
        m_queue.push_back(std::move(queued));
        m_work = true;
    }
    m_sync->wake.notify_all();
}

std::optional<HistoryStoreThread::Change> HistoryStoreThread::submitAndWait(HistoryWrite write) {
    auto queued = std::make_shared<Queued>();
    queued->description = write.describe();
    queued->write = std::move(write);
    queued->caller = Queued::Caller::Waiting;
    std::unique_lock lock(m_sync->mutex);
    m_queue.push_back(queued);
    m_work = true;
    m_sync->wake.notify_all();
    m_sync->settled.wait(lock, [&] { return queued->caller != Queued::Caller::Waiting; });
    if (queued->caller == Queued::Caller::Stored) return std::move(queued->result);
    return std::nullopt;
}

void HistoryStoreThread::load(std::function<void(std::vector<std::shared_ptr<HistoryRecord>>)> done) {
    {
        std::lock_guard lock(m_sync->mutex);
        m_loads.push_back(std::move(done));
        m_work = true;
    }
    m_sync->wake.notify_all();
}

void HistoryStoreThread::retryNow() {
    {
        std::lock_guard lock(m_sync->mutex);
        m_work = true;
    }
    m_sync->wake.notify_all();
}

bool HistoryStoreThread::dueLocked() const {
    return m_work || (m_retryAt && Clock::instance().nowMicros() >= *m_retryAt);
}

void HistoryStoreThread::waitUntilIdle() {
    std::unique_lock lock(m_sync->mutex);
    // The cycle under way ends; when work is due, the next one (which takes all of it) ends too.
    const std::uint64_t needed = dueLocked() ? m_cyclesStarted + 1 : m_inCycle ? m_cyclesStarted : m_cyclesDone;
    m_sync->settled.wait(lock, [&] { return m_stop || m_cyclesDone >= needed; });
}

HistoryStoreThread::State HistoryStoreThread::state() const {
    std::lock_guard lock(m_sync->mutex);
    return m_state;
}

std::shared_ptr<HistoryStore> HistoryStoreThread::store() const {
    std::lock_guard lock(m_sync->mutex);
    return m_store;
}

void HistoryStoreThread::setBusyTimeout(int milliseconds) {
    std::shared_ptr<HistoryStore> open;
    {
        std::lock_guard lock(m_sync->mutex);
        m_options.busyTimeoutMs = milliseconds;
        open = m_store;
    }
    if (open) open->setBusyTimeout(milliseconds);
}

void HistoryStoreThread::setRetryInterval(std::int64_t micros) {
    {
        std::lock_guard lock(m_sync->mutex);
        m_options.retryMicros = std::max<std::int64_t>(1, micros);
        if (m_retryAt) m_retryAt = Clock::instance().nowMicros() + m_options.retryMicros;
    }
    m_sync->wake.notify_all();
}

void HistoryStoreThread::run() {
    std::unique_lock lock(m_sync->mutex);
    for (;;) {
        while (!m_stop && !dueLocked()) {
            // A frozen clock moves only when someone sets it, and its listener wakes us then.
            if (m_retryAt && !Clock::instance().isFrozen()) {
                const std::int64_t wait = std::clamp<std::int64_t>(*m_retryAt - Clock::instance().nowMicros(), 1,
                                                                   1'000'000);
                m_sync->wake.wait_for(lock, std::chrono::microseconds(wait));
            } else {
                m_sync->wake.wait(lock);
            }
        }
        // Stopping still tries once more, so nothing asked for is left untried.
        const bool stopping = m_stop;
        m_inCycle = true;
        ++m_cyclesStarted;
        m_work = false;
        m_retryAt.reset();
        lock.unlock();
        cycle();
        lock.lock();
        m_inCycle = false;
        ++m_cyclesDone;
        m_firstCycleDone = true;
        m_sync->settled.notify_all();
        if (stopping || m_refused) return;
    }
}

std::shared_ptr<HistoryStore> HistoryStoreThread::open() {
    if (m_journal && !m_journalLoaded) {
        // The journal's writes come first: they were asked for before anything of this run.
        auto contents = m_journal->load();
        m_journalLoaded = true;
        if (contents) {
            std::lock_guard lock(m_sync->mutex);
            for (auto it = contents->writes.rbegin(); it != contents->writes.rend(); ++it) {
                auto queued = std::make_shared<Queued>();
                queued->description = it->describe();
                queued->write = std::move(*it);
                m_queue.push_front(std::move(queued));
            }
        }
    }
    int busy = 0;
    {
        std::lock_guard lock(m_sync->mutex);
        busy = m_options.busyTimeoutMs;
    }
    auto opened = std::make_shared<HistoryStore>(m_path, HistoryStore::Access::ReadWrite, busy);
    if (m_journal && m_journal->exists()) {
        // Writes the database has from an earlier run (stored, then the process stopped before
        // the journal was removed) are not stored again.
        const std::uint64_t stored = opened->storedSequence(m_journal->id());
        std::lock_guard lock(m_sync->mutex);
        std::erase_if(m_queue, [stored](const auto& q) { return q->write.sequence != 0 && q->write.sequence <= stored; });
    }
    std::lock_guard lock(m_sync->mutex);
    m_store = opened;
    m_openFailed = false;
    return opened;
}

HistoryStoreThread::Change HistoryStoreThread::apply(HistoryStore& store, const Queued& queued) {
    const HistoryWrite& w = queued.write;
    std::optional<WriteTag> tag;
    if (w.sequence != 0 && m_journal) tag = WriteTag{m_journal->id(), w.sequence};
    Change change;
    switch (w.kind) {
    case HistoryWrite::Kind::Save:
        store.put(w.records, tag);
        change.added = w.records;
        break;
    case HistoryWrite::Kind::Add:
        change.removed = store.put(w.records, tag);
        change.added = w.records;
        break;
    case HistoryWrite::Kind::Update: change.added = store.replaceExisting(w.records, tag); break;
    case HistoryWrite::Kind::Delete:
    case HistoryWrite::Kind::Remove: change.removed = store.remove(w.ids, tag); break;
    case HistoryWrite::Kind::MarkRead: change.added = store.markRead(w.ids, tag); break;
    }
    return change;
}

void HistoryStoreThread::cycle() {
    std::optional<HistoryStoreError> failure;
    bool blocked = false;  // a write (or opening) was refused: what is queued now waits
    std::shared_ptr<HistoryStore> s = store();
    if (!s || m_reopen) {
        // The store being replaced still serves reads meanwhile.
        try {
            s = open();
            m_reopen = false;
        } catch (const HistoryStoreError& e) {
            s = nullptr;
            failure = e;
            blocked = true;
            std::lock_guard lock(m_sync->mutex);
            m_openFailed = true;
            // Only the first try decides that a file is refused for good; later, a file that is
            // not ours any more is tried again like any other fault.
            if (!m_firstCycleDone && e.fault() == HistoryFault::Refused) m_refused = e;
        }
    }
    if (s) {
        std::vector<std::function<void(std::vector<std::shared_ptr<HistoryRecord>>)>> loads;
        {
            std::lock_guard lock(m_sync->mutex);
            loads.swap(m_loads);
        }
        for (std::size_t i = 0; i < loads.size(); ++i) {
            try {
                loads[i](s->all());
            } catch (const HistoryStoreError& e) {
                failure = e;
                std::lock_guard lock(m_sync->mutex);
                m_loads.insert(m_loads.begin(), loads.begin() + static_cast<std::ptrdiff_t>(i), loads.end());
                break;
            }
        }
        // What was queued when the cycle began: a writer faster than the disk cannot keep one
        // cycle going for ever (what comes later is the next cycle's).
        std::size_t left = 0;
        {
            std::lock_guard lock(m_sync->mutex);
            left = m_queue.size();
        }
        for (; left > 0; --left) {
            std::shared_ptr<Queued> head;
            {
                std::lock_guard lock(m_sync->mutex);
                if (m_queue.empty()) break;
                head = m_queue.front();
            }
            Change change;
            try {
                change = apply(*s, *head);
            } catch (const HistoryStoreError& e) {
                failure = e;
                blocked = true;
                if (reopenAfter(e.fault())) m_reopen = true;
                break;
            }
            bool tell = true;
            {
                std::lock_guard lock(m_sync->mutex);
                m_queue.pop_front();
                if (head->caller == Queued::Caller::Waiting) {
                    head->result = std::move(change);
                    head->caller = Queued::Caller::Stored;
                    tell = false;
                }
            }
            if (tell) {
                m_listener->stored(head->write, std::move(change));
            } else {
                m_sync->settled.notify_all();
            }
        }
        if (m_journal && m_journal->exists()) {
            bool empty = false;
            {
                std::lock_guard lock(m_sync->mutex);
                empty = m_queue.empty();
            }
            if (empty) {
                const std::string id = m_journal->id();
                if (m_journal->remove()) s->forgetJournal(id);
            }
        }
    }
    finishCycle(failure, blocked);
}

void HistoryStoreThread::finishCycle(const std::optional<HistoryStoreError>& failure, bool blocked) {
    // Behind a refused write, what is left waits: each write is kept in the journal once, and
    // callers stop waiting. Writes that came in after the others were stored are tried next.
    std::vector<std::shared_ptr<Queued>> unjournalled;
    if (blocked) {
        std::lock_guard lock(m_sync->mutex);
        for (const auto& q : m_queue) {
            if (q->write.sequence == 0) unjournalled.push_back(q);
            if (q->caller == Queued::Caller::Waiting) q->caller = Queued::Caller::Pending;
        }
    }
    m_sync->settled.notify_all();
    if (m_journal && !unjournalled.empty()) {
        // The writes are numbered in a copy; the queued ones take their numbers only once the
        // journal has them, under the lock, as the queue is read under it too.
        std::vector<HistoryWrite> copies;
        std::vector<HistoryWrite*> pointers;
        {
            std::lock_guard lock(m_sync->mutex);
            copies.reserve(unjournalled.size());
            for (const auto& q : unjournalled) copies.push_back(q->write);
        }
        for (auto& c : copies) pointers.push_back(&c);
        try {
            m_journal->append(pointers);
            m_journalError.reset();
            std::lock_guard lock(m_sync->mutex);
            for (std::size_t i = 0; i < unjournalled.size(); ++i) unjournalled[i]->write.sequence = copies[i].sequence;
        } catch (const HistoryStoreError& e) {
            m_journalError = e;
        }
    }

    State next;
    {
        std::lock_guard lock(m_sync->mutex);
        next.pending = m_queue.size();
        next.available = !m_openFailed;
        next.failing = blocked;
        if (next.failing) {
            next.fault = failure->fault();
            next.detail = failure->what();
        }
        next.journalled = m_journal && std::all_of(m_queue.begin(), m_queue.end(),
                                                   [](const auto& q) { return q->write.sequence != 0; });
        if (m_journalError && next.pending > 0) next.journalDetail = m_journalError->what();
        for (const auto& q : m_queue) {
            next.writes.push_back(q->description);
            next.kinds.push_back(q->write.kind);
        }
        if ((next.failing || !m_loads.empty()) && !m_refused)
            m_retryAt = Clock::instance().nowMicros() + m_options.retryMicros;
        m_state = next;
    }
    if (m_refused) return;
    if (!m_reportedOnce || !sameCondition(next, m_reported)) {
        m_reported = next;
        m_reportedOnce = true;
        m_listener->stateChanged(next);
    }
}

}  // namespace client
