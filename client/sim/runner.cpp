#include "client/sim/runner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>

#include "client/host/uilanguage.h"
#include "client/lum/toolkit.h"
#include "client/services/historystore.h"
#include "client/sim/check.h"
#include "client/sim/session.h"
#include "client/services/storagefaults.h"
#include "client/utils/popupmenus.h"
#include "client/utils/timeformat.h"
#include "client/win/clock.h"
#include "client/win/messageloop.h"
#include "client/win/winstate.h"
#include "orlimutils/configutils.h"

namespace chsim {
namespace {

// Scripts start on Monday 2026-01-05 at 09:00 UTC, in UTC, unless they set the clock.
constexpr std::int64_t kScriptStartMicros = 1767603600LL * 1'000'000;

// The client's main window: its strip of tabs on the left, then the two areas it gives the tab, in
// pixels at 96 DPI.
constexpr float kHubWidth = 960;
constexpr float kHubHeight = 640;
constexpr float kTabStripWidth = 60;
constexpr float kTabWidth = 400;

// How often the UI thread looks whether timer callbacks are done, and for how long at most.
constexpr auto kTimerPoll = std::chrono::milliseconds(1);
constexpr auto kTimerLimit = std::chrono::seconds(5);

// Expectations and marks look at what the steps before them did: they start no step of their own.
bool isExpectation(const Verb* verb) { return verb && (verb->name.rfind("expect", 0) == 0 || verb->name == "mark"); }

}  // namespace

Runner::Runner(RunOptions options) : m_options(std::move(options)) {
    // Every run starts from the same client state, so the same script gives the same transcript.
    client::Transcript::instance().clear();
    client::releaseAllKeys();
    client::setDebuggerPresent(false);
    client::clearDebuggerOutput();
    client::setUiLanguage(L"EN");
    client::setHourClock(client::HourClock::Language);
    client::clearPopupMenuChoices();
    client::lum::setTheme(L"SKIN_DEFAULT");
    client::lum::setHighContrast(false);
    client::Clock::instance().set(kScriptStartMicros);
    client::storagefaults::failWrites(client::storagefaults::Fault::None);
    client::Clock::instance().setUtcOffsetMinutes(0);
    client::Transcript::instance().setListener([this](const client::Event& e) { onEvent(e); });
    m_client = std::make_unique<client::StandInClient>(
        client::StandInClient::Options{m_options.modulePath, m_options.copy});
    // The simulator's client writes every log level: expectations look at any line, and --levels only
    // chooses which of them are printed.
    m_client->host().setAllLogLevels(true);
    // The settings a client has before anyone changes them.
    if (auto config = m_client->services().config) {
        config->set("ThemeSchema", "Default");
        config->set("Callhistory_Expire_Days", "0");
        config->set(CHSUtils::getShowPhotosKey(), CHSUtils::getPhotosFullView());
        config->set(CHSUtils::getAccessiblePresenceKey(), CHSUtils::getDisableAccessiblePresenceValue());
    }
    if (!m_options.database.empty() && m_client->services().history) {
        try {
            m_client->services().history->useDatabase(m_options.database);
        } catch (const client::HistoryStoreError& e) {
            m_setupError = e.what();
        }
    }
    m_client->host().tabHost.setOnTabAdded([this](ULONG, LONG pluginId) {
        if (!m_answerTabAdded) return;
        // The client registers the tab's area once the add request has returned.
        client::MessageLoop::instance().post([this, pluginId] { registerTabArea(true, true, pluginId); });
    });
}

Runner::~Runner() {
    // A fault a script made lasts until the client is gone: the store's last try meets it too, and
    // what it refuses stays in the pending journal for the next run.
    m_client.reset();
    m_kept.clear();
    client::storagefaults::failWrites(client::storagefaults::Fault::None);
    client::Transcript::instance().setListener(nullptr);
}

void Runner::setLevels(std::set<int> levels) {
    std::lock_guard lock(m_mutex);
    m_options.levels = std::move(levels);
}

std::ostream& Runner::out() { return m_options.out ? *m_options.out : std::cout; }

void Runner::print(const std::string& line) {
    std::lock_guard lock(m_mutex);
    out() << line << '\n';
}

std::string printedField(const std::string& kind, const std::string& key, const std::string& value) {
    const bool timed = kind.rfind("client.record", 0) == 0 || kind.rfind("client.conversation", 0) == 0 ||
                       kind.rfind("history.", 0) == 0;
    if (!timed || (key != "start" && key != "end" && key != "created")) return value;
    auto micros = parseInteger(value);
    if (!micros || (value[0] == '0' && value.size() > 1)) return value;
    return formatLocalTime(*micros, client::Clock::instance().utcOffsetMinutes()) + " @" + value;
}

std::string Runner::printable(const client::Event& e) {
    // A log line's module path and source line vary by build; printed, it leaves them out.
    const bool log = e.kind == "log" || e.kind == "log.ui";
    client::Event shown{e.kind, {}};
    for (const auto& field : e.fields)
        if (!log || (field.first != "module" && field.first != "line"))
            shown.fields.emplace_back(field.first, printedField(e.kind, field.first, field.second));
    return shown.toLine();
}

bool Runner::shown(const client::Event& e) const {
    if (!m_options.printTranscript) return false;
    if (m_options.levels.empty() || (e.kind != "log" && e.kind != "log.ui")) return true;
    auto level = parseInteger(e.field("level"));
    return level && m_options.levels.count(static_cast<int>(*level)) > 0;
}

void Runner::onEvent(const client::Event& e) {
    // Events come from the UI thread, the telephony thread and timer threads.
    std::lock_guard lock(m_mutex);
    m_events.push_back(e);
    if (shown(e)) out() << printable(e) << '\n';
}

std::vector<client::Event> Runner::lastStepEvents() const {
    std::lock_guard lock(m_mutex);
    return {m_events.begin() + static_cast<std::ptrdiff_t>(m_stepStart), m_events.end()};
}

std::vector<client::Event> Runner::allEvents() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

void Runner::keep(const std::string& name, std::shared_ptr<void> resource) {
    m_kept.erase(name);
    if (resource) m_kept[name] = std::move(resource);
}

std::string Runner::unsavedHistory() const {
    auto history = m_client->services().history;
    if (!history) return {};
    const auto state = history->storeState();
    if (state.pending == 0) return {};
    std::string text = std::to_string(state.pending) + (state.pending == 1 ? " history write" : " history writes") +
                       " not yet saved (" + client::faultText(state.fault) + "): ";
    for (std::size_t i = 0; i < state.writes.size(); ++i) text += (i ? "; " : "") + state.writes[i];
    text += state.journalled ? "; they are kept in " + history->databasePath() + "-pending for the next run"
                             : "; they are lost when chsim ends";
    return text;
}

void Runner::forgetEvents() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_events.shrink_to_fit();
    m_stepStart = 0;
}

std::filesystem::path Runner::inputPath(const std::string& name) const {
    std::filesystem::path p(name);
    return p.is_absolute() ? p : m_options.scriptDir / p;
}

std::filesystem::path Runner::outputPath(const std::string& name) const {
    std::filesystem::path p(name);
    return p.is_absolute() ? p : m_options.outputDir / p;
}

void Runner::settle(bool waitForTimers) {
    auto& loop = client::MessageLoop::instance();
    loop.pumpUntilIdle();
    if (!waitForTimers) return;
    // Timer callbacks run on the queue's threads and post their work here: wait while any is running
    // or due, then take what they posted. The time limit only guards against a timer that never ends.
    const auto limit = std::chrono::steady_clock::now() + kTimerLimit;
    while (client::timerCallbacksPending() && std::chrono::steady_clock::now() < limit) loop.pumpFor(kTimerPoll);
    loop.pumpUntilIdle();
}

HWND Runner::ensureHubWindow() {
    if (!m_hubWindow) {
        m_hubWindow = client::lum::createHostWindow(L"Hub", RECTF{0, 0, kHubWidth, kHubHeight});
        client::setForegroundWindow(m_hubWindow);
    }
    return m_hubWindow;
}

void Runner::ensureTabAreas() {
    // Right of the hub's tab strip the tab area, the detail area beside it, as the client lays them out.
    HWND hub = ensureHubWindow();
    constexpr float detailLeft = kTabStripWidth + kTabWidth;
    if (!m_tabParent)
        m_tabParent = client::lum::createHostWindow(L"TabArea", RECTF{kTabStripWidth, 0, detailLeft, kHubHeight}, hub);
    if (!m_detailParent)
        m_detailParent = client::lum::createHostWindow(L"DetailArea", RECTF{detailLeft, 0, kHubWidth, kHubHeight}, hub);
}

HRESULT Runner::registerTabArea(bool parent, bool detail, LONG pluginId) {
    ensureTabAreas();
    HRESULT hr = m_client->tabAreaRegistered(parent ? m_tabParent : nullptr, detail ? m_detailParent : nullptr, pluginId);
    return hr;
}

std::vector<ScriptError> Runner::check(std::string_view source, std::vector<Step>* steps) {
    std::vector<ScriptError> errors;
    auto lines = splitScript(source, errors);
    std::vector<Step> made;
    for (const auto& line : lines) {
        std::string error;
        auto step = makeStep(line, error);
        if (!step)
            errors.push_back({line.number, error});
        else
            made.push_back(std::move(*step));
    }
    checkAcrossSteps(made, errors);
    if (steps)
        for (auto& step : made) steps->push_back(std::move(step));
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ScriptError& a, const ScriptError& b) { return a.line < b.line; });
    return errors;
}

int Runner::run(std::string_view source) {
    std::ostream& err = m_options.err ? *m_options.err : std::cerr;
    std::vector<Step> steps;
    auto errors = check(source, &steps);
    if (!errors.empty()) {
        for (const auto& e : errors) err << m_options.scriptName << ":" << e.line << ": error: " << e.message << '\n';
        return kRunBadScript;
    }
    if (!m_setupError.empty()) {
        err << m_options.scriptName << ": error: " << m_setupError << '\n';
        return kRunFailed;
    }
    if (!m_client->module().isLoaded()) {
        err << m_options.scriptName << ": error: cannot load the module " << m_options.modulePath << ": "
            << m_client->module().error() << '\n';
        return kRunFailed;
    }
    for (auto& step : steps) {
        if (m_options.echoSteps) print("> " + step.text);
        if (!isExpectation(step.verb)) {
            std::lock_guard lock(m_mutex);
            m_stepStart = m_events.size();
        }
        Outcome outcome;
        std::string problem = unmetNeed(*this, step);
        if (problem.empty()) resolveIds(step, m_ids, problem);
        if (!problem.empty()) {
            outcome = Outcome::error(problem);
        } else {
            try {
                outcome = step.verb->run(*this, step);
            } catch (const client::HistoryStoreError& e) {
                // A history file that cannot be read is the step's own failure, not chsim's.
                outcome = Outcome::error(step.verb->name + ": " + e.what());
            } catch (const std::exception& e) {
                outcome = Outcome::error(std::string("internal error: ") + e.what());
            }
        }
        if (m_client && m_client->plugin()) setId("plugin", std::to_string(m_client->pluginId()));
        if (outcome.isOk()) continue;
        {
            std::lock_guard lock(m_mutex);
            out().flush();
        }
        const char* what = outcome.kind == Outcome::Kind::Failed ? "expectation failed" : "error";
        err << m_options.scriptName << ":" << step.line << ": " << what << ": " << outcome.message << '\n';
        if (auto unsaved = unsavedHistory(); !unsaved.empty()) err << m_options.scriptName << ": note: " << unsaved << '\n';
        return kRunFailed;
    }
    settle();
    if (auto unsaved = unsavedHistory(); !unsaved.empty()) {
        err << m_options.scriptName << ": error: " << unsaved << '\n';
        return kRunUnsaved;
    }
    return kRunPassed;
}

}  // namespace chsim
