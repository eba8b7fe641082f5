// Scenario scripts run in-process against the built module: checking, errors with line numbers,
// expectations, determinism, the history file, the demo, and the help and docs of every verb.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "client/sim/demo.h"
#include "client/sim/runner.h"
#include "tests/sim/simrun.h"
#include "tests/support/session.h"

namespace {

using chtest::runScript;
using chtest::ScriptRun;
using chtest::TempDir;

namespace fs = std::filesystem;


// Binary mode and the stream buffer give the bytes exactly as they are in the file, so tests can
// compare them with a literal or look at a PNG's first bytes. A file that cannot be opened comes
// back as an empty string, not as an error, so a caller that needs the file to exist has to check
// for content itself.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The rows of the first list a run's show printed, without their numbers.
std::vector<std::string> listedRows(const std::string& out) {
    std::vector<std::string> rows;
    std::istringstream in(out);
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        // The header opens the list and a second header closes it, so a script that calls show
        // several times yields the rows of the first call only. Lines before the first header are
        // passed over, and after it the first line that is not indented by two blanks ends the
        // list.
        if (line.rfind("list: ", 0) == 0) {
            if (inList) break;
            inList = true;
            continue;
        }
        if (!inList) continue;
        if (line.rfind("  ", 0) != 0) break;
        // Cuts the indent and the row number together: "  12  Ada" becomes "Ada". Without this,
        // the same call would compare unequal once newer calls push it to another number. The line
        // needs at least one character that is neither a blank nor a digit, since substr throws
        // when the search finds none.
        rows.push_back(line.substr(line.find_first_not_of(" 0123456789")));
    }
    return rows;
}

// A row line without its avatar field: whether a row's avatar is loaded depends on whether the row
// has been on screen, not on the record.
std::string withoutAvatar(const std::string& row) {
    const std::size_t from = row.find(" | avatar: ");
    if (from == std::string::npos) return row;
    // The field ends where two blanks and an opening bracket follow, and that tail is kept: "Ada |
    // avatar: x  (id 3)" becomes "Ada  (id 3)". A row without such a tail is cut at the field, and
    // a row without the field comes back unchanged.
    const std::size_t to = row.find("  (", from);
    return row.substr(0, from) + (to == std::string::npos ? "" : row.substr(to));
}


TEST(ChsimScript, BadLinesNameTheirLineAndNothingRuns) {
    struct Case {
        const char* script;
        int line;
        const char* error;
    };
    const Case kCases[] = {
        {"boot\nfrobnicate 3\n", 2, "unknown verb 'frobnicate'"},
        {"boot\nhub one\n", 2, "hub: ID: expected a whole number, got 'one'"},
        {"record add type=missed\nrecord update read=on\n", 2, "record update: missing id="},
        {"login telephony=maybe", 1, "login: telephony: expected on or off, got 'maybe'"},
        {"boot\n\ncall ended type=sideways", 3, "call ended: type: expected missed, outgoing, incoming, none or a number"},
        {"record add colour=red", 1, "record add: unknown value name 'colour'"},
        {"call", 1, "'call' needs a second word: call ended"},
        {"advance 5", 1, "advance: DURATION: expected a duration"},
        {"say \"open", 1, "unclosed quote"},
        {"record add phones=+4930111:wrk", 1, "record add: phones: expected NUMBER[:TYPE]"},
        {"key ctrl+banana", 1, "key: KEY: unknown key 'ctrl+banana'"},
        {"login telephony=on telephony=off", 1, "login: 'telephony' given twice"},
        {"hub", 1, "hub: missing ID"},
        {"stop now", 1, "stop: unexpected word 'now'"},
        {"record add msg~x", 1, "record add: 'msg~' only works in expectations"},
        {"clock tomorrow", 1, "clock: TIME: expected system or a time"},
        {"snapshot a.png scale=9", 1, "snapshot: scale: expected 1 to 4"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ScriptRun run = runScript(c.script);
        EXPECT_EQ(run.code, chsim::kRunBadScript);
        // The script is reported under the name t.chsim. The search is for a part of the output,
        // so a message may go on after the expected text, for example with a list of accepted
        // values.
        EXPECT_NE(run.err.find("t.chsim:" + std::to_string(c.line) + ": error: " + c.error), std::string::npos)
            << run.err;
        // boot would print client.init. Its absence shows that the whole script is checked before
        // the first step is carried out, so a typing error near the end cannot leave a run half
        // done.
        EXPECT_EQ(run.out.find("client.init"), std::string::npos) << "a step ran";
    }
}

TEST(ChsimScript, EveryBadLineIsReportedAtOnce) {
    ScriptRun run = runScript("frob\nboot\nhub x\n");
    EXPECT_EQ(run.code, chsim::kRunBadScript);
    EXPECT_NE(run.err.find("t.chsim:1: error: unknown verb 'frob'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("t.chsim:3: error: hub: ID"), std::string::npos) << run.err;
}

TEST(ChsimScript, AFailingStepStopsTheRunAtItsLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    // These lines are all well formed, so the check lets them through and they fail only against
    // the state the run has reached, such as an empty list or a second init. That is why the
    // result is kRunFailed here and kRunBadScript for a line that cannot be read.
    const Case kCases[] = {
        {"boot\nclick row 5\nsay after", "t.chsim:2: error: click: unknown row 5: the list has 0 rows"},
        {"boot\nrecord remove 42\nsay after", "t.chsim:2: error: record remove: the history has no record 42"},
        {"init\ninit\nsay after", "t.chsim:2: error: init: the plug-in is already initialised"},
        {"start\nsay after", "t.chsim:1: error: start: no plug-in yet: `init` or `boot` comes first"},
        {"boot\nrecord add id=3\nrecord add id=3\nsay after", "t.chsim:3: error: record add: the history already has record 3"},
        {"boot\nchoose Missed\nsay after", "t.chsim:2: error: choose: no drop-down is open"},
        {"boot\nrecord update id=9 read=on\nsay after", "t.chsim:2: error: record update: the history has no record 9"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ScriptRun run = runScript(c.script);
        EXPECT_EQ(run.code, chsim::kRunFailed);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // say prints its text after "# ", so the last line of each script leaves a trace in the
        // output only if the run went past the failing step.
        EXPECT_EQ(run.out.find("# after"), std::string::npos) << "the run went on";
    }
}

TEST(ChsimExpect, HoldingExpectationsPass) {
    // An expectation looks at the last step that was not itself an expectation, which is why
    // several in a row can all examine the one call. The say then becomes the last step and did
    // nothing to the history: history.save is no longer found unless since=start widens the search
    // to the whole run. A star matches the rest of an event name, and the last line shows that it
    // too is bound to the last step.
    ScriptRun run = runScript(
        "boot\n"
        "call ended type=missed name=\"Ada Park\" number=+4930111 line=2\n"
        "expect event history.save type=1 number=+4930111 line=2\n"
        "expect event log msg~SaveSessionHistory\n"
        "expect no-event history.delete\n"
        "expect show \"badge 1\"\n"
        "expect no-show \"badge 2\"\n"
        "say \"a new step\"\n"
        "expect no-event history.save\n"
        "expect event history.save since=start\n"
        "expect event history.* since=start\n"
        "expect no-event history.*\n");
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
}

TEST(ChsimExpect, AFailedExpectationSaysWhatWasExpectedAndWhatHappened) {
    ScriptRun run = runScript(
        "boot\n"
        "call ended type=outgoing number=+4940333 contact=off\n"
        "expect event history.save\n"
        "say after\n");
    EXPECT_EQ(run.code, chsim::kRunFailed);
    EXPECT_NE(run.err.find("t.chsim:3: expectation failed: expected an event history.save during the last step"),
              std::string::npos)
        << run.err;
    // What the step did is listed: the conversation that ended and the plug-in's refusal.
    EXPECT_NE(run.err.find("client.conversationEnded"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("there is no contact"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("# after"), std::string::npos);

    // For show there are no events to list, so the message quotes what show printed, beginning
    // with its first line, "hub tab:".
    ScriptRun show = runScript("boot\nexpect show \"Nobody Here\"\n");
    EXPECT_EQ(show.code, chsim::kRunFailed);
    EXPECT_NE(show.err.find("expected a line of show containing \"Nobody Here\"; show gave:\nhub tab:"),
              std::string::npos)
        << show.err;
}

TEST(ChsimExpect, ShowFileComparesAndUpdates) {
    TempDir dir;
    chsim::RunOptions options;
    // A show file with a relative name is looked up in the script's folder, so the temporary
    // folder has to be set here for tab.show to be found.
    options.scriptDir = dir.path();
    {
        // The unnamed stream is destroyed at the end of the statement, which writes and closes the
        // file before the run reads it. The file deliberately holds only the first of the two
        // lines that show prints after init.
        std::ofstream(dir.path() / "tab.show") << "hub tab: none\n";
    }
    ScriptRun missing = runScript("init\nexpect show-file tab.show\n", options);
    EXPECT_EQ(missing.code, chsim::kRunFailed);
    EXPECT_NE(missing.err.find("show differs from"), std::string::npos) << missing.err;
    // The difference is printed line by line: two blanks before a line both sides have, a plus
    // before one that only show printed.
    EXPECT_NE(missing.err.find("  hub tab: none\n+ tab contents: none"), std::string::npos) << missing.err;

    // The same options serve four runs, so the switch is turned on for one run and off again. The
    // third run then compares for real and passes only because the second one rewrote the file.
    // Left on, it would make the last case, a file that does not exist, write new.show instead of
    // failing.
    options.updateExpected = true;
    ScriptRun update = runScript("init\nexpect show-file tab.show\n", options);
    EXPECT_EQ(update.code, chsim::kRunPassed) << update.err;
    options.updateExpected = false;
    ScriptRun again = runScript("init\nexpect show-file tab.show\n", options);
    EXPECT_EQ(again.code, chsim::kRunPassed) << again.err;
    EXPECT_EQ(readAll(dir.path() / "tab.show"), "hub tab: none\ntab contents: none\n");

    ScriptRun absent = runScript("init\nexpect show-file new.show\n", options);
    EXPECT_EQ(absent.code, chsim::kRunFailed);
    EXPECT_NE(absent.err.find("new.show (chsim run --update writes it from what show prints now)"), std::string::npos)
        << absent.err;
}

TEST(ChsimRun, TheSameScriptAndClockGiveTheSameTranscript) {
    // The script sets the clock and the zone itself, so nothing in the transcript depends on when
    // or where the test runs. It mixes absolute and relative start times and two lines, and the 17
    // hours from 08:00 carry the clock over midnight, so times shown relative to today are
    // compared as well.
    const char* script =
        "clock 2026-03-02T08:00\n"
        "timezone +01:00\n"
        "line add 1 label=Office\n"
        "line add 2 label=Support\n"
        "multiline on\n"
        "boot\n"
        "call ended type=incoming name=Ada number=+4930111 duration=4m start=07:10 line=1\n"
        "record add type=missed name=Ben number=+4940333 start=-3h line=2\n"
        "call ended type=missed number=+4969123 line=2\n"
        "advance 17h\n"
        "tab deselect\n"
        "show\n";
    ScriptRun first = runScript(script);
    ScriptRun second = runScript(script);
    ASSERT_EQ(first.code, chsim::kRunPassed) << first.err;
    EXPECT_EQ(first.out, second.out);
    // The zone is still +00:00 in this event because the clock step comes before the timezone
    // step.
    EXPECT_NE(first.out.find("client.clock now=\"2026-03-02 08:00:00\" zone=+00:00"), std::string::npos);
}

TEST(ChsimRun, LogLevelsChooseWhatIsPrintedNotWhatIsChecked) {
    chsim::RunOptions options;
    // Only level 2 is to be printed, yet the expectation on a level 5 event must hold: events are
    // recorded in full and the levels filter just the printing. Other events, such as tab.add, are
    // printed whatever the levels are.
    options.levels = {2};
    ScriptRun run = runScript("boot\nexpect event log level=5 since=start\n", options);
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
    // The leading line break ties the search to the start of a printed line, so the same words
    // inside another line do not count.
    EXPECT_EQ(run.out.find("\nlog level=5"), std::string::npos);
    EXPECT_NE(run.out.find("\ntab.add"), std::string::npos);

    ScriptRun switched = runScript("log levels none\nboot\nlog levels 5\nlogout\n");
    EXPECT_EQ(switched.code, chsim::kRunPassed) << switched.err;
    // The echoed step divides the transcript in two. Before it the log was switched off and no log
    // line may appear; the search for level 5 starts from it, so only lines printed during or
    // after the logout can satisfy it.
    auto logout = switched.out.find("> logout");
    ASSERT_NE(logout, std::string::npos);
    EXPECT_EQ(switched.out.substr(0, logout).find("log level="), std::string::npos);
    EXPECT_NE(switched.out.find("log level=5", logout), std::string::npos);
}

// Scripts name rows by their number: on a screen of any DPI the pointer lands on that row.
TEST(ChsimRun, RowsNamedByNumberAreHitAtEveryDpi) {
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        // The record added last is expected at the top, although its start is the earliest: Eve is
        // row 1, Di row 2 and Cy row 3. Row numbers and ids therefore differ for Di, who is row 2
        // with id 4. Both answers are given before the right-click, because the menu and the
        // message box open and are answered within that one step, whose events the next two lines
        // examine.
        ScriptRun run = runScript(
            "boot\n"
            "record add id=1 name=Ada start=-1h\n"
            "record add id=2 name=Ben start=-2h\n"
            "record add id=3 name=Cy start=-3h\n"
            "record add id=4 name=Di start=-4h\n"
            "record add id=5 name=Eve start=-5h\n"
            "dpi " + std::to_string(dpi) + "\n"
            "click row 2\n"
            "expect event toolbar.update name=CallHistoryDetailViewToolbar items~text1=Di\n"
            "answer menu Delete\n"
            "answer messagebox ok\n"
            "right-click row 3\n"
            "expect event menu.popup selection~text1=Cy\n"
            "expect event history.delete ids=3\n"
            "scroll 1\n");
        EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
    }
}

// A snapshot has the area's size in the screen's pixels: 400 x 640 units are 600 x 960 at 144 DPI.
// Taking the windows to that screen closes the open drop-down.
TEST(ChsimRun, SnapshotsAtAnotherDpiHaveTheScreensPixels) {
    TempDir dir;
    chsim::RunOptions options;
    options.outputDir = dir.path();
    // The expectation has to follow the dpi step directly, since it looks at that step alone. The
    // drop-down is opened after the first snapshot, so that there is something to close when the
    // DPI changes.
    ScriptRun run = runScript(
        "boot\nrecord add name=Ada\nsnapshot a.png area=tab\nclick kind-filter\n"
        "dpi 144\nexpect event lum.popup.close\nsnapshot b.png area=tab\nsnapshot c.png area=tab scale=2\n",
        options);
    ASSERT_EQ(run.code, chsim::kRunPassed) << run.err;
    EXPECT_NE(run.out.find("a.png (400x640"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("b.png (600x960"), std::string::npos) << run.out;
    // The scale multiplies the pixels the DPI already gave: 400 x 144 / 96 = 600, times 2 is 1200,
    // and 640 becomes 960 and then 1920.
    EXPECT_NE(run.out.find("c.png (1200x1920"), std::string::npos) << run.out;
}

// Pixels of a snapshot that are not white inside a rectangle.
int inked(const fs::path& png, int x0, int y0, int x1, int y1) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    // Minus one stands for a picture that could not be read, which keeps it apart from zero, a
    // rectangle that is entirely white.
    int n = -1;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        n = 0;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Rows are addressed through the stride, the bytes from one row to the next, which cairo
        // may make longer than four bytes times the width.
        const int stride = cairo_image_surface_get_stride(surface);
        // The right and bottom edges are not included, so 140 to 194 covers 54 pixels. The
        // rectangle has to lie inside the picture, as nothing here limits it to the picture's
        // size.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) != 0xFFFFFFFFu;
    }
    // Reached on both paths: when loading fails, cairo still returns a surface object, one in an
    // error state, and destroying it is allowed.
    cairo_surface_destroy(surface);
    return n;
}

// The detail view's action buttons appear in a snapshot once the client has reported them for the
// selected call, and go when it takes them away. Each button is 54 units square in the row at 403.
TEST(ChsimRun, SnapshotsDrawTheClientsActionButtons) {
    TempDir dir;
    chsim::RunOptions options;
    options.outputDir = dir.path();
    ScriptRun run = runScript(
        "boot\nrecord add name=Ada\ntoolbar add detail AddContactButton\ntoolbar add detail ChatButton\n"
        "click row 1\nsnapshot both.png area=detail\ntoolbar remove detail ChatButton\n"
        "snapshot one.png area=detail\n",
        options);
    ASSERT_EQ(run.code, chsim::kRunPassed) << run.err;
    const struct {
        const char* file;
        bool addContact;
        bool chat;
    } kCases[] = {{"both.png", true, true}, {"one.png", true, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const fs::path png = dir.path() / c.file;
        // The three squares start 84 pixels apart, 54 for the button and 30 for the gap. No dpi
        // step is used, so a unit is one pixel and the layout's numbers can be used directly.
        const int addContact = inked(png, 140, 403, 194, 457);
        const int chat = inked(png, 224, 403, 278, 457);
        const int call = inked(png, 308, 403, 362, 457);
        ASSERT_GE(addContact, 0) << "no PNG";
        // A square has 54 x 54 = 2916 pixels. More than 500 that are not white count as a drawn
        // button, a limit that leaves room for small changes in the icon or its edges. The third
        // square was never given a button and must be white throughout.
        EXPECT_EQ(addContact > 500, c.addContact) << addContact;
        EXPECT_EQ(chat > 500, c.chat) << chat;
        EXPECT_EQ(call, 0) << "the client has no call button";
    }
}

TEST(ChsimHistoryFile, AForeignFileIsRefusedAndLeftAlone) {
    TempDir dir;
    auto file = dir.path() / "notes.sqlite";
    const std::string content = "these are my notes, not a database\n";
    std::ofstream(file, std::ios::binary) << content;
    chsim::RunOptions options;
    options.database = file.string();
    ScriptRun run = runScript("boot\n", options);
    EXPECT_EQ(run.code, chsim::kRunFailed);
    EXPECT_NE(run.err.find("t.chsim: error:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
    EXPECT_EQ(readAll(file), content);

    ScriptRun step = runScript("history file " + file.string() + "\n");
    EXPECT_EQ(step.code, chsim::kRunFailed);
    EXPECT_NE(step.err.find("t.chsim:1: error: history file:"), std::string::npos) << step.err;
    EXPECT_EQ(readAll(file), content);
}

TEST(ChsimHistoryFile, RecordsOfOneRunAreThereInTheNext) {
    TempDir dir;
    chsim::RunOptions options;
    options.database = (dir.path() / "history.sqlite").string();
    // The folder outlives both runs, and the file in it is the only thing they share. The second
    // script adds no call, so its one row and its badge of 1 can come only from what the first run
    // stored, the unread state of the missed call included.
    ScriptRun first = runScript("boot\ncall ended type=missed name=Ada number=+4930111\nexpect show \"list: 1 row\"\n", options);
    ASSERT_EQ(first.code, chsim::kRunPassed) << first.err;
    ScriptRun second = runScript("boot\nexpect show \"list: 1 row\"\nexpect show \"badge 1\"\n", options);
    EXPECT_EQ(second.code, chsim::kRunPassed) << second.err;
}

// A relative history file is in the output folder: --out makes that folder for it as for a snapshot,
// and says so when it cannot.
TEST(ChsimHistoryFile, ARelativeFileGoesIntoTheOutputFolderThatOutMakes) {
    TempDir dir;
    chsim::RunOptions options;
    // The folder does not exist yet, so the file can appear in it only if the run makes it.
    // outputDirNamed tells the run that the folder was asked for by name, as --out does.
    options.outputDir = dir.path() / "out";
    options.outputDirNamed = true;
    ScriptRun run = runScript("history file calls.sqlite\nboot\nrecord add name=Ada\nexpect show \"list: 1 row\"\n", options);
    EXPECT_EQ(run.code, chsim::kRunPassed) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "out" / "calls.sqlite"));

    // A regular file stands where a parent folder would be needed, so making the folder below it
    // must fail.
    std::ofstream(dir.path() / "taken", std::ios::binary) << "a file, not a folder\n";
    options.outputDir = dir.path() / "taken" / "out";
    ScriptRun refused = runScript("history file calls.sqlite\nboot\n", options);
    EXPECT_EQ(refused.code, chsim::kRunFailed);
    // Searching backwards from position 0 is a test for a prefix. The message ends with the
    // system's own reason, whose wording is left open.
    EXPECT_EQ(refused.err.rfind("t.chsim:1: error: history file: cannot make the output folder " +
                                    options.outputDir.string() + ": ",
                                0),
              0u)
        << refused.err;
}

TEST(ChsimDemo, RunsToItsEndAndWritesItsSnapshots) {
    TempDir dir;
    chsim::RunOptions options;
    options.database = (dir.path() / "history.sqlite").string();
    options.outputDir = dir.path();
    // The demo at noon rather than at this computer's time: the second run's clock goes 3h15m past
    // the first run's calls, which after 20:45 would be the next day and its rows' times "Yesterday".
    std::string script = chsim::demoScript();
    const std::string systemClock = "clock system after-history=3h15m";
    const auto at = script.find(systemClock);
    // If the demo's clock line is ever reworded, the test stops here instead of going on with the
    // computer's own time and failing only in the evening.
    ASSERT_NE(at, std::string::npos);
    script.replace(at, systemClock.size(), "clock 2026-01-05T12:00 after-history=3h15m");
    ScriptRun run = runScript(script, options);
    ASSERT_EQ(run.code, chsim::kRunPassed) << run.err;
    for (const char* name :
         {"recents.png", "recents-filter.png", "recents-missed.png", "recents-selected.png", "recents-dialpad.png"}) {
        SCOPED_TRACE(name);
        std::string png = readAll(dir.path() / name);
        // A size above 1000 bytes rules out an empty or cut-off file, and the first eight bytes
        // are the signature every PNG starts with.
        ASSERT_GT(png.size(), 1000u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
        EXPECT_NE(run.out.find("# snapshot " + (dir.path() / name).string() + " ("), std::string::npos);
    }
    EXPECT_NE(run.out.find("list: 12 rows"), std::string::npos);
    EXPECT_NE(run.out.find("filters: kind \"Missed\""), std::string::npos);
    // The number has 11 characters with its plus sign, so caret 11 is the position behind the last
    // one.
    EXPECT_NE(run.out.find("dial pad: open, field \"+4930555123\" caret 11, call button shown"), std::string::npos);

    // Every text the layout placed fits its box, measured as the renderer drew it.
    EXPECT_EQ(run.out.find("text cut by its box"), std::string::npos) << run.out;

    // The calls were recorded in the history file: the next demo shows them too, its own calls after
    // them, so the list still reads newest first.
    ScriptRun again = runScript(script, options);
    ASSERT_EQ(again.code, chsim::kRunPassed) << again.err;
    EXPECT_NE(again.out.find("list: 24 rows"), std::string::npos);
    const auto firstRows = listedRows(run.out), secondRows = listedRows(again.out);
    ASSERT_EQ(firstRows.size(), 12u);
    ASSERT_EQ(secondRows.size(), 24u);
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Row 12 + i of the second list must be row i of the first: the second run's 12 calls fill
        // places 0 to 11, and the older 12 follow in their old order.
        EXPECT_EQ(withoutAvatar(secondRows[12 + i]), withoutAvatar(firstRows[i]))
            << "the first run's calls follow the second run's";
    }
}

TEST(ChsimDemo, AFreshStartForgetsTheDemosHistoryAndNothingElse) {
    TempDir dir;
    const fs::path db = dir.path() / "history.sqlite";
    // The database, two companion files named after it and an unrelated snapshot. Each holds a
    // single letter, so the files to remove must be recognised by name; opening the database to
    // decide would fail.
    for (const char* name : {"history.sqlite", "history.sqlite-journal", "history.sqlite.pending", "recents.png"})
        std::ofstream(dir.path() / name) << "x";
    std::string error;
    ASSERT_TRUE(chsim::forgetDemoHistory(db, error)) << error;
    EXPECT_FALSE(fs::exists(db));
    EXPECT_FALSE(fs::exists(dir.path() / "history.sqlite-journal"));
    EXPECT_FALSE(fs::exists(dir.path() / "history.sqlite.pending"));
    EXPECT_TRUE(fs::exists(dir.path() / "recents.png"));
    // The second call finds none of the files and still reports success, so a fresh start can be
    // requested without checking first whether a history exists.
    EXPECT_TRUE(chsim::forgetDemoHistory(db, error)) << "nothing to forget is no failure";
}

TEST(ChsimClock, AfterHistoryPutsTheClockPastTheNewestCall) {
    TempDir dir;
    chsim::RunOptions options;
    options.database = (dir.path() / "history.sqlite").string();
    // The call ends ten minutes before noon, so the newest entry in the history is at 11:50 for
    // both cases below.
    ScriptRun first = runScript("clock 2026-01-05T12:00\nboot\ncall ended type=missed name=Ada number=+4930111 end=-10m\n", options);
    ASSERT_EQ(first.code, chsim::kRunPassed) << first.err;
    // The clock becomes the later of the given time and the newest call plus the distance. 11:50
    // plus 1h is 12:50, which is later than 09:00 on the same day and replaces it. On the next day
    // 09:00 is already past 12:50 of the day before and stands unchanged.
    struct Case {
        const char* clock;
        const char* now;
    } const cases[] = {{"clock 2026-01-05T09:00 after-history=1h", "\"2026-01-05 12:50:00\""},
                       {"clock 2026-01-06T09:00 after-history=1h", "\"2026-01-06 09:00:00\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        ScriptRun run = runScript(std::string(c.clock) + "\nexpect event client.clock now~" + c.now + "\n", options);
        EXPECT_EQ(run.code, chsim::kRunPassed) << run.err << run.out;
    }
}

TEST(ChsimVerbs, EveryVerbExplainsItselfWithAnExampleThatChecks) {
    // The verb must be a reference, not a copy: below, its address is compared with the one in the
    // checked steps and with what findVerb returns. That works because all of them point into the
    // same table.
    for (const auto& verb : chsim::allVerbs()) {
        SCOPED_TRACE(verb.name);
        EXPECT_FALSE(verb.summary.empty());
        EXPECT_FALSE(verb.group.empty());
        ASSERT_FALSE(verb.example.empty());
        std::vector<chsim::Step> steps;
        // The check reads the example without running it and also hands back the steps it found,
        // which are needed to see whether the example really uses the verb it belongs to.
        auto errors = chsim::Runner::check(verb.example, &steps);
        for (const auto& e : errors) ADD_FAILURE() << "example line " << e.line << ": " << e.message;
        bool usesItself = false;
        for (const auto& s : steps) usesItself = usesItself || s.verb == &verb;
        EXPECT_TRUE(usesItself) << "the example does not use the verb";
        EXPECT_EQ(chsim::findVerb(verb.name), &verb);
        std::string help = chsim::verbHelp(verb);
        EXPECT_EQ(help.rfind("usage: " + verb.name, 0), 0u) << help;
        // The usage line names what the help explains: a pointer step's TARGET.
        if (verb.details.find("TARGET") != std::string::npos) {
            EXPECT_EQ(help.rfind("usage: " + verb.name + " TARGET", 0), 0u) << help;
        }
        // An example that expects something holds when run as it stands (a show file needs its file).
        bool expects = false;
        // A single expectation in the example is enough to have it run. Examples without one are
        // only checked, since nothing in them could tell a right outcome from a wrong one.
        for (const auto& s : steps) expects = expects || (s.verb->name.rfind("expect ", 0) == 0 && s.verb->name != "expect show-file");
        if (expects) {
            ScriptRun run = runScript(verb.example);
            EXPECT_EQ(run.code, chsim::kRunPassed) << verb.example << "\n" << run.err;
        }
    }
}

// chsim help on a first word several verbs share lists each of them, their summaries in one column.
TEST(ChsimVerbs, HelpOnASharedFirstWordListsItsVerbsInColumns) {
    std::map<std::string, std::vector<const chsim::Verb*>> byFirstWord;
    // Verbs of a single word are left out, while "call ended" is filed under "call". The vectors
    // keep the order of allVerbs, and the help text is expected to list the verbs in that order.
    for (const auto& verb : chsim::allVerbs())
        if (verb.name.find(' ') != std::string::npos) byFirstWord[verb.name.substr(0, verb.name.find(' '))].push_back(&verb);
    // Makes sure the grouping found something; with an empty map the loop below would pass without
    // testing anything.
    ASSERT_TRUE(byFirstWord.count("record"));
    for (const auto& [word, verbs] : byFirstWord) {
        SCOPED_TRACE(word);
        std::istringstream text(chsim::verbsStartingWith(word));
        std::string line;
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line, "verbs that start with '" + word + "':");
        // Zero means that no column has been seen yet. It cannot be a real column, since each line
        // starts with two blanks and the verb's name. The first line sets the value and the others
        // must match it.
        std::size_t column = 0;
        for (const chsim::Verb* verb : verbs) {
            ASSERT_TRUE(std::getline(text, line));
            EXPECT_EQ(line.rfind("  " + verb->name + "  ", 0), 0u) << line;
            ASSERT_GE(line.size(), verb->summary.size());
            // The summary ends the line, so its column is the line's length less its own: 40
            // characters with a summary of 25 put it at 15. The assertion above keeps this
            // unsigned subtraction from wrapping round on a line that is too short.
            const std::size_t at = line.size() - verb->summary.size();
            EXPECT_EQ(line.substr(at), verb->summary);
            if (column == 0) column = at;
            EXPECT_EQ(at, column) << line;
        }
        // All the verbs have been read by now, so one more line would be a verb of another group
        // or stray text.
        EXPECT_FALSE(std::getline(text, line)) << line;
    }
    EXPECT_EQ(chsim::verbsStartingWith("nosuch"), "");
}

TEST(ChsimVerbs, TheScenarioDocumentDescribesEveryVerb) {
    std::string doc = readAll(fs::path(CH_SOURCE_DIR) / "docs" / "scenarios.md");
    // A document that cannot be opened reads as empty, and stopping here gives one clear failure
    // instead of one for each verb.
    ASSERT_FALSE(doc.empty());
    for (const auto& verb : chsim::allVerbs()) {
        SCOPED_TRACE(verb.name);
        // The closing backtick is part of the search, so the heading of a longer verb does not
        // count for a shorter one that begins the same way.
        EXPECT_NE(doc.find("### `" + verb.name + "`"), std::string::npos);
    }
}

}  // namespace
