// chsim and the history store's faults: show tells of writes that wait, a run that ends with writes
// still waiting exits with its own status and names them, the next run stores them; and extreme
// times and durations are refused or held at the ends of the range, never overflow.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sstream>

#include "client/sim/runner.h"
#include "client/sim/values.h"
#include "tests/support/session.h"

namespace {

namespace fs = std::filesystem;

// The code stays -1 until the runner returns its status.
struct ScriptRun {
    int code = -1;
    std::string out, err;
};

// Takes the options by value, because the stream pointers set here point at locals and must not
// outlive the call in the caller's copy. Without a database path the history is held in memory;
// with one, a second call on the same path finds what the first one left.
ScriptRun runScript(const std::string& script, chsim::RunOptions options = {}) {
    std::ostringstream out, err;
    options.modulePath = chtest::modulePath();
    options.copy = client::PluginModule::Copy::Fresh;
    options.out = &out;
    options.err = &err;
    options.scriptName = "t.chsim";
    ScriptRun run;
    {
        // The runner is destroyed at the end of this block, before the streams are read, so text
        // it writes while shutting down is included. It also means that a following run on the
        // same database starts after this one has let go.
        chsim::Runner runner(options);
        run.code = runner.run(script);
    }
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Gives each test a database path in a fresh folder of its own. Tests that call runScript twice
// with options() share that file between the runs, and the folder goes only in TearDown.
class ChsimHistoryStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("chsim-store-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_options.database = (m_dir / "history.sqlite").string();
        m_options.outputDir = m_dir;
    }
    // This form of remove_all throws on failure, so a folder that cannot be removed shows up as a
    // failed test.
    void TearDown() override { fs::remove_all(m_dir); }
    const chsim::RunOptions& options() const { return m_options; }
    std::string database() const { return m_options.database; }

private:
    fs::path m_dir;
    chsim::RunOptions m_options;
};

// Ada is stored before the fault, so the list shows 1 row while Ben waits: a waiting record is
// counted in the history line but has no row yet. The short busy timeout limits the wait on the
// locked file. Turning the fault off is followed by advancing the clock 5s, after which the record
// is saved as id 2, the pending count drops to 0 and the list has 2 rows.
TEST_F(ChsimHistoryStore, ALockedFileShowsTheWaitingRecordAndStoresItOnceTheLockIsGone) {
    ScriptRun run = runScript(
        "boot\n"
        "call ended type=missed name=Ada number=+4930111\n"
        "history busy-timeout 20ms\n"
        "history fault locked\n"
        "call ended type=incoming name=Ben number=+4940222\n"
        "expect event history.pending count=1 reason=\"database is locked\"\n"
        "expect show \"history: 1 record not yet saved (database is locked)\"\n"
        "expect show \"list: 1 row\"\n"
        "history fault off\n"
        "advance 5s\n"
        "expect event history.saved id=2\n"
        "expect event history.pending count=0\n"
        "expect show \"list: 2 rows\"\n"
        "expect no-show \"not yet saved\"\n",
        options());
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
}

TEST_F(ChsimHistoryStore, ARunEndingWithWritesWaitingExitsWithItsOwnStatusAndTheNextRunStoresThem) {
    ScriptRun first = runScript(
        "boot\n"
        "history fault io\n"
        "call ended type=missed name=Ada number=+4930111\n"
        "expect show \"history: 1 record not yet saved (disk I/O error)\"\n",
        options());
    // The steps themselves passed, so the status tells of the waiting write alone and differs from
    // that of a failed step.
    EXPECT_EQ(first.code, chsim::kRunUnsaved);
    EXPECT_NE(first.err.find("t.chsim: error: 1 history write not yet saved (disk I/O error): missed call from "
                             "+4930111 at 2026-01-05 09:00 UTC"),
              std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find(database() + "-pending"), std::string::npos) << first.err;
    // The waiting write lives in a file beside the database, which is how it outlasts the runner.
    EXPECT_TRUE(fs::exists(database() + "-pending"));

    // The fault belonged to the first run, so this one can store the waiting call. It adds no call
    // itself: the single row can only be the one left over, and the pending file is gone once it
    // is stored.
    ScriptRun second = runScript("boot\nexpect show \"list: 1 row\"\nexpect show \"Ada\"\n", options());
    EXPECT_EQ(second.code, chsim::kRunPassed) << second.err;
    EXPECT_FALSE(fs::exists(database() + "-pending"));
}

// The full disk keeps the call out of the list, so the expected row is not there and the step
// fails. The failed step decides the status, kRunFailed rather than kRunUnsaved, and the waiting
// write is therefore named in a note and not in an error.
TEST_F(ChsimHistoryStore, AFailedStepAlsoNamesTheWritesThatWait) {
    ScriptRun run = runScript(
        "boot\n"
        "history fault full\n"
        "call ended type=outgoing name=Ada number=+4930111\n"
        "expect show \"list: 1 row\"\n",
        options());
    EXPECT_EQ(run.code, chsim::kRunFailed);
    EXPECT_NE(run.err.find("t.chsim: note: 1 history write not yet saved (disk is full): call to +4930111"),
              std::string::npos)
        << run.err;
}

// The tab's first load waits for a file that cannot be opened, through the module's unload at a
// restart and at the end of the run: the run ends with its writes named, and nothing of the unloaded
// module is touched.
TEST_F(ChsimHistoryStore, AFileThatCannotBeOpenedOutlastsTheModuleThatWaitedForIt) {
    chsim::RunOptions missing = options();
    // SQLite creates a missing database file but not a missing folder, so opening this path fails
    // without a simulated fault.
    missing.database = (fs::path(database()).parent_path() / "no-such-folder" / "history.sqlite").string();
    ScriptRun run = runScript(
        "boot\n"
        "call ended type=missed name=Ada number=+4930111\n"
        "expect show \"history: 1 record not yet saved (database cannot be opened)\"\n"
        "restart\n"
        "boot\n"
        "expect show \"list: 0 rows\"\n",
        missing);
    // The write made before the restart is still the one waiting at the end, counted once although
    // the module was booted twice.
    EXPECT_EQ(run.code, chsim::kRunUnsaved) << run.err;
    EXPECT_NE(run.err.find("t.chsim: error: 1 history write not yet saved (database cannot be opened): missed call "
                           "from +4930111"),
              std::string::npos)
        << run.err;
}

// A step that reads the history while its file cannot be opened fails as the step, naming the file
// and why, with a failed step's status.
TEST_F(ChsimHistoryStore, AStepThatReadsAFileThatCannotBeOpenedFailsNamingTheFile) {
    const std::string missing = (fs::path(database()).parent_path() / "no-such-folder" / "history.sqlite").string();
    struct Case {
        const char* verb;
        const char* values;
    };
    // The clock step is among these because its after-history value is worked out from the
    // history.
    const Case kCases[] = {{"record add", "name=Ada"}, {"record update", "id=1 read=on"}, {"record remove", "1"},
                           {"clock", "10:00 after-history=1h"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.verb);
        ScriptRun run = runScript("history file \"" + missing + "\"\nboot\n" + c.verb + " " + c.values + "\n", options());
        EXPECT_EQ(run.code, chsim::kRunFailed);
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // error output begins with the step's error.
        EXPECT_EQ(run.err.rfind(std::string("t.chsim:3: error: ") + c.verb + ": history database \"" + missing +
                                    "\": cannot be opened: ",
                                0),
                  0u)
            << run.err;
        EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
    }
}

// No database is given, so the history is in memory and there is no file for a fault to act on;
// the step is refused at its line.
TEST(ChsimHistoryFault, AHistoryInMemoryHasNoFaults) {
    ScriptRun run = runScript("boot\nhistory fault io\n");
    EXPECT_EQ(run.code, chsim::kRunFailed);
    EXPECT_NE(run.err.find("t.chsim:2: error: history fault: the history is in memory"), std::string::npos) << run.err;
}

// The large number is INT64_MAX, counted here in microseconds. Moving the clock that far is
// refused, while durations and record times of that size are accepted and the run passes. The step
// from the end of the year 9999 is far from overflowing 64 bits, so it tests the limit of what the
// clock can show. The last case adds up to INT64_MAX + 1 while the duration is being parsed, so it
// is a bad script and not a failed run.
TEST(ChsimExtremeValues, TimesBeyondTheClockAreRefusedAndDurationsAreHeldAtTheEnds) {
    struct Case {
        const char* script;
        int code;
        const char* says;  // in the errors, or empty
    };
    const Case kCases[] = {
        {"clock +9223372036854775807us", chsim::kRunFailed, "takes the clock beyond what it can show"},
        {"clock -9223372036854775807us", chsim::kRunFailed, "takes the clock beyond what it can show"},
        {"clock @9223372036854775807", chsim::kRunFailed, "takes the clock beyond what it can show"},
        {"clock 23:59\nadvance 9223372036854775807us", chsim::kRunFailed, "takes the clock beyond what it can show"},
        {"clock 9999-12-31T23:59\nclock +1d", chsim::kRunFailed, "takes the clock beyond what it can show"},
        {"boot\nrecord add duration=9223372036854775807us\nexpect show \"list: 1 row\"", chsim::kRunPassed, ""},
        {"boot\nrecord add start=-9223372036854775807us duration=9223372036854775807us", chsim::kRunPassed, ""},
        {"boot\ncall ended type=missed number=1 duration=9223372036854775807us\nexpect show \"list: 1 row\"",
         chsim::kRunPassed, ""},
        {"boot\ncall ended type=incoming number=2 start=@-9223372036854775807 end=+9223372036854775807us",
         chsim::kRunPassed, ""},
        {"advance 9223372036854775807us1us", chsim::kRunBadScript, "expected a duration"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ScriptRun run = runScript(c.script);
        EXPECT_EQ(run.code, c.code) << run.err;
        if (*c.says) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        }
    }
}

TEST(ChsimValues, ArithmeticHeldAtTheEnds) {
    EXPECT_EQ(chsim::saturatingAdd(INT64_MAX, 1), INT64_MAX);
    EXPECT_EQ(chsim::saturatingAdd(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(chsim::saturatingSub(INT64_MIN, 1), INT64_MIN);
    EXPECT_EQ(chsim::saturatingSub(INT64_MAX, -1), INT64_MAX);
    // Negating INT64_MIN gives 2^63, one more than INT64_MAX, so the result is held there.
    EXPECT_EQ(chsim::saturatingSub(0, INT64_MIN), INT64_MAX);
    EXPECT_EQ(chsim::saturatingAdd(-5, 3), -2);
    auto farOff = chsim::parseTime("+9223372036854775807us");
    ASSERT_TRUE(farOff);
    // The sum would be INT64_MAX + 1, with 1 as the current time.
    EXPECT_EQ(farOff->resolve(1, 0), INT64_MAX);
    auto tonight = chsim::parseTime("23:59");
    ASSERT_TRUE(tonight);
    // The second argument is the zone in minutes, so 14 * 60 is 14 hours ahead of UTC. Adding that
    // to INT64_MAX would overflow on the way to local time. Going to 23:59 of a day and back can
    // move the result by more than a day, so the check allows two days from the end; the next line
    // does the same at the other end.
    EXPECT_GT(tonight->resolve(INT64_MAX, 14 * 60), INT64_MAX - 2 * 86'400'000'000LL) << "the last day's 23:59";
    EXPECT_LT(tonight->resolve(INT64_MIN, -14 * 60), INT64_MIN + 2 * 86'400'000'000LL) << "the first day's";
    EXPECT_FALSE(chsim::parseDuration("9223372036854775807us1us"));
    // INT64_MAX microseconds are about 106751991.17 days, so this is the smallest whole number of
    // days that does not fit.
    EXPECT_FALSE(chsim::parseDuration("106751992d"));
    // The zone shift would carry this time past the end of the range; the check asks only that
    // some text comes back.
    EXPECT_EQ(chsim::formatLocalTime(INT64_MAX, 14 * 60).empty(), false);
}

}  // namespace
