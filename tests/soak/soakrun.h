// The long random run: one seed's stream of client and user events (calls of every kind on several
// lines, history records added, changed and removed by the client, filters, selections, deletes
// answered both ways, the clock over midnight and expiry, the tab selected and left, logout and
// login, the tab area registered again, DPI and theme changes, and the history file refusing
// writes now and then), played through chsim's verbs against the built module, with a reference
// model of what the list must show, checked after every step:
// - the rows are exactly what the history service told the panel, in the order those reports put
//   them in (the model applies the list's rules to every report the panel got);
// - while the panel is registered, its rows are the service's stored call records;
// - the rows shown are the ones the filters (as the filter buttons read) let through;
// - the badge is the count of unread rows not viewed (selected) since they were made;
// - every call the plug-in saved is stored or waiting in the store's queue; none is lost.
// UI thread (the thread that makes it).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/sim/runner.h"
#include "varnel/history.h"
#include "win/win.h"

namespace chtest {

struct SoakReport {
    bool passed = true;
    std::string failure;   // what did not hold, with the last steps
    int steps = 0;         // steps run
    long peakRssKbAt1k = 0;  // VmHWM after 1 000 steps (0 when the run was shorter)
    long peakRssKb = 0;      // VmHWM at the end
    std::size_t saves = 0, pendingEvents = 0, faults = 0, reRegistrations = 0, deletes = 0;
};

struct SoakOptions {
    // Logout and login, and the client registering the tab area again: each makes a new tab manager.
    bool reRegister = true;
};

class SoakRun {
public:
    // `folder` holds the run's history file; it must exist.
    SoakRun(std::uint64_t seed, const std::string& folder, SoakOptions options = {});
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // Runs `steps` steps (after the boot), then ends the faults and checks that nothing was lost.
    SoakReport run(int steps);

private:
    struct Row {
        std::uint64_t generation = 0;  // a row replaced by a new one is a new generation
        std::int32_t id = 0;
        std::string name;
        std::int32_t callType = 0;
        std::uint32_t lineId = 0;
        bool read = false;
        bool hidden = false;
    };

    // The generator.
    std::string nextStep();
    std::string callEnded();
    std::string recordAdd();
    std::string recordChange();
    std::string faultStep();
    int pick(int n) { return static_cast<int>(m_random() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    std::string freshName();

    // Running and checking.
    bool play(const std::string& lines);
    bool playLine(const std::string& line);
    void onReport(const VarnelUnified::HistoryItems& added, const VarnelUnified::HistoryItems& removed);
    void onRegister();
    bool check();
    bool fail(const std::string& what);
    void countEvents();
    std::size_t pendingSaves() const;

    SoakOptions m_options;
    std::mt19937_64 m_random;
    std::string m_database;
    std::ostringstream m_errors;  // a failed step's words
    std::unique_ptr<chsim::Runner> m_runner;
    std::deque<std::string> m_recent;  // the last steps, for a failure's report
    SoakReport m_report;
    int m_serial = 0;

    // What the generator knows of the client.
    bool m_loggedIn = true;
    bool m_tabSelected = true;
    bool m_multiline = false;
    int m_fault = 0;  // steps the current fault still lasts
    std::vector<std::uint32_t> m_lines;

    // The model.
    std::vector<Row> m_rows;  // top to bottom
    std::uint64_t m_generation = 0;
    std::map<HWND, std::uint64_t> m_viewed;  // windows of selected rows, and which row they held then
    std::set<HWND> m_lastSelected;            // the list's selected rows at the last check
    std::size_t m_savesAsked = 0, m_saved = 0;
    bool m_callStep = false;
    bool m_recordingBefore = false;
    std::size_t m_savesExpected = 0;
};

}  // namespace chtest
