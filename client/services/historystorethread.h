// The history service's store thread: every write goes to the database here, never on the UI
// thread, in the order it was asked for. A write the database refuses (locked, read-only, full, an
// I/O error) stays at the head of a pending queue with everything behind it, is kept in the pending
// journal beside the file, and is tried again on the next write, when the retry interval has passed
// on the client's clock, on retryNow(), and at the next start, until it is stored. Only then is it
// reported, once. A database that cannot be opened yet (locked by another process) is tried again
// the same way; writes wait for it.
// Made and destroyed on the UI thread; the other operations may be called from any thread. The
// client's message loop waits for this thread when it is pumped until idle (tests, scripts).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/services/historystore.h"
#include "client/services/historywrite.h"
#include "client/services/pendingjournal.h"

namespace client {

class HistoryStoreThread : public std::enable_shared_from_this<HistoryStoreThread> {
public:
    struct Change {
        std::vector<std::shared_ptr<HistoryRecord>> added, removed;
    };

    struct State {
        std::size_t pending = 0;         // writes not yet stored
        bool failing = false;            // the last try was refused (or the database cannot be opened)
        bool available = true;           // the database is open
        HistoryFault fault = HistoryFault::Other;  // why, while failing
        std::string detail;              // the store's own words for it, while failing
        bool journalled = false;         // every pending write is in the journal beside the file
        std::string journalDetail;       // why the journal could not be written, when it could not
        std::vector<std::string> writes;  // the pending writes for the user, in order
        std::vector<HistoryWrite::Kind> kinds;  // and what each of them is
    };

    // Told on the store thread, never under its lock, in the order things happened.
    class Listener {
    public:
        virtual ~Listener() = default;
        // A write reached the database (not one whose caller waits for it: the caller gets it).
        virtual void stored(const HistoryWrite& write, Change change) = 0;
        virtual void stateChanged(const State& state) = 0;
    };

    struct Options {
        int busyTimeoutMs = HistoryStore::kDefaultBusyTimeoutMs;
        std::int64_t retryMicros = 5'000'000;  // on the client's clock
    };

    // Starts the thread and waits for its first try at the pending journal and the database.
    // Throws HistoryStoreError when either is refused (not ours, damaged, newer); both files are
    // then left as they were.
    static std::shared_ptr<HistoryStoreThread> start(const std::string& path, std::shared_ptr<Listener> listener,
                                                     Options options);
    // Stops the thread after one last try at every pending write (what is still refused stays in
    // the journal) and returns the state it left. Nothing may be asked of it afterwards. Destroying
    // it stops it too.
    State stop();
    ~HistoryStoreThread();
    HistoryStoreThread(const HistoryStoreThread&) = delete;
    HistoryStoreThread& operator=(const HistoryStoreThread&) = delete;

    const std::string& path() const { return m_path; }

    // Queues a write and returns at once.
    void submit(HistoryWrite write);
    // Queues a write and waits until it was tried: its change when it was stored (the listener is
    // not told), nothing when it waits in the pending queue (the listener is told once it is stored).
    std::optional<Change> submitAndWait(HistoryWrite write);
    // Reads every record once the database can be read, and hands them to `done` on the store thread.
    void load(std::function<void(std::vector<std::shared_ptr<HistoryRecord>>)> done);

    // Tries the pending writes (or opening the database) now.
    void retryNow();
    // Returns once the thread has tried everything it was given before the call (and a retry that
    // was due then). Writes given meanwhile by other threads do not keep it waiting.
    void waitUntilIdle();

    State state() const;
    // The open store, for reading; null while the database cannot be opened.
    std::shared_ptr<HistoryStore> store() const;
    void setBusyTimeout(int milliseconds);
    void setRetryInterval(std::int64_t micros);

private:
    struct Queued {
        HistoryWrite write;
        std::string description;
        enum class Caller { None, Waiting, Stored, Pending } caller = Caller::None;
        std::optional<Change> result;
    };
    // The lock and wake-ups, shared with the clock's listener, which may run after we are gone.
    struct Sync {
        std::mutex mutex;
        std::condition_variable wake;     // work for the thread
        std::condition_variable settled;  // a cycle ended
    };

    HistoryStoreThread(std::string path, std::shared_ptr<Listener> listener, Options options);
    void run();
    bool dueLocked() const;
    void cycle();
    // Loads the journal (once) and opens the database; throws when either fails.
    std::shared_ptr<HistoryStore> open();
    Change apply(HistoryStore& store, const Queued& queued);
    void finishCycle(const std::optional<HistoryStoreError>& failure, bool blocked);

    const std::string m_path;
    const std::shared_ptr<Listener> m_listener;
    std::shared_ptr<Sync> m_sync = std::make_shared<Sync>();
    // Guarded by m_sync->mutex:
    Options m_options;
    std::shared_ptr<HistoryStore> m_store;
    std::deque<std::shared_ptr<Queued>> m_queue;
    std::vector<std::function<void(std::vector<std::shared_ptr<HistoryRecord>>)>> m_loads;
    bool m_work = true;  // the first cycle opens the database
    bool m_inCycle = false;
    std::uint64_t m_cyclesStarted = 0;
    std::uint64_t m_cyclesDone = 0;
    bool m_stop = false;
    bool m_firstCycleDone = false;
    bool m_openFailed = false;  // the last try at opening the database failed
    std::optional<std::int64_t> m_retryAt;
    std::optional<HistoryStoreError> m_refused;  // the first try found a file that is not ours
    State m_state;
    // Store thread only:
    std::optional<PendingJournal> m_journal;  // file databases only
    bool m_journalLoaded = false;
    bool m_reopen = false;  // the store is opened again before the next try at a write
    std::optional<HistoryStoreError> m_journalError;  // the last journal write failed
    State m_reported;
    bool m_reportedOnce = false;

    int m_clockListener = 0;
    int m_workSource = 0;
    std::thread m_thread;
};

}  // namespace client
