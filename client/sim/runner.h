// Runs scenario scripts against one stand-in client with the built module loaded: checks every line
// first, then runs the steps in order, prints the transcript as it is recorded and stops at the
// first step that fails. UI thread (the thread that makes the runner becomes the client's UI thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/host/standinclient.h"
#include "client/record/transcript.h"
#include "client/sim/verb.h"

namespace chsim {

struct RunOptions {
    std::string modulePath;
    client::PluginModule::Copy copy = client::PluginModule::Copy::Shared;
    std::string database;            // SQLite file of the history store; empty: in memory
    std::set<int> levels;            // log levels printed; empty: all
    bool printTranscript = true;     // print events as they are recorded
    bool echoSteps = true;           // print each step before it runs
    std::ostream* out = nullptr;     // null: standard output
    std::ostream* err = nullptr;     // null: standard error
    std::string scriptName = "script";     // shown in messages
    std::filesystem::path scriptDir = ".";  // files a script reads are found from here
    std::filesystem::path outputDir = ".";  // files a script writes go here
    bool outputDirNamed = false;            // named on the command line: made when missing
    bool updateExpected = false;     // expect show-file writes the file instead of comparing
};

// "all" (an empty set), "none", or levels such as "2,3,5"; nothing for anything else.
std::optional<std::set<int>> parseLevels(const std::string& list);
// What parseLevels takes, for the error of a list it refused.
std::string levelsError(const std::string& list);

// A field of an event as the transcript prints it: times as local time with the microseconds beside
// them ("2026-01-05 09:00:00 @1767603600000000"), everything else as recorded.
std::string printedField(const std::string& kind, const std::string& key, const std::string& value);

// Exit codes of a run.
constexpr int kRunPassed = 0;
constexpr int kRunFailed = 1;     // a step failed or an expectation did not hold
constexpr int kRunBadScript = 2;  // the script did not check; nothing ran
constexpr int kRunUnsaved = 3;    // every step worked, but history writes still wait to be stored

class Runner {
public:
    explicit Runner(RunOptions options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Checks and runs a whole script. Returns one of the exit codes above.
    int run(std::string_view source);
    // Checks a script without running it; the errors in line order.
    static std::vector<ScriptError> check(std::string_view source, std::vector<Step>* steps = nullptr);

    // What verbs use.
    client::StandInClient& client() { return *m_client; }
    client::ServiceFactoryImpl& services() { return m_client->services(); }
    const RunOptions& options() const { return m_options; }
    void setLevels(std::set<int> levels);
    std::ostream& out();
    void print(const std::string& line);  // one line of chsim's own output
    // Lets the UI thread run what other threads and timers posted until nothing more arrives.
    void settle(bool waitForTimers = false);

    // Printed form of the events recorded while the last step other than an expectation ran, and
    // since the run began.
    std::vector<client::Event> lastStepEvents() const;
    std::vector<client::Event> allEvents() const;
    // Lets go of the events recorded so far (a long run that checks as it goes keeps memory flat).
    void forgetEvents();
    static std::string printable(const client::Event& event);

    // Keeps `resource` until the run ends (a lock a verb holds for another program); a resource of
    // the same name is let go first. Null lets it go now.
    void keep(const std::string& name, std::shared_ptr<void> resource);
    // The history writes that wait to be stored, named for the user; empty when there are none.
    std::string unsavedHistory() const;

    // 1, 2, 3, ... per counter name, for ids the client makes up (conversation ids).
    int next(const std::string& counter) { return ++m_counters[counter]; }

    // The ids scripts name as $NAME (without the $), as the client handed them out.
    void setId(const std::string& name, const std::string& value) { m_ids[name] = value; }
    const std::map<std::string, std::string>& ids() const { return m_ids; }

    // The events of a window a script names: step (the last step other than an expectation),
    // start (the whole run) or a mark's name (since that mark).
    std::vector<client::Event> eventsSince(const std::string& since) const;
    void mark(const std::string& name);

    // What steps between `batch begin` and `batch end` collect: one history change and one telephony
    // notification, and the client's own events that describe them, in script order.
    struct Batch {
        std::vector<std::shared_ptr<client::HistoryRecord>> added;
        std::vector<std::int32_t> removed;
        std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>> conversations;
        std::vector<client::Event> events;
    };
    Batch* batch() { return m_batch.get(); }
    void beginBatch() { m_batch = std::make_unique<Batch>(); }
    std::unique_ptr<Batch> takeBatch() { return std::move(m_batch); }

    // The client ends its session and starts the next one: the plug-in is stopped and released, the
    // module unloaded and loaded again (its globals start from zero), with the same history store,
    // configuration and phone system. The client's windows are made again.
    std::string restart();

    std::filesystem::path inputPath(const std::string& name) const;
    std::filesystem::path outputPath(const std::string& name) const;

    // The client's windows: the hub and the two areas it gives the tab (null until made).
    HWND hubWindow() const { return m_hubWindow; }
    HWND tabParent() const { return m_tabParent; }
    HWND detailParent() const { return m_detailParent; }
    HWND ensureHubWindow();
    // Makes (once) the two areas the client hands over with the tab.
    void ensureTabAreas();
    // The client's onTabAreaRegistered with the areas asked for.
    HRESULT registerTabArea(bool parent, bool detail, LONG pluginId);
    // When on (the default), the client answers every added tab with its tab area, as the real one.
    void setAnswerTabAdded(bool on) { m_answerTabAdded = on; }
    bool answersTabAdded() const { return m_answerTabAdded; }

private:
    void onEvent(const client::Event& event);
    bool shown(const client::Event& event) const;

    RunOptions m_options;
    std::unique_ptr<client::StandInClient> m_client;
    mutable std::mutex m_mutex;
    std::vector<client::Event> m_events;
    std::size_t m_stepStart = 0;
    HWND m_hubWindow = nullptr;
    HWND m_tabParent = nullptr;
    HWND m_detailParent = nullptr;
    bool m_answerTabAdded = true;
    std::string m_setupError;  // why the client could not be set up as asked (reported by run)
    std::map<std::string, int> m_counters;
    std::map<std::string, std::string> m_ids;
    std::map<std::string, std::size_t> m_marks;  // mark name to the first event after it
    std::unique_ptr<Batch> m_batch;
    std::map<std::string, std::shared_ptr<void>> m_kept;
};

}  // namespace chsim
