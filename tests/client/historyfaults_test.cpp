// The history service under storage faults: a read-only file, a read-only folder, a file another
// process has locked (a read lock, the write lock, an exclusive lock held while the service starts),
// a full disk (a file-size limit in a child process), I/O errors (the client's storage-fault VFS, at
// every write of a transaction) and a process killed in the middle of a transaction. For each:
// nothing is lost once the fault is gone, each record is reported once, the user is told, and the
// file passes SQLite's integrity check.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "client/record/transcript.h"
#include "client/services/pendingjournal.h"
#include "client/services/services.h"
#include "client/services/storagefaults.h"
#include "client/win/clock.h"
#include "client/win/messageloop.h"

// POSIX leaves this declaration to the program. Locker passes it on so that the process it starts
// gets the same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using client::CommunicationHistoryServiceImpl;
using client::HistoryRecord;
using client::Transcript;
using VarnelUnified::CommunicationHistoryCallProtocolType;
using VarnelUnified::CommunicationHistoryCallType;
using VarnelUnified::PhoneNumberType;
namespace faults = client::storagefaults;

// Five seconds in microseconds. It serves both as the service's retry interval and as the step the
// clock is advanced by, so one step is just enough for the timer to fall due.
constexpr std::int64_t kRetryMicros = 5'000'000;

// What the observer was told, applied in order: the ids it shows, and how often each was added.
class Observer : public VarnelUnified::CommunicationHistoryServiceObserver {
public:
    // Removals are applied before additions, so an id that is in both lists stays shown, now with
    // the new object, and counts as one more addition. Either list may be null.
    void OnCallEventsChanged(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) override {
        ++changes;
        if (removed)
            for (const auto& r : *removed) shown.erase(r->getId());
        if (added)
            for (const auto& r : *added) {
                shown[r->getId()] = r;
                ++additions[r->getId()];
            }
    }
    void OnOtherEventsChanged(std::shared_ptr<void>, std::shared_ptr<void>) override {}
    void OnPowerEventChanged(std::int32_t) override {}
    const char* getObserverInterfaceName() const override { return "CommunicationHistoryServiceObserver"; }

    std::set<std::int32_t> ids() const {
        std::set<std::int32_t> out;
        for (const auto& [id, r] : shown) out.insert(id);
        return out;
    }
    // False also for an id that is not shown, so a lost record fails the check instead of
    // throwing.
    bool isRead(std::int32_t id) const { return shown.count(id) && shown.at(id)->isRead(); }
    // Clears the counters but keeps the shown records. Tests call it after the first load, so
    // later counts cover just the writes made under the fault while ids() still includes what was
    // loaded.
    void forgetCounts() {
        changes = 0;
        additions.clear();
    }

    int changes = 0;
    std::map<std::int32_t, std::shared_ptr<VarnelUnified::CommunicationHistoryItem>> shown;
    std::map<std::int32_t, int> additions;
};

// The contact list is empty but not null, because batch() adds a contact through it.
std::shared_ptr<HistoryRecord> missed(const std::string& number) {
    auto r = std::make_shared<HistoryRecord>();
    r->callType = 1;
    r->remoteNumber = number;
    r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    return r;
}

// Hands the call to the service and returns without waiting for it to be stored. Observers hear of
// it after a later pump, once the write has gone through.
void saveCall(CommunicationHistoryServiceImpl& service, const std::string& number) {
    service.saveCallHistory(nullptr, 1'000'000, 2'000'000, 1'000'000, CommunicationHistoryCallType::Incoming, false,
                            number, "", PhoneNumberType::Work, CommunicationHistoryCallProtocolType::Telephony, 1);
}

VarnelUnified::HistoryIds idVector(std::vector<std::int32_t> list) {
    return std::make_shared<std::vector<std::int32_t>>(std::move(list));
}

// Runs what is waiting for this thread, including the reports about finished or refused writes.
// Checks on an observer or on the told events need it first.
void pump() { client::MessageLoop::instance().pumpUntilIdle(); }

std::size_t count(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& fields = {}) {
    return Transcript::instance().count(kind, fields);
}

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and that handle must be closed
        // too. Closing null does nothing.
        sqlite3_close(db);
        return "cannot open";
    }
    std::string result;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            // Any other value would make SQLite stop after this row.
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// Checks made in a child process, where gtest's own assertions would not reach the parent: each
// failure is printed to standard error and makes the child exit with 1.
class Checks {
public:
    // Notes the failure and goes on, so one run of the child reports all the checks that failed
    // and not just the first.
    void expect(bool ok, const std::string& what) {
        if (!ok) m_failures.push_back(what);
    }
    // Ends the child with 0 when all checks held, which is the code the parent waits for. The
    // service's own events are printed only after a failure, to show what it did.
    [[noreturn]] void exit() {
        for (const auto& f : m_failures) std::fprintf(stderr, "check failed: %s\n", f.c_str());
        if (!m_failures.empty())
            for (const auto& line : Transcript::instance().lines())
                if (line.rfind("history.", 0) == 0) std::fprintf(stderr, "  %s\n", line.c_str());
        // _Exit runs no destructors and no exit handlers, which belong to the parent's test run,
        // and it need not flush streams, so this is done by hand.
        std::fflush(stderr);
        std::_Exit(m_failures.empty() ? 0 : 1);
    }

private:
    std::vector<std::string> m_failures;
};

// Once the fault is gone, the three writes the tests make are in: record 1 deleted, 2 marked read,
// 3 saved and reported once.
void expectWritesStored(Checks& c, Observer& observer) {
    c.expect(observer.ids() == std::set<std::int32_t>{2, 3}, "deleted 1, saved 3");
    c.expect(observer.isRead(2), "2 is read");
    // A missing entry reads as 0 through operator[], so a call never reported fails here just as
    // one reported twice does.
    c.expect(observer.additions[3] == 1, "3 reported once");
}

// A second process holding a lock on the file until released.
class Locker {
public:
    // Starts the helper program with its input and output on two pipes and waits for its first
    // line. When the constructor returns with locked() true, the lock is already held. If a step
    // fails, the answer stays empty or holds the helper's own message, and locked() is false.
    Locker(const std::string& path, const char* mode) {
        // `in` carries text to the helper and `out` brings its answer back. In both, index 0 is
        // the reading end and index 1 the writing end.
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The helper must not keep the parent's ends. With a copy of the writing end of its own
        // input it would not see the end of that input when the parent closes it.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = CH_HISTORYLOCK;
        std::vector<char*> argv = {program.data(), const_cast<char*>(path.c_str()), const_cast<char*>(mode), nullptr};
        // posix_spawn returns an error number instead of setting errno. A pid of 0 stands for no
        // process, so release() does not wait for one.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The helper's ends are closed in this process by now, so the read below ends with the
        // helper if that exits without an answer, instead of blocking for good.
        m_toChild = in[1];
        m_fromChild = ::fdopen(out[0], "r");
        char line[512] = {};
        if (m_fromChild && std::fgets(line, sizeof line, m_fromChild)) m_answer = line;
    }
    ~Locker() { release(); }
    bool locked() const { return m_answer == "locked\n"; }
    const std::string& answer() const { return m_answer; }
    // Asks the helper to finish and waits until it has exited, so the lock is gone when this
    // returns. Each handle is reset once it is dealt with, so a second call, such as the
    // destructor's after a test has already released, does nothing.
    void release() {
        if (m_toChild >= 0) {
            if (::write(m_toChild, "release\n", 8) < 0) {
            }
            ::close(m_toChild);
            m_toChild = -1;
        }
        if (m_pid > 0) {
            // Waiting also collects the exit status, so no zombie process is left behind. The
            // status itself is not looked at.
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
        if (m_fromChild) {
            std::fclose(m_fromChild);
            m_fromChild = nullptr;
        }
    }

private:
    pid_t m_pid = 0;
    int m_toChild = -1;
    FILE* m_fromChild = nullptr;
    std::string m_answer;
};

// Gives each test a folder of its own and resets what is shared by the whole process: the message
// loop, the transcript and the storage faults. Also holds the two ways of running a test's body in
// a child process.
class HistoryFaults : public ::testing::Test {
protected:
    void SetUp() override {
        client::MessageLoop::instance().bindToCurrentThread();
        // Work left over by an earlier test would otherwise run in this test's first pump.
        client::MessageLoop::instance().discardPending();
        Transcript::instance().clear();
        faults::failWrites(faults::Fault::None);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs that run at the same time out of each other's
        // folders. Parameterized tests have slashes in their names, which would be taken for
        // folders, so they are replaced.
        std::string name = std::string(info->name()) + "-" + std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '-';
        m_dir = fs::temp_directory_path() / ("chfaults-" + name);
        fs::remove_all(m_dir);
        // The database lies one level down, so a test can take away the rights on that folder
        // while the one around it stays writable.
        fs::create_directories(m_dir / "d");
        // A child without root's rights works in a folder of its own.
        if (::geteuid() == 0 && ::chown((m_dir / "d").c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
        // In the fast style the child is a plain fork that carries on with this test's variables.
        // The other style runs the program anew, and the new process id would give the child a
        // different folder from the one the parent checks afterwards.
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    void TearDown() override {
        // Faults and the write hook are switched off before the last pump, so they cannot hit work
        // that is still waiting or the next test.
        faults::failWrites(faults::Fault::None);
        faults::onWrite(0, nullptr);
        pump();
        std::error_code ec;
        // A folder left read-only by a test that ended early could not be emptied. The error code
        // keeps this and the removal from throwing.
        fs::permissions(m_dir / "d", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    std::string file(const std::string& name) const { return (m_dir / "d" / name).string(); }
    std::string folder() const { return (m_dir / "d").string(); }

    // Runs `body` in a child process that file permissions apply to (root becomes nobody there).
    [[noreturn]] static void unprivileged(const std::function<void(Checks&)>& body) {
        // Root may write in spite of the permission bits, so a chmod would not produce the fault.
        // The group is changed first, because after setuid the process no longer has the right to
        // do so. Exit code 2 tells a failed change of user from a failed check.
        if (::geteuid() == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) std::_Exit(2);
            ::prctl(PR_SET_DUMPABLE, 1);  // sanitizer reports need to read the process
        }
        Checks checks;
        client::MessageLoop::instance().bindToCurrentThread();
        body(checks);
        checks.exit();
    }
    // For faults that also apply to root, such as the file-size limit, where no change of user is
    // needed.
    [[noreturn]] static void child(const std::function<void(Checks&)>& body) {
        Checks checks;
        client::MessageLoop::instance().bindToCurrentThread();
        body(checks);
        checks.exit();
    }

    static constexpr uid_t kNobody = 65534;

private:
    fs::path m_dir;
};

// The records a first run leaves in the file: 1 and 2, unread missed calls.
void firstRun(const std::string& path) {
    // The service ends with this function, so the file is closed before a test changes its rights,
    // locks it or opens it again. In a new file the two records get the ids 1 and 2.
    CommunicationHistoryServiceImpl run;
    run.useDatabase(path);
    run.add({missed("+4930111"), missed("+4930222")});
}

// The writes each fault test makes once the fault is there: a new call, record 1 deleted, record 2
// marked read. Afterwards the list must show 2 (read) and 3, each added once. The first is refused
// alone, so the user is told of one pending write; the others queue up behind it.
void writeDuringFault(CommunicationHistoryServiceImpl& service) {
    saveCall(service, "+4940333");
    // Lets the save be refused before the other two are queued. Without it the refusal could cover
    // more than one write, and the tests look for a count of exactly 1.
    pump();
    service.deleteEvents(idVector({1}));
    service.markEventsRead(idVector({2}));
    pump();
}

// ---- read-only file and folder ---------------------------------------------------------------

TEST_F(HistoryFaults, AReadOnlyFileIsShownAndItsWritesWaitUntilItCanBeWritten) {
    const std::string path = file("history.db");
    // The file is made inside the child, after the change of user, so the child owns it and may
    // change its mode both ways.
    EXPECT_EXIT(unprivileged([&](Checks& c) {
                    firstRun(path);
                    ::chmod(path.c_str(), 0444);
                    CommunicationHistoryServiceImpl service;
                    service.useDatabase(path);
                    auto observer = std::make_shared<Observer>();
                    service.registerObserver(observer);
                    // The first load reaches the observer here, although the service could open
                    // the file for reading only.
                    pump();
                    c.expect(observer->ids() == std::set<std::int32_t>{1, 2}, "the file's records are shown");
                    observer->forgetCounts();

                    writeDuringFault(service);
                    c.expect(observer->changes == 0, "nothing reported before it is stored");
                    c.expect(count("history.pending", {{"count", "1"}, {"reason", "database is read-only"}}) == 1,
                             "the user is told once, with the reason");
                    c.expect(service.storeState().pending == 3, "three writes wait");
                    // Only the file is read-only. Its folder still takes new files, so the journal
                    // can be written next to it.
                    c.expect(service.storeState().journalled, "kept in the journal beside the file");
                    c.expect(fs::exists(path + "-pending"), "the journal is there");

                    ::chmod(path.c_str(), 0644);
                    // Tries again at once, so the test does not depend on the retry timer.
                    service.retryPendingWrites();
                    pump();
                    expectWritesStored(c, *observer);
                    c.expect(count("history.saved", {{"id", "3"}}) == 1, "history.saved id=3");
                    c.expect(count("history.pending", {{"count", "0"}}) == 1, "told when all is stored");
                    c.expect(service.storeState().pending == 0, "nothing waits");
                    c.expect(!fs::exists(path + "-pending"), "the journal is gone");
                }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(integrity(path), "ok");
}

TEST_F(HistoryFaults, AReadOnlyFolderKeepsTheWritesInMemoryUntilItCanBeWritten) {
    const std::string path = file("history.db");
    const std::string dir = folder();
    // The database file keeps its mode, but no file can be created beside it. SQLite needs such
    // files to write in WAL mode, and the journal is one too, so both ways of keeping a write are
    // blocked.
    EXPECT_EXIT(unprivileged([&](Checks& c) {
                    firstRun(path);
                    ::chmod(dir.c_str(), 0555);
                    CommunicationHistoryServiceImpl service;
                    service.useDatabase(path);
                    auto observer = std::make_shared<Observer>();
                    service.registerObserver(observer);
                    pump();
                    c.expect(observer->ids() == std::set<std::int32_t>{1, 2},
                             "the file is read where no journal can be made");
                    observer->forgetCounts();

                    writeDuringFault(service);
                    c.expect(observer->changes == 0, "nothing reported before it is stored");
                    c.expect(count("history.pending", {{"count", "1"}, {"reason", "database folder is read-only"}}) == 1,
                             "the user is told, with the reason");
                    // The same three writes as with a journal, but here they would be lost if the
                    // process ended now.
                    c.expect(service.storeState().pending == 3, "three writes wait");
                    c.expect(!service.storeState().journalled, "no journal can be written either");
                    c.expect(count("history.error") >= 2, "told that they are kept in memory only");

                    ::chmod(dir.c_str(), 0755);
                    service.retryPendingWrites();
                    pump();
                    expectWritesStored(c, *observer);
                    c.expect(count("history.pending", {{"count", "0"}}) == 1, "told when all is stored");
                }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(integrity(path), "ok");
}

// ---- locks held by a second process ----------------------------------------------------------

TEST_F(HistoryFaults, ALockHeldByAnotherProcessDelaysTheWritesUntilItIsGone) {
    struct Case {
        const char* mode;
        bool refused;  // a read lock does not stop a WAL writer
    };
    const Case kCases[] = {{"shared", false}, {"immediate", true}, {"exclusive", true}};
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mode);
        Transcript::instance().clear();
        // A new file for each mode, so record ids start over and the new call gets id 3 every
        // time.
        const std::string path = file("locked" + std::to_string(n++) + ".db");
        firstRun(path);
        CommunicationHistoryServiceImpl service;
        // A short wait makes a locked write come back as refused quickly, instead of holding up
        // each of the three cases.
        service.setStoreBusyTimeout(20);
        service.setStoreRetryInterval(kRetryMicros);
        service.useDatabase(path);
        auto observer = std::make_shared<Observer>();
        service.registerObserver(observer);
        pump();
        observer->forgetCounts();

        // The lock is taken only after the service has opened the file and shown its records, so
        // it affects the writes and not the start.
        Locker locker(path, c.mode);
        ASSERT_TRUE(locker.locked()) << locker.answer();
        writeDuringFault(service);
        if (c.refused) {
            EXPECT_EQ(observer->changes, 0);
            EXPECT_EQ(count("history.pending", {{"count", "1"}, {"reason", "database is locked"}}), 1u);
            EXPECT_EQ(service.storeState().pending, 3u);
            // retryPendingWrites is not called here: the writes must go through by the timer
            // alone, once the clock has moved on by one interval.
            locker.release();
            // The retry timer runs on the client's clock.
            client::Clock::instance().advance(kRetryMicros);
            pump();
            EXPECT_EQ(count("history.pending", {{"count", "0"}}), 1u);
        } else {
            // The lock is still held at this point, so the checks below show that the writes were
            // stored beside the reader, without a refusal.
            EXPECT_EQ(count("history.pending"), 0u);
        }
        EXPECT_EQ(observer->ids(), (std::set<std::int32_t>{2, 3}));
        EXPECT_TRUE(observer->isRead(2));
        EXPECT_EQ(observer->additions[3], 1);
        EXPECT_EQ(service.storeState().pending, 0u);
        // For the read lock this is the release. In the other two cases it was done above, and
        // this call has no effect.
        locker.release();
        EXPECT_EQ(integrity(path), "ok");
    }
}

TEST_F(HistoryFaults, ADatabaseLockedWhenTheServiceStartsIsLockedNotDamagedAndIsOpenedOnceFree) {
    const std::string path = file("history.db");
    firstRun(path);
    // This lock stops even reading, as the throwing records() below shows, so the service starts
    // without a usable store.
    Locker locker(path, "exclusive-mode");
    ASSERT_TRUE(locker.locked()) << locker.answer();
    const std::string before = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();

    CommunicationHistoryServiceImpl service;
    service.setStoreBusyTimeout(20);
    ASSERT_NO_THROW(service.useDatabase(path));
    auto unavailable = Transcript::instance().events("history.unavailable");
    pump();
    unavailable = Transcript::instance().events("history.unavailable");
    // Starting on a locked file does not throw. The trouble is told as one event, and its message
    // must name the lock, because a user told of damage might give up a file that is intact.
    ASSERT_EQ(unavailable.size(), 1u);
    EXPECT_NE(unavailable[0].field("message").find("is locked by another process"), std::string::npos)
        << unavailable[0].field("message");
    EXPECT_EQ(unavailable[0].field("message").find("damaged"), std::string::npos);
    EXPECT_THROW(service.records(), client::HistoryStoreError);

    auto observer = std::make_shared<Observer>();
    // Observers and new calls are accepted while the store is closed. The call waits like any
    // other refused write, and nothing is reported yet.
    service.registerObserver(observer);
    saveCall(service, "+4940333");
    pump();
    EXPECT_EQ(observer->changes, 0);
    EXPECT_EQ(count("history.pending", {{"count", "1"}, {"reason", "database is locked"}}), 1u);

    locker.release();
    // One retry both opens the file and stores the waiting call. The observer ends up with the two
    // old records and the new one, which must not arrive a second time with the first load.
    service.retryPendingWrites();
    pump();
    EXPECT_EQ(count("history.available"), 1u);
    EXPECT_EQ(observer->ids(), (std::set<std::int32_t>{1, 2, 3})) << "the first load, and the call saved meanwhile";
    EXPECT_EQ(observer->additions[3], 1);
    EXPECT_EQ(service.storeState().pending, 0u);
    EXPECT_EQ(integrity(path), "ok");
}

TEST_F(HistoryFaults, TheUiThreadRunsOnWhileTheStoreWaitsForALock) {
    const std::string path = file("history.db");
    firstRun(path);
    CommunicationHistoryServiceImpl service;
    service.setStoreBusyTimeout(600'000);  // the store thread waits as long as the lock is held
    service.useDatabase(path);
    auto observer = std::make_shared<Observer>();
    service.registerObserver(observer);
    pump();
    observer->forgetCounts();

    Locker locker(path, "immediate");
    ASSERT_TRUE(locker.locked()) << locker.answer();
    saveCall(service, "+4940333");  // returns at once: a blocking save would hang here
    auto& loop = client::MessageLoop::instance();
    bool clicked = false;
    // The loop is run directly because pump() would wait for the store, which in turn waits for
    // the lock. The posted click ends the loop, so getting past run() shows that this thread was
    // free.
    loop.post([&] {
        clicked = true;
        loop.quit();
    });
    loop.run();  // the running client's loop: it never waits for the store
    EXPECT_TRUE(clicked);
    EXPECT_EQ(observer->changes, 0);
    // Only refused writes count as pending. This one is still inside its first attempt, so the
    // user is told nothing.
    EXPECT_EQ(service.storeState().pending, 0u) << "still being tried, not refused";

    locker.release();
    pump();
    EXPECT_EQ(observer->ids(), (std::set<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(count("history.pending"), 0u) << "it waited for the lock and went through";
}

// ---- a full disk -----------------------------------------------------------------------------

// The disk fills up as the file-size limit of a child process: every write beyond 4 KiB into a
// file fails (EFBIG), so the database's WAL frames are refused while the small journal still fits.
TEST_F(HistoryFaults, AFullDiskKeepsTheWritesUntilThereIsRoom) {
    const std::string path = file("history.db");
    EXPECT_EXIT(child([&](Checks& c) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    // With SIGXFSZ ignored, a write past the limit fails with an error. The
                    // signal's default action would kill the child at the first such write.
                    firstRun(path);
                    CommunicationHistoryServiceImpl service;
                    service.useDatabase(path);
                    auto observer = std::make_shared<Observer>();
                    service.registerObserver(observer);
                    pump();
                    observer->forgetCounts();

                    rlimit limit{};
                    ::getrlimit(RLIMIT_FSIZE, &limit);
                    // Only the soft limit is lowered. The hard limit stays as it was, since a
                    // process without special rights could not raise it again to end the fault.
                    const rlimit full{4096, limit.rlim_max};
                    ::setrlimit(RLIMIT_FSIZE, &full);
                    writeDuringFault(service);
                    c.expect(observer->changes == 0, "nothing reported before it is stored");
                    c.expect(count("history.pending", {{"count", "1"}, {"reason", "disk is full"}}) == 1,
                             "the user is told, with the reason");
                    c.expect(service.storeState().pending == 3, "three writes wait");
                    c.expect(service.storeState().journalled, "the small journal still fits");

                    ::setrlimit(RLIMIT_FSIZE, &limit);
                    // The old limit is back, so this retry must store the three writes in the
                    // order in which they were made.
                    service.retryPendingWrites();
                    pump();
                    expectWritesStored(c, *observer);
                    c.expect(count("history.pending", {{"count", "0"}}) == 1, "told when all is stored");
                }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(integrity(path), "ok");
}

// ---- I/O errors ------------------------------------------------------------------------------

TEST_F(HistoryFaults, AnIoErrorAtAnyWriteLosesNothingOnceTheDiskWorksAgain) {
    // A save takes a handful of writes: failing from each of them on hits every step of a commit.
    for (std::uint64_t skip = 0; skip < 8; ++skip) {
        SCOPED_TRACE("writes before the failure: " + std::to_string(skip));
        Transcript::instance().clear();
        const std::string path = file("io" + std::to_string(skip) + ".db");
        firstRun(path);
        CommunicationHistoryServiceImpl service;
        service.useDatabase(path);
        auto observer = std::make_shared<Observer>();
        service.registerObserver(observer);
        pump();
        observer->forgetCounts();

        // The first `skip` writes succeed and later ones fail until the fault is lifted. With 0
        // the very first write of the save fails, with 7 the failure comes seven writes later.
        faults::failWrites(faults::Fault::IoError, skip);
        saveCall(service, "+4940333");
        saveCall(service, "+4940444");
        service.deleteEvents(idVector({1}));
        pump();
        // No exact number, because with a larger `skip` the first save may already be stored when
        // the failure begins.
        EXPECT_GT(service.storeState().pending, 0u);
        EXPECT_EQ(count("history.pending", {{"reason", "disk I/O error"}}), 1u);

        faults::failWrites(faults::Fault::None);
        service.retryPendingWrites();
        pump();
        EXPECT_EQ(service.storeState().pending, 0u);
        // The outcome must not depend on where the failure fell: record 1 is gone, and the two
        // calls have the ids 3 and 4.
        EXPECT_EQ(observer->ids(), (std::set<std::int32_t>{2, 3, 4}));
        EXPECT_EQ(observer->additions[3], 1);
        EXPECT_EQ(observer->additions[4], 1);
        // Read from the store and not from the observer, so a call stored twice but reported once
        // would be found. Index 0 is the old record 2, which is why the new calls are at 1 and 2.
        auto stored = service.records();
        ASSERT_EQ(stored.size(), 3u) << "each call stored once";
        EXPECT_EQ(stored[1]->remoteNumber, "+4940333") << "in the order they were saved";
        EXPECT_EQ(stored[2]->remoteNumber, "+4940444");
        EXPECT_EQ(integrity(path), "ok");
    }
}

// ---- killed in the middle of a transaction ---------------------------------------------------

void killNow() { ::raise(SIGKILL); }

// Makes the records large on purpose: each has a number of over 300 characters and a name of 200,
// so 50 of them come to more than 25,000 characters. That is spread over many database pages,
// which gives the kill a transaction with many writes to fall into.
std::vector<std::shared_ptr<HistoryRecord>> batch(int n) {
    std::vector<std::shared_ptr<HistoryRecord>> records;
    for (int i = 0; i < n; ++i) {
        auto r = missed("+49" + std::to_string(i) + std::string(300, '0'));
        auto contact = std::make_shared<client::ContactData>();
        contact->displayName = std::string(200, 'n');
        r->contacts->push_back(contact);
        records.push_back(r);
    }
    return records;
}

TEST_F(HistoryFaults, AProcessKilledInTheMiddleOfATransactionLeavesWhatWasCommitted) {
    // A batch of 50 records takes a few dozen writes; the kill comes at several of them.
    for (std::uint64_t at : {1u, 2u, 5u, 12u, 20u}) {
        SCOPED_TRACE("killed at write " + std::to_string(at));
        const std::string path = file("killed" + std::to_string(at) + ".db");
        {
            // Closed again before the fork below, because an SQLite connection must not be carried
            // into a child process. The child opens its own.
            client::HistoryStore store(path);
            store.put(batch(5));
        }
        // The hook is set in the child only, so the parent's later writes are not hit. Should the
        // batch finish with fewer than `at` writes, the child exits with 3 and the test fails,
        // since it expects the death by signal.
        EXPECT_EXIT(
            {
                client::HistoryStore store(path);
                faults::onWrite(at, killNow);
                store.put(batch(50));
                std::_Exit(3);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(integrity(path), "ok");
        client::HistoryStore after(path);
        EXPECT_EQ(after.size(), 5u) << "the committed records, and none of the batch";
        auto next = missed("+1");
        after.put({next});
        // The ids the batch would have used were not taken: after 5 committed records the next one
        // gets 6. put() writes the id into the record it is given.
        EXPECT_EQ(next->id, 6);
    }
}

TEST_F(HistoryFaults, WritesPendingWhenTheProcessIsKilledAreStoredOnceAtTheNextStart) {
    const std::string path = file("history.db");
    firstRun(path);
    // waitForStore makes sure the refused writes have reached the journal before the kill. SIGKILL
    // then leaves no chance for destructors to tidy up or store anything.
    EXPECT_EXIT(
        {
            CommunicationHistoryServiceImpl service;
            service.useDatabase(path);
            faults::failWrites(faults::Fault::IoError);
            saveCall(service, "+4940333");
            saveCall(service, "+4940444");
            service.deleteEvents(idVector({1}));
            service.waitForStore();
            ::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The journal is all that is left of the three writes. The child's memory is gone, and its
    // fault does not exist in this process.
    ASSERT_TRUE(fs::exists(path + "-pending"));

    CommunicationHistoryServiceImpl next;
    // Opening the database also takes up the journal beside it, so its writes are made without the
    // user doing anything.
    next.useDatabase(path);
    auto observer = std::make_shared<Observer>();
    next.registerObserver(observer);
    pump();
    EXPECT_EQ(observer->ids(), (std::set<std::int32_t>{2, 3, 4}));
    // Two for the two calls, as the deletion is not a save. The child's events are not in here,
    // since it had a transcript of its own.
    EXPECT_EQ(count("history.saved"), 2u);
    EXPECT_EQ(next.records().size(), 3u);
    EXPECT_FALSE(fs::exists(path + "-pending"));
    EXPECT_EQ(integrity(path), "ok");
}

TEST_F(HistoryFaults, AJournalledWriteStoredJustBeforeTheProcessStoppedIsNotStoredAgain) {
    const std::string path = file("history.db");
    { client::HistoryStore create(path); }
    // Written by hand through the service's own journal class, to set up the exact moment between
    // storing a write and removing the journal.
    client::PendingJournal journal(client::PendingJournal::pathFor(path));
    client::HistoryWrite first{client::HistoryWrite::Kind::Save, {missed("+4940333")}, {}, 0};
    client::HistoryWrite second{client::HistoryWrite::Kind::Save, {missed("+4940444")}, {}, 0};
    // Appending gives each write its sequence number, which is used below to mark the first one as
    // stored.
    journal.append({&first, &second});
    {
        // The first was stored, then the process stopped before the journal was removed.
        client::HistoryStore store(path);
        // The tag, made of the journal's id and the write's sequence number, goes into the
        // database with the record. The service knows a finished write by it and not by its
        // content, so two equal calls would still both be kept.
        store.put({missed("+4940333")}, client::WriteTag{journal.id(), first.sequence});
    }
    CommunicationHistoryServiceImpl service;
    service.useDatabase(path);
    service.waitForStore();
    auto stored = service.records();
    // The first write is skipped and the second stored. Three records would mean that the journal
    // was replayed without looking at the tag.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->remoteNumber, "+4940333");
    EXPECT_EQ(stored[1]->remoteNumber, "+4940444");
    // The journal is removed once none of its writes is left to do, including those that were
    // found already stored.
    EXPECT_FALSE(fs::exists(journal.path()));
}

}  // namespace
