// Expectations (what the transcript and the tab must show) and the transcript's own switches.
#include <fstream>
#include <sstream>

#include "client/sim/runner.h"
#include "client/sim/show.h"

namespace chsim {
namespace {

// Adds the verbs that test a run and those that shape its transcript. An event expectation takes a
// window of recorded events, filters it by kind and field pairs, and turns the result into an
// Outcome. A show expectation compares the text show gives now, by line or against a whole file. A
// mismatch gives Outcome::failed with the evidence in its message, while Outcome::error is kept
// for a file that cannot be read or written. Expectations settle the runner before they look, so
// the order of those two calls matters.
constexpr std::size_t kEventsShownOnFailure = 25;
// The module's log levels: 2 failures, 3 worked-around failures, 4 user actions, 5 progress, 6 entry traces.
constexpr int kLowestLevel = 2;
constexpr int kHighestLevel = 6;

// Compares by case. A trailing * turns the rest into a prefix: "history.*" is cut to "history.",
// so "history.save" matches and "log" does not. A * anywhere else is an ordinary character. The
// empty test must stay ahead of back(), which is undefined on an empty string.
bool kindMatches(const std::string& wanted, const std::string& kind) {
    if (wanted == "*") return true;
    if (!wanted.empty() && wanted.back() == '*') return kind.rfind(wanted.substr(0, wanted.size() - 1), 0) == 0;
    return wanted == kind;
}

// The kind and each pair must hold together; with no pairs the kind alone decides. The pairs are
// independent of each other and of the order of the event's fields.
bool matches(const Step& step, const client::Event& e) {
    if (!kindMatches(step.args.text("KIND"), e.kind)) return false;
    for (const auto& t : step.args.pattern()) {
        bool found = false;
        for (const auto& [key, value] : e.fields) {
            // The loop goes on after a field with the right key, so when an event carries a key
            // twice, one fitting value is enough.
            if (key != t.key) continue;
            // A time matches as recorded (microseconds) and as printed (local time beside them).
            const std::string printed = printedField(e.kind, key, value);
            // The conditional covers the whole test: = accepts either the raw value or the printed
            // form in full, while ~ searches the printed form only.
            if (t.op == Token::Op::Equals ? value == t.value || printed == t.value
                                          : printed.find(t.value) != std::string::npos)
                found = true;
        }
        // An event without the key ends up here too, so KEY~TEXT also demands that the field
        // exists.
        if (!found) return false;
    }
    return true;
}

// Puts the pattern back into script form for failure messages, for example: history.save type=1.
std::string describePattern(const Step& step) {
    std::string out = step.args.text("KIND");
    for (const auto& t : step.args.pattern())
        out += " " + t.key + (t.op == Token::Op::Equals ? "=" : "~") + client::quoteValue(t.value);
    return out;
}

// Settling comes first so that events recorded meanwhile can still fall into the window. The
// fallback "step" is what makes the last step the default, and scopeWords must use the same one or
// messages would name the wrong scope.
std::vector<client::Event> window(Runner& runner, const Step& step) {
    runner.settle();
    return runner.eventsSince(step.args.text("since", "step"));
}

// Keeps the newest events, since the end of a long window is usually nearest the failure. With 30
// events, from is 5: the text says 5 earlier events and then prints indexes 5 to 29.
std::string listEvents(const std::vector<client::Event>& events) {
    if (events.empty()) return "  (no events)\n";
    std::string out;
    // The size is compared before subtracting because both numbers are unsigned; a short list
    // would otherwise wrap round to a huge start index.
    std::size_t from = events.size() > kEventsShownOnFailure ? events.size() - kEventsShownOnFailure : 0;
    if (from > 0) out += "  ... " + std::to_string(from) + " earlier events\n";
    for (std::size_t i = from; i < events.size(); ++i) out += "  " + Runner::printable(events[i]) + "\n";
    return out;
}

// Words the window for a message. Anything other than start and step is taken as a mark's name.
std::string scopeWords(const Step& step) {
    const std::string since = step.args.text("since", "step");
    if (since == "start") return "since the run began";
    if (since == "step") return "during the last step";
    return "since mark " + since;
}

// Counts over the whole window instead of stopping at the first match, because too many matches
// fail just as too few do. The hits are kept so the message can list them; with none, it lists the
// whole window to show what came instead.
Outcome doExpectCount(Runner& runner, const Step& step) {
    auto events = window(runner, step);
    std::vector<client::Event> hits;
    for (const auto& e : events)
        if (matches(step, e)) hits.push_back(e);
    // The cast to an unsigned type relies on the verb's check having refused a negative N; -1
    // would become an enormous count.
    const auto wanted = static_cast<std::size_t>(step.args.number("N"));
    if (hits.size() == wanted) return Outcome::ok();
    return Outcome::failed("expected " + std::to_string(wanted) + " event(s) " + describePattern(step) + " " +
                           scopeWords(step) + ", got " + std::to_string(hits.size()) +
                           (hits.empty() ? "; these were recorded:\n" + listEvents(events) : ":\n" + listEvents(hits)));
}

// Serves both expect event and expect no-event, with wanted telling which. One match settles
// either question. With wanted false, an empty window passes.
Outcome doExpectEvent(Runner& runner, const Step& step, bool wanted) {
    auto events = window(runner, step);
    const client::Event* hit = nullptr;
    for (const auto& e : events)
        if (matches(step, e)) {
            // Points into the local events vector, which therefore has to stay unchanged until the
            // message is built.
            hit = &e;
            break;
        }
    if (wanted && !hit)
        return Outcome::failed("expected an event " + describePattern(step) + " " + scopeWords(step) +
                               "; these were recorded:\n" + listEvents(events));
    if (!wanted && hit)
        return Outcome::failed("expected no event " + describePattern(step) + " " + scopeWords(step) + "; got:\n  " +
                               Runner::printable(*hit));
    return Outcome::ok();
}

// Searches line by line, so a text that runs across a line break is not found. The comparison
// respects case, and an empty TEXT is found in any line.
Outcome doExpectShow(Runner& runner, const Step& step, bool wanted) {
    runner.settle();
    std::string text = showText(runner);
    std::string needle = step.args.text("TEXT");
    bool found = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(needle) != std::string::npos) found = true;
    if (wanted && !found)
        return Outcome::failed("expected a line of show containing \"" + needle + "\"; show gave:\n" + text);
    if (!wanted && found)
        return Outcome::failed("expected no line of show containing \"" + needle + "\"; show gave:\n" + text);
    return Outcome::ok();
}

// The line ends are dropped, so "a\nb" and "a\nb\n" both give two lines, and an empty text gives
// none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Has two modes: with updateExpected it overwrites the file from the current show text and
// compares nothing; otherwise it reads the file and compares.
Outcome doExpectShowFile(Runner& runner, const Step& step) {
    runner.settle();
    std::string actual = showText(runner);
    auto path = runner.inputPath(step.args.text("FILE"));
    if (runner.options().updateExpected) {
        std::ofstream out(path, std::ios::binary);
        out << actual;
        if (!out) return Outcome::error("expect show-file: cannot write " + path.string());
        runner.print("# wrote " + path.string());
        return Outcome::ok();
    }
    // Binary mode here and in the writing branch keeps line ends untranslated, so the comparison
    // sees the same bytes on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Outcome::error("expect show-file: cannot read " + path.string() +
                              " (chsim run --update writes it from what show prints now)");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string expectedText = buffer.str();
    // Equality is decided on the complete text; the split into lines below serves only the
    // message.
    if (expectedText == actual) return Outcome::ok();
    auto want = splitLines(expectedText);
    auto got = splitLines(actual);
    std::string diff;
    std::size_t n = std::max(want.size(), got.size());
    // Pairs lines by index and does not realign after an insertion. Expected a, b against shown a,
    // x, b gives "  a", "- b", "+ x", "+ b". Past the end of the shorter list its pointer is null
    // and only the other side is printed.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string* w = i < want.size() ? &want[i] : nullptr;
        const std::string* g = i < got.size() ? &got[i] : nullptr;
        if (w && g && *w == *g) {
            diff += "  " + *w + "\n";
            continue;
        }
        if (w) diff += "- " + *w + "\n";
        if (g) diff += "+ " + *g + "\n";
    }
    return Outcome::failed("show differs from " + path.string() + " (- expected, + shown):\n" + diff);
}

// Runs when the step is made, so a bad list is reported before the script starts. It has to accept
// exactly what parseLevels accepts, because the verb dereferences that result without testing it.
// For "2,7" the 2 passes and the 7 exceeds kHighestLevel, so the error text comes back.
std::string checkLevels(const Args& a) {
    std::string list = a.text("LEVELS");
    if (lower(list) == "all" || lower(list) == "none") return {};
    std::size_t start = 0;
    // The <= lets the piece after a trailing comma be examined as well: for "2," start reaches 2,
    // the size, and substr gives an empty piece. After the last piece start is size + 1, which
    // ends the loop.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        auto n = parseInteger(list.substr(start, comma - start));
        if (!n || *n < kLowestLevel || *n > kHighestLevel) return "LEVELS: " + levelsError(list);
        start = comma + 1;
    }
    return {};
}

}  // namespace

// The range and the meanings are written out here, so a change to the level constants needs the
// same change in this text.
std::string levelsError(const std::string& list) {
    return "expected all, none or levels from 2 to 6 such as 2,3,5 (2 failures, 3 worked-around failures, 4 user "
           "actions, 5 progress, 6 entry traces), got '" + list + "'";
}

// Nothing is returned for a malformed list. An empty set means all levels, so "none" needs a set
// that is not empty: it holds 0, which lies outside the accepted range. Repeated levels collapse,
// so "3,3" gives just 3.
std::optional<std::set<int>> parseLevels(const std::string& list) {
    std::set<int> levels;
    if (lower(list) == "all") return levels;
    if (lower(list) == "none") return std::set<int>{0};
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        auto n = parseInteger(list.substr(start, comma - start));
        if (!n || *n < kLowestLevel || *n > kHighestLevel) return std::nullopt;
        levels.insert(static_cast<int>(*n));
        start = comma + 1;
    }
    return levels;
}

// The order inside each params list is the order of the words in the script, which is why N stands
// before KIND in expect count.
void addCheckVerbs(std::vector<Verb>& verbs) {
    const std::string group = "checking";
    // Optional and named, so it is written since=NAME. The default is not stored here; it comes
    // from the fallbacks in window and scopeWords.
    Param since{"since", ArgType::Text, true, false, false, {},
                "step: the last step's events (default); start: all since the run began; or a mark's name: all "
                "since that mark"};
    Param kind{"KIND", ArgType::Text, false, true, false, {}, "the event kind (log, history.save, ...; ends in * for a prefix)"};
    // The first true after the params is takesPattern, which lets the line carry field pairs the
    // params do not declare.
    verbs.push_back({"expect event", group, "an event like this was recorded",
                     "Looks at the events the last step other than an expectation recorded (or, with since=start, "
                     "all of them). KEY=VALUE needs a field with exactly that value, KEY~TEXT one that contains "
                     "the text. Fails with the events that were recorded.",
                     "boot\n"
                     "call ended type=missed number=+4930111\n"
                     "expect event history.save type=1 number=+4930111\n"
                     "expect event log level=5 msg~\"SaveSessionHistory\"",
                     {kind, since}, true, false, [](Runner& r, const Step& s) { return doExpectEvent(r, s, true); }});
    verbs.push_back({"expect no-event", group, "no event like this was recorded", "The opposite of expect event.",
                     "boot\ncall ended type=outgoing number=+4940333 contact=off\nexpect no-event history.save",
                     {kind, since}, true, false, [](Runner& r, const Step& s) { return doExpectEvent(r, s, false); }});
    verbs.push_back({"expect count", group, "exactly N events like this were recorded",
                     "Counts the events that match KIND and every KEY=VALUE or KEY~TEXT among those of the last step "
                     "other than an expectation, since=start the whole run, or since=NAME those after `mark NAME`. "
                     "Fails with the matching events (or, when none matched, the recorded ones).",
                     "mark before\n"
                     "boot\n"
                     "expect count 1 tab.add since=before\n"
                     "tab deselect\n"
                     "expect count 0 history.markRead",
                     {{"N", ArgType::Integer, false, true, false, {}, "how many"}, kind, since}, true, false,
                     doExpectCount, [](const Args& a) -> std::string {
                         // An Integer param may be negative, so this check sets the lower bound; 0
                         // stays valid and means that no such event may occur.
                         if (a.number("N") < 0) return "N: expected 0 or more, got '" + a.text("N") + "'";
                         return {};
                     }});
    verbs.push_back({"expect show", group, "a line of show contains the text",
                     "Compares with the text show would print now.",
                     "boot\nrecord add name=\"Ada Park\"\nexpect show \"Ada Park\"",
                     {{"TEXT", ArgType::Text, false, true, false, {}, "the text to find"}}, false, false,
                     [](Runner& r, const Step& s) { return doExpectShow(r, s, true); }});
    verbs.push_back({"expect no-show", group, "no line of show contains the text", "", "expect no-show \"Ada Park\"",
                     {{"TEXT", ArgType::Text, false, true, false, {}, "the text"}}, false, false,
                     [](Runner& r, const Step& s) { return doExpectShow(r, s, false); }});
    verbs.push_back({"expect show-file", group, "show prints exactly what the file holds",
                     "FILE is found next to the script. On a difference the run fails with the lines that differ. "
                     "chsim run --update writes the file instead.",
                     "expect show-file first_load.show",
                     {{"FILE", ArgType::Text, false, true, false, {}, "the expected show output"}}, false, false,
                     doExpectShowFile});
    verbs.push_back({"log levels", "transcript", "which log levels the transcript prints",
                     "Every other event is always printed; expectations see every event whatever is printed. "
                     "--levels sets the same from the command line.",
                     "log levels 2,3,4\nlog levels all",
                     {{"LEVELS", ArgType::Text, false, true, false, {}, "all, none, or levels such as 2,3,5"}}, false,
                     false,
                     [](Runner& r, const Step& s) {
                         // Dereferenced without a test because checkLevels has already refused
                         // every list for which parseLevels returns nothing.
                         r.setLevels(*parseLevels(s.args.text("LEVELS")));
                         return Outcome::ok();
                     },
                     checkLevels});
    verbs.push_back({"log ui-trace", "transcript", "whether the client asks the plug-in for its UI-action trace",
                     "The host object answers isUiTraceEnabled with this (off by default).", "log ui-trace on",
                     {{"SWITCH", ArgType::Switch, false, true, false, {}, "on or off"}}, false, false,
                     [](Runner& r, const Step& s) {
                         r.client().host().setUiTraceEnabled(s.args.on("SWITCH"));
                         return Outcome::ok();
                     }});
    verbs.push_back({"say", "transcript", "print a line of narration", "The text is printed after \"# \".",
                     "say \"Ada calls and hangs up before anyone answers\"",
                     {{"TEXT", ArgType::Text, false, true, false, {}, "the text"}}, false, false,
                     [](Runner& r, const Step& s) {
                         r.print("# " + s.args.text("TEXT"));
                         return Outcome::ok();
                     }});
}

// The names must be spelled as in addCheckVerbs. The event expectations also name the param that
// holds their window; the other verbs here have nothing to declare.
void declareCheckVerbs(Declarations& d) {
    for (const char* verb : {"expect event", "expect no-event", "expect count"}) d.add(verb, {.sinceParam = "since"});
    for (const char* verb : {"expect show", "expect no-show", "expect show-file", "log levels", "log ui-trace", "say"})
        d.add(verb, {});
}

}  // namespace chsim
