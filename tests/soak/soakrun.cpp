/*
 * Drives a client in this process with random script lines drawn from a seed, and compares its
 * list, filters, badges and store with a model kept alongside. run() boots the client and asks
 * nextStep() for one step at a time; play() splits a step into lines, and playLine() runs each
 * line and has countEvents() and check() judge it. While a line runs, the history service's taps
 * call onReport() and onRegister(), which bring the model's rows up to date before check() reads
 * them. The first fail() ends the run and keeps its message. Save counts come from the transcript
 * shared by the whole process and cleared after each line, so two runs must not overlap in one
 * process.
 */
#include "tests/soak/soakrun.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/sim/show.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"
#include "resources/ids.h"
#include "tests/support/session.h"

namespace chtest {
namespace {

// Not a hard limit: calls and records are still added above it, but from 61 stored records on,
// recordChange() does nothing but remove.
constexpr int kMaxRecords = 60;
// Counted in script lines, not steps, so a step of three lines takes three of these places in a
// failure message.
constexpr std::size_t kRecentSteps = 25;

// Peak resident set of this process, in KiB (the kernel's VmHWM).
long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line reads like "VmHWM:   12345 kB": stol skips the blanks after the colon and stops
    // before the unit. The result is 0 if the file or the line is missing.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::string narrow(const std::wstring& text) { return orlim::toNarrowString(text); }

// A missing root, a missing control and a window that can't be inspected all give the same empty
// result, so callers have one case to handle.
std::optional<client::lum::WindowInfo> control(HWND root, int id) {
    if (!root) return std::nullopt;
    HWND w = client::lum::findByControlId(root, static_cast<UINT>(id));
    return w ? client::lum::inspect(w) : std::nullopt;
}

// The kind filter as its button reads: the record call type it lets through (0: every type).
std::int32_t kindFilter(HWND tab) {
    // The filter is read from the button, not remembered from the script, so the model follows
    // what the panel shows. The captions compared are the English ones; other text, or no button,
    // counts as no filter. The numbers returned must be those of the records' call types, since
    // check() compares them directly.
    auto button = control(tab, res::kIdKindFilterButton);
    const std::string text = button ? narrow(button->text) : "All";
    if (text == "Outgoing") return 2;
    if (text == "Incoming") return 3;
    if (text == "Missed") return 1;
    return 0;
}

// The line filter as its button reads ("All Lines" or "Line2"): 0 for every line.
std::uint32_t lineFilter(HWND tab) {
    auto button = control(tab, res::kIdLineFilterButton);
    const std::string text = button ? narrow(button->text) : "";
    // "Line2" gives 2. "All Lines" doesn't start with "Line", a bare "Line" has no number and a
    // word after it makes stoul throw; all of these mean no filter.
    if (text.rfind("Line", 0) != 0 || text.size() <= 4) return 0;
    try {
        return static_cast<std::uint32_t>(std::stoul(text.substr(4)));
    } catch (...) {
        return 0;
    }
}

std::string nameOf(const VarnelUnified::CommunicationHistoryItem& r) {
    auto contacts = r.getContacts();
    if (!contacts || contacts->empty() || !contacts->front()) return "";
    return contacts->front()->getDisplayName();
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return "[" + out + "]";
}

}  // namespace

SoakRun::SoakRun(std::uint64_t seed, const std::string& folder, SoakOptions soak)
    : m_options(soak), m_random(seed), m_database(folder + "/history.sqlite") {
    chsim::RunOptions options;
    options.modulePath = modulePath();
    options.copy = client::PluginModule::Copy::Fresh;
    options.printTranscript = false;
    options.echoSteps = false;
    // A stream without a buffer drops what is written to it. It is static so that it outlives
    // every runner that holds its address.
    static std::ostream discard(nullptr);
    options.out = &discard;
    // The runner's errors are kept, as playLine() quotes them when a line fails.
    options.err = &m_errors;
    options.outputDir = folder;
    options.database = m_database;
    options.scriptName = "soak";
    m_runner = std::make_unique<chsim::Runner>(options);
    auto history = m_runner->services().history;
    // The taps are set before anything has run, so the model hears of the panel's first
    // registration and of every report after it. Both capture this object and must be gone before
    // it is.
    history->setReportTap([this](const VarnelUnified::CommunicationHistoryServiceObserver*,
                                 const VarnelUnified::HistoryItems& added, const VarnelUnified::HistoryItems& removed) {
        onReport(added, removed);
    });
    history->setRegisterTap([this](const VarnelUnified::CommunicationHistoryServiceObserver*) { onRegister(); });
}

// The taps are emptied first, so nothing the shutdown triggers reaches the model. The runner then
// goes while m_errors, which it writes to, still exists.
SoakRun::~SoakRun() {
    if (auto history = m_runner->services().history) {
        history->setReportTap({});
        history->setRegisterTap({});
    }
    m_runner.reset();
}

// ---- the model --------------------------------------------------------------------------------

// The list's rules for a report (what the panel does with OnCallEventsChanged): a chat entry stops
// the whole change; removals first; one removal and one addition replace in place; additions are
// walked from the last, appended into an empty list and put on top otherwise; a record of a row
// that is there takes that row's place; records without a contact list get no row.
void SoakRun::onReport(const VarnelUnified::HistoryItems& added, const VarnelUnified::HistoryItems& removed) {
    auto isChat = [](const VarnelUnified::HistoryItems& list) {
        if (!list) return false;
        return std::any_of(list->begin(), list->end(), [](const auto& r) { return r && r->getEntryKind() == 5; });
    };
    // Removals are dropped along with the additions here, so one chat entry leaves the model's
    // rows untouched.
    if (isChat(added) || isChat(removed)) return;
    auto indexOf = [this](std::int32_t id) -> int {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].id == id) return static_cast<int>(i);
        return -1;
    };
    // Holds the place of the last removed record, or -1 if that record had no row. It is used only
    // when the report removes exactly one record.
    int removedAt = -1;
    if (removed)
        for (const auto& r : *removed) {
            if (!r) continue;
            removedAt = indexOf(r->getId());
            if (removedAt >= 0) m_rows.erase(m_rows.begin() + removedAt);
        }
    const bool single = added && removed && added->size() == 1 && removed->size() == 1 && removedAt >= 0;
    // Taken after the removals and kept for the whole report. Additions A, B, C are walked as C,
    // B, A: an empty list ends up as C, B, A, while in a filled one each goes on top and the list
    // starts A, B, C.
    const bool wasEmpty = m_rows.empty();
    if (!added) return;
    for (auto it = added->rbegin(); it != added->rend(); ++it) {
        const auto& r = *it;
        if (!r || !r->getContacts()) continue;
        if (r->getEntryKind() != 1 && r->getEntryKind() != 2) continue;
        // With rows X, Y, Z, a report that removes Y and adds N finds removedAt 1, and N goes in
        // at 1: X, N, Z.
        int at = single ? removedAt : wasEmpty ? -1 : 0;
        // An existing row's place overrides the one chosen above. The old row is erased first, so
        // the index may now equal the size, which inserts at the end.
        if (int existing = indexOf(r->getId()); existing >= 0) {
            m_rows.erase(m_rows.begin() + existing);
            at = existing;
        }
        Row row;
        // Each row built gets a new number, even for a record that had a row before. check()
        // relies on this to tell a replaced row from one that was viewed in the same window.
        row.generation = ++m_generation;
        row.id = r->getId();
        row.name = nameOf(*r);
        row.callType = r->getCallType();
        row.lineId = r->getLineId();
        row.read = r->isRead();
        row.hidden = r->isHidden();
        if (at < 0 || at > static_cast<int>(m_rows.size()))
            m_rows.push_back(row);
        else
            m_rows.insert(m_rows.begin() + at, row);
    }
}

// A panel that registers with an empty list is a new one (a panel that registers again keeps its rows).
void SoakRun::onRegister() {
    if (chsim::listRows(*m_runner).empty()) m_rows.clear();
}

// ---- the generator ----------------------------------------------------------------------------

std::string SoakRun::freshName() { return "P" + std::to_string(++m_serial); }

std::string SoakRun::callEnded() {
    static const char* kTypes[] = {"missed", "incoming", "outgoing"};
    const std::string name = freshName();
    std::string step = std::string("call ended type=") + kTypes[pick(3)] + " name=" + name + " number=+49" +
                       std::to_string(100000 + m_serial);
    // The duration may come out as 0s. Together with conference=on below, that is the call for
    // which playLine() expects no save.
    step += " end=-" + std::to_string(pick(4 * 24)) + "h duration=" + std::to_string(pick(3600)) + "s";
    if (!m_lines.empty() && chance(70)) step += " line=" + std::to_string(m_lines[static_cast<std::size_t>(pick(static_cast<int>(m_lines.size())))]);
    if (chance(5)) step += " conference=on";
    return step;
}

std::string SoakRun::recordAdd() {
    static const char* kTypes[] = {"missed", "incoming", "outgoing"};
    std::string step = std::string("record add type=") + kTypes[pick(3)] + " name=" + freshName() + " number=+40" +
                       std::to_string(m_serial) + " start=-" + std::to_string(pick(5 * 24)) + "h";
    step += " line=" + std::to_string(1 + pick(3));
    if (chance(30)) step += " read=" + std::string(chance(50) ? "on" : "off");
    if (chance(5)) step += " hidden=on";
    if (chance(4)) step += " contacts=null";      // no row; the plug-in deletes it
    else if (chance(3)) step += " kind=3";        // no call entry: no row, kept
    return step;
}

std::string SoakRun::recordChange() {
    // The choice is made from the store, not from the model's rows, so records that have no row
    // are changed and removed as well.
    std::vector<std::shared_ptr<client::HistoryRecord>> records;
    try {
        records = m_runner->services().history->records();
    } catch (const client::HistoryStoreError&) {
        // A fault may make the store unreadable; the step then becomes a harmless one instead of
        // ending the run.
        return "advance 1m";
    }
    if (records.empty()) return recordAdd();
    const auto& r = records[static_cast<std::size_t>(pick(static_cast<int>(records.size())))];
    if (records.size() > static_cast<std::size_t>(kMaxRecords) || chance(35)) {
        std::string step = "record remove " + std::to_string(r->id);
        const auto& other = records[static_cast<std::size_t>(pick(static_cast<int>(records.size())))];
        // Sometimes two records go in one step, so that a removal of more than one is tried too.
        // The same id is never named twice.
        if (other->id != r->id && chance(40)) step += " " + std::to_string(other->id);
        return step;
    }
    switch (pick(4)) {
    case 0: return "record update id=" + std::to_string(r->id) + " read=on";
    case 1: return "record update id=" + std::to_string(r->id) + " name=" + freshName();
    case 2: return "record update id=" + std::to_string(r->id) + " hidden=" + (chance(50) ? "on" : "off");
    default: return "record update id=" + std::to_string(r->id) + " type=" + (chance(50) ? "missed" : "incoming");
    }
}

std::string SoakRun::faultStep() {
    static const char* kFaults[] = {"io", "full", "locked"};
    // The countdown in m_fault goes on, so nextStep() still sends its own "fault off" and the
    // retry later, and no new fault starts until then.
    if (m_fault > 0) return "history fault off";
    // Between 1 and 8. nextStep() counts down before it chooses: with 3, two more steps run under
    // the fault and the third ends it.
    m_fault = 1 + pick(8);
    ++m_report.faults;
    std::string step = std::string("history fault ") + kFaults[pick(3)];
    if (step != "history fault locked" && chance(40)) step += " after=" + std::to_string(pick(6));
    return step;
}

std::string SoakRun::nextStep() {
    // Comes before everything else, so a fault also runs out while the client is logged out. The
    // retry follows at once to store what was waiting.
    if (m_fault > 0 && --m_fault == 0) return "history fault off\nhistory retry";
    const bool tab = !m_runner->client().host().tabHost.tabs().empty();
    // Without a login there is no panel to work on, so only calls, changes to the store and the
    // login itself are drawn.
    if (!m_loggedIn) {
        if (chance(40)) {
            m_loggedIn = true;
            // After a login the tab counts as not selected, so the next tab step selects it.
            m_tabSelected = false;
            return "login";
        }
        switch (pick(3)) {
        case 0: return callEnded();
        case 1: return recordAdd();
        default: return recordChange();
        }
    }
    // Rows are named by their number among all rows, hidden ones too; only shown ones inside the
    // list's view can be clicked (the others are scrolled away).
    std::vector<int> shownRows;
    int number = 0;
    auto view = tab ? control(m_runner->tabParent(), res::kIdScrollBox) : std::nullopt;
    for (HWND row : chsim::listRows(*m_runner)) {
        ++number;
        auto info = client::lum::inspect(row);
        if (!info || !info->ownVisible || !view) continue;
        // A row counts only if its middle lies inside the box: with a box from 100 to 400, a row
        // from 380 to 430 has its middle at 405 and is left out.
        const float middle = (info->screenRect.top + info->screenRect.bottom) / 2;
        if (middle > view->screenRect.top && middle < view->screenRect.bottom) shownRows.push_back(number);
    }
    const std::size_t shown = shownRows.size();
    auto anyShown = [&] { return std::to_string(shownRows[static_cast<std::size_t>(pick(static_cast<int>(shown)))]); };
    // One roll is held against rising bounds, so the order of the tests sets how often a step
    // occurs. A test whose other conditions fail passes the roll on: 40 without a tab misses every
    // step that needs one and becomes an advance of the clock.
    const int roll = pick(100);
    if (roll < 22) return callEnded();
    if (roll < 30) return recordAdd();
    if (roll < 38) return recordChange();
    if (roll < 48 && tab && shown > 0) {
        std::string step = "click row " + anyShown();
        if (chance(20)) step += " ctrl=on";
        if (chance(10)) step += "\nkey ctrl+a";
        else if (chance(15)) step += "\nkey Down";
        return step;
    }
    if (roll < 53 && tab && shown > 0) {
        // Counts attempts, including those answered with cancel. The answer is given before Delete
        // is pressed, so it is ready when the box asks.
        ++m_report.deletes;
        return "click row " + anyShown() + "\nanswer messagebox " +
               (chance(70) ? "yes" : "cancel") + "\nkey Delete";
    }
    // Scrolls by -3 to 3, so both directions occur and so does a step of 0.
    if (roll < 55 && tab && chance(50)) return chance(30) ? "scroll to=0" : "scroll " + std::to_string(pick(7) - 3);
    if (roll < 58 && tab) {
        static const char* kKinds[] = {"all", "missed", "incoming", "outgoing"};
        return std::string("filter kind ") + kKinds[pick(4)];
    }
    if (roll < 61 && tab && m_multiline && !m_lines.empty()) {
        if (chance(40)) return "filter line all";
        return "filter line " + std::to_string(m_lines[static_cast<std::size_t>(pick(static_cast<int>(m_lines.size())))]);
    }
    if (roll < 67) {
        static const char* kSteps[] = {"1m", "20m", "2h", "5h", "13h", "1d"};
        return std::string("advance ") + kSteps[pick(6)];
    }
    // Gives 0 to 3. Calls end up to 95 hours back and records start up to 119 hours back, so a
    // limit of 1 to 3 days can have records on both sides of it.
    if (roll < 69) return "config set Callhistory_Expire_Days " + std::to_string(pick(4));
    if (roll < 73 && tab) {
        m_tabSelected = !m_tabSelected;
        return m_tabSelected ? "tab select" : "tab deselect";
    }
    // With reRegister off, this test and the "tab area" one fail and their rolls fall through to
    // the dpi or theme steps.
    if (roll < 75 && m_options.reRegister) {
        m_loggedIn = false;
        return "logout";
    }
    if (roll < 77 && tab && m_options.reRegister) {
        ++m_report.reRegistrations;
        return "tab area";
    }
    if (roll < 80 && tab) {
        static const char* kDpi[] = {"96", "120", "144", "192"};
        return std::string("dpi ") + kDpi[pick(4)];
    }
    if (roll < 83) {
        static const char* kThemes[] = {"default", "dark", "light", "highcontrast"};
        return std::string("theme ") + kThemes[pick(4)];
    }
    if (roll < 85) {
        // Lines are only ever added, numbered 1, 2 and 3, the same range recordAdd() draws from.
        if (m_lines.size() < 3 && chance(60)) {
            m_lines.push_back(static_cast<std::uint32_t>(m_lines.size() + 1));
            return "line add " + std::to_string(m_lines.back());
        }
        m_multiline = !m_multiline;
        return m_multiline ? "multiline on" : "multiline off";
    }
    if (roll < 92) return faultStep();
    if (roll < 94) return "history retry";
    return callEnded();
}

// ---- running and checking ---------------------------------------------------------------------

std::size_t SoakRun::pendingSaves() const {
    const auto state = m_runner->services().history->storeState();
    // Other kinds of waiting write are left out, because the result is weighed against the number
    // of saves asked for.
    return static_cast<std::size_t>(std::count(state.kinds.begin(), state.kinds.end(), client::HistoryWrite::Kind::Save));
}

void SoakRun::countEvents() {
    auto& transcript = client::Transcript::instance();
    // These counts cover one line, as the transcript is cleared below; without that, the next line
    // would add them to the totals again. A save that had to wait may be stored during a later
    // line, so only the running totals can be compared, not the two counts of one line.
    const std::size_t asked = transcript.count("history.save");
    m_savesAsked += asked;
    m_saved += transcript.count("history.saved");
    m_report.saves += asked;
    m_report.pendingEvents += transcript.count("history.pending");
    if (m_callStep && asked != m_savesExpected)
        fail("the call was saved " + std::to_string(asked) + " times, not " + std::to_string(m_savesExpected) +
             " (the plug-in was " + (m_recordingBefore ? "" : "not ") + "recording)");
    // What was checked is let go: memory stays flat however long the run.
    transcript.clear();
    m_runner->forgetEvents();
}

bool SoakRun::play(const std::string& lines) {
    // One line at a time, each checked: what a line selects on the way is seen before the next.
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line))
        if (!playLine(line)) return false;
    return true;
}

bool SoakRun::playLine(const std::string& lines) {
    // CH_SOAK_SCRIPT=FILE keeps every line played, as a script chsim can run again.
    static std::ofstream* script = [] {
        const char* path = std::getenv("CH_SOAK_SCRIPT");
        return path ? new std::ofstream(path) : nullptr;
    }();
    // The line is written and flushed before it runs, so one that crashes the process is in the
    // file.
    if (script) *script << lines << std::endl;
    m_recent.push_back(lines);
    if (m_recent.size() > kRecentSteps) m_recent.pop_front();
    m_callStep = lines.rfind("call ended", 0) == 0;
    // A conference that lasted no time is never recorded.
    const bool emptyConference = lines.find(" duration=0s") != std::string::npos &&
                                 lines.find(" conference=on") != std::string::npos;
    // Taken before the line runs, since the line itself may change who is registered. A single
    // observer means the plug-in is recording.
    m_recordingBefore = m_runner->services().history->observerCount() == 1;
    m_savesExpected = m_recordingBefore && !emptyConference ? 1u : 0u;
    m_errors.str("");
    const int code = m_runner->run(lines);
    // kRunUnsaved is no failure here: under a store fault, writes are expected to wait.
    if (code != chsim::kRunPassed && code != chsim::kRunUnsaved) return fail("the step failed: " + m_errors.str());
    // Logging out empties the list without a report.
    if (lines == "logout") m_rows.clear();
    // Has to come before check(), which compares the totals it brings up to date. It returns
    // nothing, so a failure it finds is read from m_report.passed.
    countEvents();
    return m_report.passed && check();
}

// Returns false in every case, so callers can return its result. Only the first failure is kept;
// later ones are often just its consequences.
bool SoakRun::fail(const std::string& what) {
    if (!m_report.passed) return false;
    m_report.passed = false;
    m_report.failure = "after step " + std::to_string(m_report.steps) + ": " + what + "\nthe last steps:\n";
    for (const auto& s : m_recent) m_report.failure += "  " + s + "\n";
    m_report.failure += chsim::showText(*m_runner);
    return false;
}

bool SoakRun::check() {
    auto history = m_runner->services().history;
    // Every save asked for is either stored or waiting: with 10 asked and 8 stored, exactly 2 must
    // wait. This and the observer check need no panel, so they also hold while logged out.
    if (m_savesAsked != m_saved + pendingSaves())
        return fail("calls saved: " + std::to_string(m_savesAsked) + " asked, " + std::to_string(m_saved) +
                    " stored, " + std::to_string(pendingSaves()) + " waiting: some were lost");
    const std::size_t observers = history->observerCount();
    if (observers > 1) return fail(std::to_string(observers) + " observers registered with the history service");
    if (m_runner->client().host().tabHost.tabs().empty()) return true;
    HWND tab = m_runner->tabParent();

    const auto rows = chsim::listRows(*m_runner);
    std::vector<std::string> actual, expected;
    std::vector<client::lum::WindowInfo> infos;
    for (HWND row : rows) {
        auto info = client::lum::inspect(row);
        auto name = control(row, res::kIdRowName);
        // A row without a name still gets an entry, and a window that can't be inspected gets an
        // empty one, so that position i means the same row in each list.
        actual.push_back(name ? narrow(name->text) : "?");
        infos.push_back(info ? *info : client::lum::WindowInfo{});
    }
    for (const auto& r : m_rows) expected.push_back(r.name);
    // The loops below use one index for rows, infos and m_rows. That is valid only because equal
    // name lists have equal lengths.
    if (actual != expected) return fail("the rows are " + join(actual) + ", the history service told " + join(expected));

    const std::int32_t kind = kindFilter(tab);
    const std::uint32_t line = lineFilter(tab);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto& r = m_rows[i];
        const bool match = !r.hidden && (kind == 0 || r.callType == kind) && (line == 0 || r.lineId == line);
        // ownVisible is the row's own state, so a row scrolled out of view still counts as shown.
        if (infos[i].ownVisible != match)
            return fail("row " + r.name + " is " + (infos[i].ownVisible ? "shown" : "hidden") + " under kind " +
                        std::to_string(kind) + ", line " + std::to_string(line));
    }

    // A row that has been selected is viewed until it is replaced: a new row, even in a window
    // that had held another.
    for (auto it = m_viewed.begin(); it != m_viewed.end();)
        it = std::find(rows.begin(), rows.end(), it->first) == rows.end() ? m_viewed.erase(it) : std::next(it);
    // The panel marks rows viewed when the list tells it the selection changed (the selected set
    // changes exactly then): the selected rows the filters let through, not hidden ones, and not a
    // selected row that a later filter change shows.
    std::set<HWND> selected;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (infos[i].selected) selected.insert(rows[i]);
    // Compared with the selection at the last check, which is why a step's lines are checked one
    // by one: a selection replaced within the same step would otherwise be missed.
    const bool selectionChanged = selected != m_lastSelected;
    m_lastSelected = selected;
    std::size_t unread = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // The generation is stored with the window. If a window viewed with row 12 now holds row
        // 15, the numbers differ and the new row counts as unread again.
        if (selectionChanged && infos[i].selected && infos[i].ownVisible) m_viewed[rows[i]] = m_rows[i].generation;
        auto viewed = m_viewed.find(rows[i]);
        if (!m_rows[i].read && (viewed == m_viewed.end() || viewed->second != m_rows[i].generation)) ++unread;
    }
    // Every recount publishes the badge and then the task bar; leaving the tab sets the tab's badge
    // to 0 on its own, and it stays 0 until the next recount, whether the tab is back or not (a
    // mark-read the store cannot save yet brings no recount).
    const long counted = static_cast<long>(unread);
    const auto& hub = m_runner->client().host().tabHost;
    const auto taskbar = static_cast<long>(hub.taskbarCount());
    // There is a first tab, as an empty tab list has already returned above.
    const auto tabState = hub.tabs().front();
    const auto badge = static_cast<long>(tabState.badgeCount);
    // A recount might set the badge as number 10 and the task bar as 11. Leaving the tab then sets
    // the badge as 12, which is later than 11, so 0 is expected. The next recount makes them 13
    // and 14, and the badge must match again. The task bar must show the count in either case.
    const bool clearedSinceRecount = tabState.badgeSequence > hub.taskbarSequence();
    if (taskbar != counted || badge != (clearedSinceRecount ? 0 : counted)) {
        std::vector<std::string> unreadRows;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].read) continue;
            auto viewed = m_viewed.find(rows[i]);
            const bool seen = viewed != m_viewed.end() && viewed->second == m_rows[i].generation;
            unreadRows.push_back(m_rows[i].name + (seen ? " (viewed)" : ""));
        }
        return fail("the badge says " + std::to_string(badge) + " (task bar " + std::to_string(taskbar) + "), " +
                    std::to_string(unread) + " rows are unread and not viewed; unread rows: " + join(unreadRows));
    }

    // Without an observer, the store can change with no report to the panel, so the two may
    // differ. The sets compare ids only, as order was checked by name above. The test for a
    // contact list and kinds 1 and 2 must stay the same as in onReport().
    if (observers == 1) {
        std::set<std::int32_t> stored, shown;
        try {
            for (const auto& r : history->records())
                if (r->contacts && (r->entryKind == 1 || r->entryKind == 2)) stored.insert(r->id);
        } catch (const client::HistoryStoreError& e) {
            return fail(std::string("the history cannot be read: ") + e.what());
        }
        for (const auto& r : m_rows) shown.insert(r.id);
        if (stored != shown) {
            std::vector<std::string> s, w;
            for (auto id : stored) s.push_back(std::to_string(id));
            for (auto id : shown) w.push_back(std::to_string(id));
            return fail("stored call records " + join(s) + ", rows of records " + join(w));
        }
    }
    return true;
}

SoakReport SoakRun::run(int steps) {
    m_report = {};
    // The peak is this run's own (the process may have run others before).
    if (std::ofstream clear("/proc/self/clear_refs"); clear) clear << "5";
    // The short timeout is set before the boot, so a locked database doesn't hold up every step. A
    // failure here is reported with 0 steps.
    if (!play("history busy-timeout 1ms\nboot")) return m_report;
    for (int i = 0; i < steps && m_report.passed; ++i) {
        // Set before the step is played, so that a failure message names the step at fault.
        m_report.steps = i + 1;
        if (!play(nextStep())) break;
        if (m_report.steps == 1000) m_report.peakRssKbAt1k = peakRssKb();
    }
    if (m_report.passed) {
        // The faults end; everything that waited is stored, and nothing was lost.
        play("history fault off\nhistory retry\nadvance 5s");
        // play() may have failed just before, so passed is tested each time. With no save waiting,
        // the asked and stored totals must be equal.
        if (m_report.passed && pendingSaves() != 0) fail("writes still wait after the faults ended");
        if (m_report.passed && m_savesAsked != m_saved)
            fail(std::to_string(m_savesAsked) + " calls were saved, " + std::to_string(m_saved) + " stored");
    }
    // Read for failed runs too, as the report is printed either way.
    m_report.peakRssKb = peakRssKb();
    return m_report;
}

}  // namespace chtest
