// The script's session: what steps need before they run, marks in the transcript, batches of history
// and telephony changes delivered as one notification each, the client's restart, and the toolkit's
// real state of a window.
#include "client/sim/session.h"

#include <cmath>
#include <cstdio>

#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/services/historystore.h"
#include "client/sim/runner.h"
#include "client/sim/target.h"
#include "client/win/messageloop.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"
#include "resources/ids.h"

namespace chsim {
namespace {

namespace lum = client::lum;

// Either window is enough, and both are looked for below the area the client hands over, so there
// is no tab before that area has been made.
bool hasTab(Runner& runner) {
    HWND area = runner.tabParent();
    return area && (lum::findByObjectId(area, static_cast<UINT>(res::kObjPanel)) ||
                    lum::findByControlId(area, static_cast<UINT>(res::kIdListContainer)));
}

// Asks the running client each time instead of remembering which steps ran, so a plug-in or tab
// that has gone away counts as missing again.
bool met(Runner& runner, Need need) {
    switch (need) {
    case Need::Plugin: return runner.client().plugin() != nullptr;
    case Need::Tab: return hasTab(runner);
    }
    return true;
}

// Looks the verbs up by what they declare in `gives`, so a new verb appears in the message without
// a change here. Three names come out as `a`, `b` or `c`, two as `a` or `b`.
std::string giversOf(Need need) {
    std::vector<std::string> names;
    for (const auto& verb : allVerbs())
        for (Need g : verb.declaration.gives)
            if (g == need) names.push_back(verb.name);
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("`" + names[i] + "`");
    return out;
}

Outcome doRestart(Runner& runner, const Step&) {
    // Tested before anything is touched: a refused restart leaves the client running and the batch
    // open.
    if (runner.batch()) return Outcome::error("restart: a batch is open");
    std::string error = runner.restart();
    if (!error.empty()) return Outcome::error("restart: " + error);
    return Outcome::ok();
}

Outcome doBatchBegin(Runner& runner, const Step&) {
    // Starts with an empty batch. One that is still open would be replaced, together with
    // everything it had collected.
    runner.beginBatch();
    return Outcome::ok();
}

Outcome doBatchEnd(Runner& runner, const Step&) {
    // Takes the batch away from the runner first, so it is closed even when delivering it fails
    // below.
    auto batch = runner.takeBatch();
    if (!batch) return Outcome::error("batch end: no batch is open");
    // The client's own events first, in script order: then what it reports, one notification each.
    for (auto& e : batch->events) client::record(e.kind, e.fields);
    auto h = runner.services().history;
    // A batch without history changes records no client.historyChanged and leaves the store alone;
    // the conversations below are handled the same way.
    if (h && (!batch->added.empty() || !batch->removed.empty())) {
        std::string added, removed;
        for (const auto& r : batch->added) added += (added.empty() ? "" : ",") + std::to_string(r->id);
        for (auto id : batch->removed) removed += (removed.empty() ? "" : ",") + std::to_string(id);
        // Recorded before the change is made, so the transcript shows the cause ahead of what the
        // plug-in does about it. Records 7 and 8 appear as added "7,8".
        client::record("client.historyChanged", {{"added", added}, {"removed", removed}});
        try {
            h->change(batch->added, batch->removed);
        } catch (const client::HistoryStoreError& e) {
            // Ends the step here: conversations collected in the same batch are then not reported
            // as ended, and the batch is already gone.
            return Outcome::error(std::string("batch end: ") + e.what());
        }
        // Lets the effects of the history change finish before the telephony notification starts,
        // which keeps the two apart in the transcript.
        runner.settle();
    }
    auto t = runner.services().telephony;
    if (t && !batch->conversations.empty()) {
        std::string ids;
        for (const auto& c : batch->conversations) ids += (ids.empty() ? "" : ",") + c->getId();
        client::record("client.conversationsEnded", {{"ids", ids}});
        auto gone = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>>>(
            batch->conversations);
        // The call does its work on the telephony thread. The wait comes first so that whatever
        // that work posts to the UI thread is already there when settle runs.
        t->endConversationsOnTelephonyThread(gone).wait();
        runner.settle();
    }
    return Outcome::ok();
}

// "12", "12.5": toolkit units as scripts write and read them.
std::string units(float value) {
    char buffer[32];
    // Values within 0.005 of a whole number print without decimals: 11.998 becomes 12. Others get
    // two decimals, so 12.5 prints as 12.50, which parseUnits reads back as the same number.
    if (std::fabs(value - std::round(value)) < 0.005f)
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

// The whole text must be a number: 12px leaves characters over and is refused. strtod also accepts
// inf and nan and gives infinity for a number too large for a double, hence the test for a finite
// value.
std::optional<double> parseUnits(const std::string& text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Settles first, so the comparison sees the window after pending work has run. It then collects
// every mismatch instead of stopping at the first, and a failure lists them all beside the full
// state of the window.
Outcome doExpectWindow(Runner& runner, const Step& step) {
    runner.settle();
    std::string error;
    HWND window = resolveTarget(runner, step.args.words(), error);
    if (!window) return Outcome::failed("expect window: " + error);
    auto info = lum::inspect(window);
    // The window was found a moment ago, but inspect can still come back empty, and `info` is
    // dereferenced from here on.
    if (!info) return Outcome::failed("expect window: the window is gone");
    const float w = info->rect.right - info->rect.left;
    const float h = info->rect.bottom - info->rect.top;
    const std::string text = orlim::toNarrowString(info->text);
    std::string actual = "x=" + units(info->rect.left) + " y=" + units(info->rect.top) + " w=" + units(w) +
                         " h=" + units(h) + " visible=" + (info->visible ? "on" : "off") +
                         " enabled=" + (info->enabled ? "on" : "off") + " text=" + client::quoteValue(text);
    std::string wrong;
    auto number = [&](const char* key, float value) {
        if (!step.args.has(key)) return;
        // Dereferencing the parsed value relies on checkExpectWindow having refused text that is
        // no number. The margin lets a value copied from a failure message match: a width of
        // 33.3333 prints as 33.33, which is 0.0033 off. Writing 33.35 would fail.
        if (std::fabs(*parseUnits(step.args.text(key)) - static_cast<double>(value)) > 0.01)
            wrong += std::string(wrong.empty() ? "" : ", ") + key + " is " + units(value) + ", not " + step.args.text(key);
    };
    number("x", info->rect.left);
    number("y", info->rect.top);
    number("w", w);
    number("h", h);
    auto flag = [&](const char* key, bool value) {
        // has() comes first because a switch that was not given must not be compared as if it were
        // off.
        if (step.args.has(key) && step.args.on(key) != value)
            wrong += std::string(wrong.empty() ? "" : ", ") + key + " is " + (value ? "on" : "off");
    };
    flag("visible", info->visible);
    flag("enabled", info->enabled);
    if (step.args.has("text") && step.args.text("text") != text)
        wrong += std::string(wrong.empty() ? "" : ", ") + "text is " + client::quoteValue(text);
    if (wrong.empty()) return Outcome::ok();
    std::string target;
    for (const auto& word : step.args.words()) target += (target.empty() ? "" : " ") + word;
    return Outcome::failed("window " + target + ": " + wrong + "; the toolkit has " + actual);
}

// Works on the arguments alone, so a mistake is found while the script is checked, before there is
// a window to look at. Returns the first problem, or an empty text. doExpectWindow depends on the
// number test here.
std::string checkExpectWindow(const Args& a) {
    if (auto e = checkTargetWords(a.words()); !e.empty()) return e;
    for (const char* key : {"x", "y", "w", "h"})
        if (a.has(key) && !parseUnits(a.text(key)))
            return std::string(key) + ": expected a number of toolkit units such as 12 or 12.5, got '" + a.text(key) + "'";
    return {};
}

}  // namespace

// An empty result means the need is met; otherwise the text is ready to show, with the verbs that
// would provide what is missing.
std::string unmetNeed(Runner& runner, const std::string& verb, Need need) {
    if (met(runner, need)) return {};
    return verb + ": no " + needName(need) + " yet: " + giversOf(need) + " comes first";
}

// Reports only the first unmet need, in the order the verb declares them, so that order decides
// which advice the user sees first.
std::string unmetNeed(Runner& runner, const Step& step) {
    for (Need need : step.verb->declaration.needs)
        if (auto problem = unmetNeed(runner, step.verb->name, need); !problem.empty()) return problem;
    return {};
}

// Returns copies, so the caller can read them while other threads go on recording. The step window
// is answered before the lock is taken, as a std::mutex must not be locked twice by one thread. A
// name that was never marked gives the whole run.
std::vector<client::Event> Runner::eventsSince(const std::string& since) const {
    if (since == "step") return lastStepEvents();
    std::lock_guard lock(m_mutex);
    std::size_t from = 0;
    // The minimum keeps the start inside the list, which forgetEvents can shorten: a mark at 50
    // with 10 events left gives an empty result, not an iterator beyond the end.
    if (since != "start")
        if (auto it = m_marks.find(since); it != m_marks.end()) from = std::min(it->second, m_events.size());
    return {m_events.begin() + static_cast<std::ptrdiff_t>(from), m_events.end()};
}

void Runner::mark(const std::string& name) {
    // Events that earlier steps still have under way must land before the mark, so this runs
    // before the size is read, and outside the lock.
    settle();
    std::lock_guard lock(m_mutex);
    // The size is the index of the next event: with 40 events recorded the mark is 40, and the
    // event after it is number 40 counting from zero. Marking the same name again moves the mark.
    m_marks[name] = m_events.size();
}

// Order matters here. The shared services and the trace setting are read while the old client
// exists, the old client is destroyed before the new one is made, and what belongs to the client
// object is then set up again. Returns an empty text, or why the module did not load.
std::string Runner::restart() {
    settle();
    // Carried over to the new client, which is how the history store, configuration and phone
    // system survive the change.
    auto services = m_client->sharedServices();
    client::record("client.restart", {});
    const LONG oldId = m_client->pluginId();
    (void)oldId;
    // The client's own settings outlive the session, as a real client's do.
    const bool uiTrace = m_client->host().isUiTraceEnabled();
    // The old session ends as the client ends it: the plug-in is released and the module unloaded.
    m_client.reset();
    // The id named the plug-in that has just been released. Other ids stay usable in the script.
    m_ids.erase("plugin");
    // A private copy of the module loads with its globals from zero, as in a new process.
    m_client = std::make_unique<client::StandInClient>(
        client::StandInClient::Options{m_options.modulePath, client::PluginModule::Copy::Fresh, services});
    // The host belongs to the new client object, so log levels, the trace setting and the tab
    // callback all have to be given to it again.
    m_client->host().setAllLogLevels(true);
    m_client->host().setUiTraceEnabled(uiTrace);
    // Posting the answer makes it run from the message loop, not inside the plug-in's own call
    // that adds the tab. The switch is read when a tab is added, so setAnswerTabAdded takes effect
    // without setting the callback again.
    m_client->host().tabHost.setOnTabAdded([this](ULONG, LONG pluginId) {
        if (!m_answerTabAdded) return;
        client::MessageLoop::instance().post([this, pluginId] { registerTabArea(true, true, pluginId); });
    });
    // Tested last: even when loading fails there is a client object, which client() and services()
    // dereference without a test.
    if (!m_client->module().isLoaded()) return "cannot load the module again: " + m_client->module().error();
    return {};
}

// Each entry carries its help text and example together with the function that runs it; mark and
// expect window also pass one that checks their arguments. The names must match those in
// declareSessionVerbs.
void addSessionVerbs(std::vector<Verb>& verbs) {
    verbs.push_back({"restart", "client lifecycle", "the client ends its session and starts a new one",
                     "The plug-in is released and the module unloaded; a fresh copy of the module is loaded, so its "
                     "globals start from zero and a new plug-in object is made at the next init. The history store "
                     "(in memory or a file), the configuration, the phone system and the client's windows stay, as "
                     "they do between two sessions of the client. Boot (or init and the rest) comes next.",
                     "boot\nrecord add name=Ada\nrestart\nboot\nexpect show \"list: 1 row\"", {}, false, false,
                     doRestart});
    verbs.push_back({"batch begin", "history", "collect the next steps into one change",
                     "Until `batch end`, record add, record update and record remove go into one history change and "
                     "call ended into one telephony notification; nothing is delivered yet.",
                     "batch begin\nrecord add id=7 name=Ada\nrecord remove 3\nbatch end", {}, false, false,
                     doBatchBegin});
    verbs.push_back({"batch end", "history", "deliver the batch: one history change, one telephony notification",
                     "The client's events of the collected steps are recorded in script order, then the history "
                     "service reports every removed and added record in one event (client.historyChanged), then "
                     "the telephony service reports every ended conversation at once (client.conversationsEnded).",
                     "batch begin\ncall ended type=missed number=+4930111\ncall ended type=incoming number=+4940333 "
                     "duration=1m\nbatch end",
                     {}, false, false, doBatchEnd});
    verbs.push_back({"mark", "checking", "name this point of the transcript",
                     "Expectations with since=NAME look at every event after the mark.",
                     "mark before-login\nboot\nexpect count 1 tab.add since=before-login",
                     {{"NAME", ArgType::Text, false, true, false, {}, "the mark's name"}}, false, false,
                     [](Runner& r, const Step& s) {
                         r.mark(s.args.text("NAME"));
                         return Outcome::ok();
                     },
                     [](const Args& a) -> std::string {
                         const std::string n = a.text("NAME");
                         // eventsSince tests these two words before it looks at the marks, so a
                         // mark with such a name could never be reached.
                         if (n == "step" || n == "start") return "NAME: '" + n + "' is a since= word of its own";
                         // Scripts write ids as $NAME, so a leading $ is kept out of mark names.
                         if (n.empty() || n[0] == '$') return "NAME: expected a name, got '" + n + "'";
                         return {};
                     }});
    // The four measures are declared as text because they may have a fraction; checkExpectWindow
    // makes sure they are numbers.
    verbs.push_back({"expect window", "checking", "a window's place, size, state and text, as the toolkit has them",
                     "TARGET names the window as pointer steps do (row 2 call, key-5, control 1200, ...). x and y "
                     "are in its host window's client area, w and h its size, all in toolkit units (pixels at 96 "
                     "DPI); visible means itself and every parent. Values not given are not compared; a failure "
                     "prints every value the toolkit has.",
                     "boot\nexpect window kind-filter visible=on enabled=on\nrecord add name=Ada\nexpect window row 1 name text=Ada visible=on",
                     {{"x", ArgType::Text, true, false, false, {}, "left edge"},
                      {"y", ArgType::Text, true, false, false, {}, "top edge"},
                      {"w", ArgType::Text, true, false, false, {}, "width"},
                      {"h", ArgType::Text, true, false, false, {}, "height"},
                      {"visible", ArgType::Switch, true, false, false, {}, "shown (with every parent)"},
                      {"enabled", ArgType::Switch, true, false, false, {}, "enabled"},
                      {"text", ArgType::Text, true, false, false, {}, "its text, exactly"}},
                     false, true, doExpectWindow, checkExpectWindow});
}

// Holds what the verbs mean to each other, apart from how they run: the two batch verbs are the
// ends of one block, and mark tells which of its arguments names the mark. None of the five
// declares a need here.
void declareSessionVerbs(Declarations& d) {
    d.add("restart", {});
    d.add("batch begin", {.block = Declaration::Block::Begins});
    d.add("batch end", {.block = Declaration::Block::Ends});
    d.add("mark", {.markParam = "NAME"});
    d.add("expect window", {});
}

}  // namespace chsim
