// What scripts can say and what chsim refuses before it runs them: escapes and repeated texts,
// did-you-mean errors, targets, batches, marks and ids checked across lines, errors of a running step
// that say what came first, counts, window expectations, batches delivered as one change, restarts
// and the transcript's order and times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "client/sim/runner.h"
#include "client/sim/script.h"
#include "tests/sim/simrun.h"
#include "tests/support/session.h"

namespace {

using chtest::runScript;
using chtest::ScriptRun;

namespace fs = std::filesystem;


// Gives the value of the line's last token, so the quoted text under test has to stand last. A
// line that cannot be split comes back as "error: " plus the reason, which lets one string carry
// both outcomes. For `name="x"*0` the result is empty, because a token's value excludes its
// `name=` part.
std::string only(const std::string& line) {
    std::vector<chsim::Token> tokens;
    std::string error;
    if (!chsim::splitLine(line, tokens, error)) return "error: " + error;
    return tokens.empty() ? std::string() : tokens.back().value;
}

TEST(ScriptQuotes, EscapesGiveBytesAndCodePoints) {
    struct Case {
        const char* line;
        std::string value;
    };
    const Case kCases[] = {
        {R"(say "\xFF\x00")", std::string("\xFF\0", 2)},
        {R"(say "a\0b")", std::string("a\0b", 3)},
        {R"(say "\u202Eabc")", "\xE2\x80\xAE" "abc"},
        {R"(say "\u{1F600}")", "\xF0\x9F\x98\x80"},
        {R"(say "\u00e9\r")", "\xC3\xA9\r"},
        {R"(say "\uD800")", "\xED\xA0\x80"},  // a lone surrogate, as a broken client sends it
        {R"(say "ab"*3)", "ababab"},
        {R"(say ""*5)", ""},
        {R"(record add name="x"*0)", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(only(c.line), c.value);
    }
    // A million bytes is well under the 16000000-byte limit that the next test runs into, so a
    // long repeat must come out whole.
    EXPECT_EQ(only(R"(say "A"*1000000)").size(), 1'000'000u);
}

TEST(ScriptQuotes, BadQuotesNameTheirColumn) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Columns count from 1 and point at what is wrong: in `say "\xG1"` the quote is column 5 and
    // the backslash column 6. The repeat limit is on resulting bytes, not on the count:
    // "ab"*9000000 has a count below 16000000 but would give 18000000 bytes.
    const Case kCases[] = {
        {R"(say "open)", "unclosed quote at column 5"},
        {R"(record add name="Ada)", "unclosed quote at column 17"},
        {R"(say "\xG1")", "bad escape at column 6: \\x takes two hex digits"},
        {R"(say "\u12")", "bad escape at column 6"},
        {R"(say "\u{110000}")", "bad escape at column 6"},
        {R"(say "a"*)", "a repeat count after '*' at column 8"},
        {R"(say "a"*99999999999)", "repeated text at column 5 is longer than 16000000 bytes"},
        {R"(say "ab"*9000000)", "is longer than 16000000 bytes"},
        {R"(say "\q")", "unknown escape \\q at column 6"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        // The prefix proves that the line was refused; the search below then finds the expected
        // wording anywhere in the message, so a row may hold just a fragment of it.
        EXPECT_EQ(only(c.line).rfind("error: ", 0), 0u) << only(c.line);
        EXPECT_NE(only(c.line).find(c.error), std::string::npos) << only(c.line);
    }
}

// Everything the text alone shows is refused before the first step, each with its line.
TEST(ChsimCheck, RefusesWhatTheTextShowsBeforeAnyStepRuns) {
    struct Case {
        const char* line;
        const char* error;
    };
    // `connection conected` stands here twice to check the start and the end of one message,
    // leaving the list of allowed states between them open. Rows with `$record` and
    // `$conversation` show that a name can be spelled correctly and still be refused because no
    // earlier line could have set it.
    const Case kCases[] = {
        {"bot", "unknown verb 'bot' (did you mean 'boot'?)"},
        {"recrod add name=Ada", "unknown verb 'recrod' (did you mean 'record add'?)"},
        {"record ad name=Ada", "unknown verb 'record ad' (did you mean 'record add'?)"},
        {"record add nmae=Ada", "record add: unknown value name 'nmae' (did you mean 'name'?)"},
        {"connection conected", "connection: STATUS: expected one of idle,"},
        {"connection conected", "(did you mean 'connected'?)"},
        {"filter kind voicemail", "filter: CHOICE: kind takes all, outgoing, incoming or missed, got 'voicemail'"},
        {"filter kind mised", "(did you mean 'missed'?)"},
        {"filter line two", "filter: CHOICE: line takes all or a line id"},
        {"click rwo 1", "click: unknown target 'rwo' (did you mean 'row'?)"},
        {"click", "click: missing target"},
        {"hover row", "hover: 'row' needs the row's number"},
        {"click row x", "click: row: expected a row number from 1, got 'x'"},
        {"click row 0", "click: row: expected a row number from 1"},
        {"click row 1 nmae", "click: unknown part 'nmae' of a row (did you mean 'name'?)"},
        {"click row 1 call now", "click: unexpected word 'now' after the target"},
        {"right-click control x", "right-click: control: expected an id number"},
        {"double-click kind-fliter", "(did you mean 'kind-filter'?)"},
        {"expect window", "expect window: missing target"},
        {"expect window list w=wide", "expect window: w: expected a number of toolkit units"},
        {"tab select plugin=$plugn", "tab select: plugin: unknown id '$plugn' (did you mean '$plugin'?)"},
        {"record update id=$record", "record update: id: $record is known only after `record add`"},
        {"expect event client.conversationEnded id=$conversation",
         "expect event: id: $conversation is known only after `call ended`"},
        {"expect count 1 badge.count plugin=$plugn", "expect count: plugin: unknown id '$plugn' (did you mean '$plugin'?)"},
        {"expect event tab.add since=nowhere", "expect event: since: expected step, start or a mark"},
        {"log levels 2,9", "log levels: LEVELS: expected all, none or levels from 2 to 6"},
        {"advance -5m", "advance: DURATION: time only moves forward"},
        {"batch end", "batch end: no batch is open"},
        {"mark start", "mark: NAME: 'start' is a since= word of its own"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        ScriptRun run = runScript(std::string("say first\n") + c.line + "\n");
        EXPECT_EQ(run.code, chsim::kRunBadScript);
        EXPECT_EQ(run.err.rfind("t.chsim:2: error: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("client.init"), std::string::npos) << "a step ran";
    }
}

TEST(ChsimCheck, BatchesAreBegunEndedAndHoldOnlyChanges) {
    struct Case {
        const char* script;
        int line;
        const char* error;
    };
    const Case kCases[] = {
        {"batch begin\nrecord add\n", 1, "batch begin: the batch is never ended (`batch end`)"},
        {"batch begin\nbatch begin\nbatch end\n", 2, "batch begin: a batch is open already (begun on line 1)"},
        {"batch begin\nclick row 1\nbatch end\n", 2,
         "click: cannot stand in a batch (begun on line 1); a batch holds `call ended`, `record add`"},
        {"mark a\nexpect count 1 tab.add since=b\n", 2,
         "expect count: since: expected step, start or a mark named before (`mark NAME`), got 'b' (did you mean 'a'?)"},
        {"expect count 1 tab.add since=a\nmark a\n", 1, "expect count: since: expected step, start or a mark named before"},
        {"say x\ntab select plugin=$plugin\n", 2, "tab select: plugin: $plugin is known only after `init` or `boot`"},
        {"expect count -1 tab.add\n", 1, "expect count: N: expected 0 or more"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ScriptRun run = runScript(c.script);
        EXPECT_EQ(run.code, chsim::kRunBadScript);
        // The message is joined to its position here, so `error` must be the very start of the
        // text after "error: ", unlike the free fragments of the test above.
        EXPECT_NE(run.err.find("t.chsim:" + std::to_string(c.line) + ": error: " + c.error), std::string::npos)
            << run.err;
    }
}

// A step the text cannot judge stops the run at its line and says what the client holds and what
// had to come first.
TEST(ChsimCheck, ARunningStepSaysWhatCameFirstAndWhatTheListHolds) {
    struct Case {
        const char* script;
        const char* error;
    };
    // These scripts are well formed, and what they lack shows when the step runs. `init` brings a
    // plug-in but no tab, so `dialpad open` after it still fails, while `login` asks just for the
    // plug-in. In the last row the list is sorted newest first: starts of -3h, -2h and -1h for
    // Ada, Ben and Cy give rows 1 Cy, 2 Ben, 3 Ada, and row 5 does not exist.
    const Case kCases[] = {
        {"click row 1\nsay after", "t.chsim:1: error: click: no tab yet: `hub`, `tab area` or `boot` comes first"},
        {"init\ndialpad open\nsay after", "t.chsim:2: error: dialpad open: no tab yet:"},
        {"login\nsay after", "t.chsim:1: error: login: no plug-in yet: `init` or `boot` comes first"},
        {"tree\nsay after", "t.chsim:1: error: tree: no tab yet: `hub`, `tab area` or `boot` comes first"},
        {"init\ntree area=detail\nsay after", "t.chsim:2: error: tree: no tab yet: `hub`, `tab area` or `boot` comes first"},
        {"tree area=popup\nsay after", "t.chsim:1: error: tree: no tab yet: `hub`, `tab area` or `boot` comes first"},
        {"boot\ntree area=popup\nsay after", "t.chsim:2: error: tree: there is no popup window"},
        {"boot\nrecord add name=Ada start=-3h\nrecord add name=Ben start=-2h\nrecord add name=Cy start=-1h\n"
         "click row 5\nsay after",
         "t.chsim:5: error: click: unknown row 5: the list has 3 rows: 1 Cy, 2 Ben, 3 Ada"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ScriptRun run = runScript(c.script);
        EXPECT_NE(run.code, chsim::kRunPassed);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // `say after` would print "# after", so its absence shows that the run stopped at the
        // failing line.
        EXPECT_EQ(run.out.find("# after"), std::string::npos) << "the run went on";
    }
}

TEST(ChsimCount, CountsEventsOfTheStepOrSinceAMark) {
    // Without `since=` a count covers the last step that acted: after two `record add` lines it
    // finds one client.recordAdded, and from the mark `before` it finds two. Expectations do not
    // become the last step themselves, so several can follow one action and look at the same
    // events.
    ScriptRun run = runScript(
        "mark before\n"
        "boot\n"
        "expect count 1 tab.add\n"
        "record add name=Ada type=missed\n"
        "record add name=Ben type=missed\n"
        "expect count 1 client.recordAdded\n"
        "expect count 2 client.recordAdded since=before\n"
        "expect count 1 tab.add since=before\n"
        "mark leaving\n"
        "tab deselect\n"
        "expect count 1 history.markRead since=leaving\n"
        "expect count 0 tab.add since=leaving\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;

    // A trailing * matches by prefix. One record was added, so a count of 2 fails with "got 1" and
    // the matching event is listed. The result is kRunFailed rather than kRunBadScript, because
    // the text itself is valid.
    ScriptRun wrong = runScript("boot\nrecord add name=Ada\nexpect count 2 client.record*\nsay after\n");
    EXPECT_EQ(wrong.code, chsim::kRunFailed);
    EXPECT_NE(wrong.err.find("t.chsim:3: expectation failed: expected 2 event(s) client.record* during the last "
                             "step, got 1:\n  client.recordAdded id=1"),
              std::string::npos)
        << wrong.err;
}

// A change of several records reaches the plug-in as one notification: records removed and added
// together, and a chat record makes the plug-in ignore the whole change.
TEST(ChsimBatch, SeveralRecordsArriveAsOneChange) {
    // The first batch starts from two rows, adds two and removes one, which leaves three; the
    // updated record 2 is reported under `added`, after the new ids 3 and 4. The second batch
    // holds a chat record, so Eve must not appear either and the list stays at three rows.
    ScriptRun run = runScript(
        "boot\n"
        "record add id=1 name=Ada start=-3h\n"
        "record add id=2 name=Ben start=-2h\n"
        "batch begin\n"
        "record add id=3 name=Cy start=-1h\n"
        "record add id=4 name=Di start=-30m\n"
        "record remove 1\n"
        "record update id=2 name=\"Ben Lee\"\n"
        "batch end\n"
        "expect count 1 client.historyChanged\n"
        "expect event client.historyChanged added=3,4,2 removed=1\n"
        "expect show \"list: 3 rows\"\n"
        "expect no-show Ada\n"
        "expect show \"Ben Lee\"\n"
        "batch begin\n"
        "record add id=5 name=Eve\n"
        "record add id=6 name=Chat kind=chat\n"
        "batch end\n"
        "expect show \"list: 3 rows\"\n"
        "expect no-show Eve\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err << run.out;
    // The client's steps come first, then the one change.
    auto added = run.out.find("client.recordAdded id=3");
    auto removed = run.out.find("client.recordRemoved ids=1");
    auto change = run.out.find("client.historyChanged added=3,4,2 removed=1");
    // Checking `change` alone is enough. npos is the largest value of its type, so the two
    // comparisons below also fail if `removed` or `added` was not found.
    ASSERT_NE(change, std::string::npos) << run.out;
    EXPECT_LT(added, removed);
    EXPECT_LT(removed, change);
}

// Every conversation of one telephony notification is recorded.
TEST(ChsimBatch, EveryEndedConversationOfOneNotificationIsRecorded) {
    // Three conversations of different types end in one batch. One client.conversationsEnded with
    // three ids must lead to three history.save events and three rows; a plug-in that handled just
    // the first conversation would give one of each.
    ScriptRun run = runScript(
        "boot\n"
        "batch begin\n"
        "call ended type=missed name=Ada number=+4930111\n"
        "call ended type=incoming name=Ben number=+4930222 duration=1m\n"
        "call ended type=outgoing name=Cy number=+4930333 duration=2m\n"
        "batch end\n"
        "expect count 1 client.conversationsEnded\n"
        "expect event client.conversationsEnded ids=conversation-1,conversation-2,conversation-3\n"
        "expect count 3 history.save\n"
        "expect show \"list: 3 rows\"\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err << run.out;
}

TEST(ChsimValues, BrokenDurationsAndTimesAsAClientReportsThem) {
    // Durations are reported in microseconds, so -5m becomes -300000000 and -1h becomes
    // -3600000000. The negative value is passed on and saved as it is, while the list shows
    // 0:00:00. The last two records sit at the edge of 64 bits: 106751991 is the largest number of
    // whole days whose microseconds still fit. For them the run just has to get through, `show`
    // included.
    ScriptRun run = runScript(
        "boot\n"
        "record add name=Ada duration=-5m\n"
        "expect event client.recordAdded duration=-300000000\n"
        "expect show \"Ada | 0:00:00\"\n"
        "call ended type=incoming name=Ben number=+4930111 duration=-1h\n"
        "expect event history.save duration=-3600000000\n"
        "record add name=Cy start=@-9223372036854775807 duration=-9223372036854775807us\n"
        "record add name=Di start=+106751991d\n"
        "show\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
}

// The participant's contact and its remote contact are set apart: the first there, the second null.
TEST(ChsimValues, AParticipantsRemoteContactCanBeNull) {
    ScriptRun run = runScript(
        "boot\n"
        "call ended type=missed name=Ada number=+4930111 remote-contact=off\n"
        "expect count 1 client.conversationEnded\n"
        "show\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
    // The mirror of the first script: here the participant's own contact is null and the remote
    // one is set.
    ScriptRun neither = runScript("boot\ncall ended type=missed number=+4930111 contact=off remote-contact=on name=Ada\n");
    EXPECT_EQ(neither.code, chsim::kRunPassed) << neither.err;
}

TEST(ChsimIds, ClientIdsAreNamedInsteadOfWritten) {
    // `$record` and `$conversation` stand for the ids that the latest `record add` and `call
    // ended` produced, while `$plugin` and `$hub` are known from `boot` on. The tab.add check
    // needs `since=start` because that event belongs to `boot`, many steps back. In the last line
    // the quotes turn `$conversation` into plain text, so no event can match it.
    ScriptRun run = runScript(
        "boot\n"
        "tab deselect plugin=$plugin\n"
        "tab select plugin=$plugin\n"
        "hub $hub\n"
        "record add name=Ada type=missed\n"
        "record update id=$record read=on\n"
        "expect event client.recordUpdated id=1 read=1\n"
        "record remove $record\n"
        "expect show \"list: 0 rows\"\n"
        "call ended type=missed name=Ben number=+4930222\n"
        "expect event client.conversationEnded id=$conversation\n"
        "expect count 1 badge.count plugin=$plugin count=1\n"
        "expect count 1 tab.add hub=$hub plugin=$plugin since=start\n"
        "expect no-event client.conversationEnded id=\"$conversation\"\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
}

// Reads the first number written as ` key=number` in the text. The leading space keeps a key such
// as x from matching the end of a longer name. When nothing matches the result is -1e9, far
// outside real coordinates. The key goes into the regular expression unescaped, so it must be a
// plain word.
double field(const std::string& text, const std::string& key) {
    std::smatch m;
    std::regex re(" " + key + "=(-?[0-9.]+)");
    if (!std::regex_search(text, m, re)) return -1e9;
    return std::stod(m[1]);
}

// What the toolkit has for a window, read by a window expectation that cannot hold.
std::string windowState(const std::string& setup, const std::string& target) {
    // The expectation is appended directly, so `setup` has to end with a newline. No window stands
    // at x=-12345, so the run fails on purpose and its message lists the real values.
    ScriptRun run = runScript(setup + "expect window " + target + " x=-12345\n");
    EXPECT_EQ(run.code, chsim::kRunFailed) << run.err;
    auto at = run.err.find("the toolkit has");
    // Cutting at this phrase lets field() read the toolkit's own numbers and not those earlier in
    // the message. Without the phrase the whole error text is returned.
    return at == std::string::npos ? run.err : run.err.substr(at);
}

TEST(ChsimWindow, PlaceSizeAndStateComeFromTheToolkit) {
    ScriptRun run = runScript(
        "boot\n"
        "expect window kind-filter visible=on enabled=on\n"
        "expect window empty-state visible=on\n"
        "record add name=Ada\n"
        "expect window empty-state visible=off\n"
        "expect window row 1 name text=Ada visible=on\n"
        "expect window list visible=on enabled=on\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;

    // Both the text and the width are wrong here, and one message must name both before it lists
    // the toolkit's values.
    ScriptRun wrong = runScript("boot\nrecord add name=Ada\nexpect window row 1 name text=Ben w=3\n");
    EXPECT_EQ(wrong.code, chsim::kRunFailed);
    EXPECT_NE(wrong.err.find("window row 1 name: w is "), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("text is Ada; the toolkit has x="), std::string::npos) << wrong.err;

    // Right to left, the dial pad's keys swap sides: key 1 is left of key 3, then right of it.
    const std::string pad = "boot\ndialpad open\n";
    double one = field(windowState(pad, "key-1"), "x"), three = field(windowState(pad, "key-3"), "x");
    EXPECT_LT(one, three);
    const std::string mirrored = "language AR\nboot\ndialpad open\n";
    double oneRtl = field(windowState(mirrored, "key-1"), "x"), threeRtl = field(windowState(mirrored, "key-3"), "x");
    EXPECT_GT(oneRtl, threeRtl);
    // Stricter than swapped sides: key 1 must land exactly where key 3 stood, so the mirrored pad
    // keeps its place and spacing.
    EXPECT_EQ(oneRtl, three);
}

// A restart unloads the module and loads it again: the new plug-in starts from zero and finds the
// same history, in memory or in a file.
TEST(ChsimRestart, TheNextSessionFindsTheSameHistory) {
    // The badge is 1 after the restart because Ada's missed call is still unread and Ben's
    // incoming call does not count. The last line is meant to fail: two `boot` lines and one
    // `init` make three client.init events, so expecting 1 since the start shows that
    // `since=start` reaches back across restarts.
    const char* script =
        "boot\n"
        "record add name=Ada type=missed\n"
        "call ended type=incoming name=Ben number=+4930111\n"
        "expect show \"list: 2 rows\"\n"
        "restart\n"
        "expect event client.restart\n"
        "expect show \"tab contents: none\"\n"
        "boot\n"
        "expect count 1 tab.add\n"
        "expect show \"list: 2 rows\"\n"
        "expect show \"badge 1\"\n"
        "tab select plugin=$plugin\n"
        "restart\n"
        "init\n"
        "expect count 1 client.init since=start\n";
    ScriptRun inMemory = runScript(script);
    EXPECT_NE(inMemory.code, chsim::kRunPassed);
    EXPECT_NE(inMemory.err.find("t.chsim:15: expectation failed: expected 1 event(s) client.init since the run began, got 3"),
              std::string::npos)
        << inMemory.err;

    // The process id in the name keeps test processes that run at the same time from sharing one
    // database file.
    auto dir = fs::temp_directory_path() / ("chsim-restart-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    chsim::RunOptions options;
    options.database = (dir / "history.sqlite").string();
    // With a database file the record must survive two restarts in a row, not just the first, and
    // must not be added twice.
    ScriptRun file = runScript(
        "boot\nrecord add name=Ada type=missed\nrestart\nboot\nexpect show \"list: 1 row\"\nrestart\nboot\n"
        "expect show \"list: 1 row\"\n",
        options);
    EXPECT_EQ(file.code, chsim::kRunPassed) << file.err;
    fs::remove_all(dir);
}

// The client's settings outlive a restart: with the UI trace asked for, the next session's traces
// still carry the window path.
TEST(ChsimRestart, TheUiTraceSettingOutlivesTheSession) {
    // The setting is made once, before the first session, and the click is made in the second. The
    // other half switches it off and restarts again: the same click must then trace without the
    // path, which shows that the path comes from the setting.
    ScriptRun run = runScript(
        "log ui-trace on\n"
        "boot\n"
        "record add name=Ada type=missed\n"
        "restart\n"
        "boot\n"
        "click row 1\n"
        "expect event log.ui func=OrlimCallHistoryItem::OnLButtonUp msg~\"-[50108:;50141:;\"\n"
        "log ui-trace off\n"
        "restart\n"
        "boot\n"
        "click row 1\n"
        "expect no-event log.ui msg~\"-[50108:;50141:;\"\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
}

// The client's own step comes before what the module does in reply; times print as local time with
// the microseconds beside them, and expectations take either form.
TEST(ChsimTranscript, CauseBeforeEffectAndReadableTimes) {
    // The start is 07:00 UTC on 5 January 2026, which is 1767596400 seconds and prints as 09:00:00
    // at +02:00; being two hours back, it puts the script's clock at 11:00 local time. The three
    // expectations try the accepted forms: bare microseconds, the full printed text, and a part of
    // it with ~.
    ScriptRun run = runScript(
        "timezone +02:00\n"
        "boot\n"
        "record add name=Ada type=missed start=-2h\n"
        "expect event client.recordAdded start=1767596400000000\n"
        "expect event client.recordAdded start=\"2026-01-05 09:00:00 @1767596400000000\"\n"
        "expect event client.recordAdded start~\"09:00:00\"\n"
        "record update id=1 read=on\n");
    ASSERT_EQ(run.code, chsim::kRunPassed) << run.err;
    EXPECT_NE(run.out.find("client.recordAdded id=1 type=1 kind=1 number=\"\" start=\"2026-01-05 09:00:00 "
                           "@1767596400000000\""),
              std::string::npos)
        << run.out;
    for (const char* step : {"> record add", "> record update"}) {
        SCOPED_TRACE(step);
        auto at = run.out.find(step);
        ASSERT_NE(at, std::string::npos);
        // Goes to the line right after the echoed step. Its first 13 characters, the length of
        // "client.record", must be the client's own event; a reply from the module printed first
        // would fail here.
        auto next = run.out.find('\n', at) + 1;
        EXPECT_EQ(run.out.substr(next, 13), "client.record") << run.out.substr(at, 300);
    }
}

TEST(ChsimSnapshot, AMissingFolderIsAnErrorUnlessOutNamesIt) {
    auto dir = fs::temp_directory_path() / ("chsim-snap-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. Afterwards `dir` is created
    // but `out` inside it is not, since its absence is what the first two runs need.
    fs::remove_all(dir);
    chsim::RunOptions options;
    options.outputDir = dir / "out";
    fs::create_directories(dir);
    ScriptRun missing = runScript("boot\nsnapshot a.png\nsay after\n", options);
    EXPECT_EQ(missing.code, chsim::kRunFailed);
    EXPECT_NE(missing.err.find("t.chsim:2: error: snapshot: the folder " + (dir / "out").string() + " does not exist"),
              std::string::npos)
        << missing.err;
    ScriptRun sub = runScript("boot\nsnapshot sub/a.png\n", options);
    EXPECT_EQ(sub.code, chsim::kRunFailed);
    // A refused snapshot must not create the folder on its way to failing.
    EXPECT_FALSE(fs::exists(dir / "out"));

    // This flag permits creating the output folder itself, but no folders below it: `a.png` now
    // succeeds, while `sub/a.png` still fails and leaves no `sub` behind.
    options.outputDirNamed = true;
    ScriptRun named = runScript("boot\nsnapshot a.png area=tab\n", options);
    EXPECT_EQ(named.code, chsim::kRunPassed) << named.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "a.png"));
    ScriptRun stillNoSub = runScript("boot\nsnapshot sub/a.png\n", options);
    EXPECT_EQ(stillNoSub.code, chsim::kRunFailed);
    EXPECT_FALSE(fs::exists(dir / "out" / "sub"));
    fs::remove_all(dir);
}

// Binary mode keeps the bytes as they are, which the exact comparison with the verb reference
// needs. A file that cannot be opened gives an empty string, and the tests then fail on their
// script count or on the missing intro line.
std::string readDoc() {
    std::ifstream in(fs::path(CH_SOURCE_DIR) / "docs" / "scenarios.md", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Divides the document in two: docBlocks() takes code blocks from before this text, and the verb
// reference begins on the line after it.
const char kReferenceIntro[] = "Each verb below gives";

// The hand-written part's code blocks, in order.
std::vector<std::string> docBlocks(const std::string& doc) {
    std::vector<std::string> blocks;
    std::size_t end = doc.find(kReferenceIntro);
    std::size_t at = 0;
    // When the intro text is missing, `end` is npos and the whole document is searched.
    while ((at = doc.find("```\n", at)) != std::string::npos && at < end) {
        std::size_t close = doc.find("\n```", at + 4);
        if (close == std::string::npos) break;
        // `close` is the newline before the closing fence and is kept, so the block ends in a
        // newline. For "```\nboot\n```" the opening is at 0 and close is 8, which gives the five
        // characters "boot\n".
        blocks.push_back(doc.substr(at + 4, close + 1 - (at + 4)));
        // Moves past the closing fence. Opening and closing fences look alike, so without this
        // jump the closing one would be taken for the start of another block.
        at = close + 4;
    }
    return blocks;
}

// Every script the document shows checks and passes, and a show output it gives is what show prints.
TEST(ChsimDocument, EveryExampleChecksAndPasses) {
    auto blocks = docBlocks(readDoc());
    int scripts = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::string& block = blocks[i];
        // A block counts as a script when it starts with a "# " comment and mentions .chsim; other
        // blocks, such as printed output, are passed over.
        if (block.rfind("# ", 0) != 0 || block.find(".chsim") == std::string::npos) continue;
        ++scripts;
        SCOPED_TRACE(block.substr(0, block.find('\n')));
        EXPECT_TRUE(chsim::Runner::check(block).empty());
        ScriptRun run = runScript(block);
        EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
        // A block starting with "hub tab:" directly after a script is taken as that script's
        // output and must appear in it word for word. Text put between the two is fine, but
        // another code block would break the pairing.
        if (i + 1 < blocks.size() && blocks[i + 1].rfind("hub tab:", 0) == 0) {
            EXPECT_NE(run.out.find(blocks[i + 1]), std::string::npos) << "show printed:\n" << run.out;
        }
    }
    // Guards against passing with nothing tested, for example when the document's block style
    // changes and the filter above stops matching.
    EXPECT_GE(scripts, 8);
}

// The README's first script, which a newcomer copies, runs as it stands.
TEST(ChsimDocument, TheReadmeScriptRuns) {
    std::ifstream in(fs::path(CH_SOURCE_DIR) / "README.md", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string readme = buffer.str();
    // Finds the first block that opens with `boot` and an argument, hence the space. Skipping 4
    // characters drops the fence and its newline.
    auto at = readme.find("```\nboot ");
    ASSERT_NE(at, std::string::npos);
    at += 4;
    const std::string script = readme.substr(at, readme.find("\n```", at) + 1 - at);
    chtest::TempDir dir;
    chsim::RunOptions options;
    // The script writes its snapshot relative to this folder, so recents.png ends up in the
    // temporary directory and not in the working one.
    options.outputDir = dir.path();
    ScriptRun run = runScript(script, options);
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
    EXPECT_NE(run.out.find("list: 2 rows"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir.path() / "recents.png"));
}

// The verb reference is what chsim --markdown prints, so it says what the verbs do now.
TEST(ChsimDocument, TheVerbReferenceIsWhatChsimPrints) {
    std::string doc = readDoc();
    auto intro = doc.find(kReferenceIntro);
    ASSERT_NE(intro, std::string::npos);
    // Everything from the line after the intro to the end of the document must equal the printed
    // reference byte for byte, so no other text can follow the reference.
    EXPECT_EQ(doc.substr(doc.find('\n', intro) + 1), chsim::verbReference())
        << "regenerate it: chsim --markdown, after the line \"" << kReferenceIntro << " ...\"";
}

TEST(ChsimVerbs, EveryVerbHasItsDeclaration) {
    // Walks the program's own verb table, so a new verb is covered without touching this test.
    for (const auto& verb : chsim::allVerbs()) {
        SCOPED_TRACE(verb.name);
        EXPECT_TRUE(verb.declared) << "declare it in its verb file's declare...Verbs";
    }
}

}  // namespace
