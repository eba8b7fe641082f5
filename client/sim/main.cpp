// chsim: loads the built CallHistoryPlugin module through its exported entry points, exactly as the
// client does, drives it with a scenario script and prints what it did, line by line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "client/lum/fonts.h"
#include "client/sim/demo.h"
#include "client/sim/runner.h"
#include "client/sim/suggest.h"

namespace {

// help() and an empty command line print the verb list straight after this text, so it has to end
// with the verbs heading. The exit statuses it promises must stay in step with the kRun constants.
const char kUsage[] =
    "usage: chsim [OPTIONS] COMMAND\n"
    "\n"
    "commands:\n"
    "  run SCRIPT    run a scenario script (- reads it from standard input)\n"
    "  check SCRIPT  check a script's lines without running anything\n"
    "  demo          play the built-in demo: the last hours' calls on two lines, filters, a selected row;\n"
    "                prints the Recents tab and writes PNG snapshots (it says where)\n"
    "  help [VERB]   this text, or what a verb does (help \"call ended\" or help call ended)\n"
    "\n"
    "options:\n"
    "  --module PATH  the module to load (default: the one built with chsim)\n"
    "  --db FILE      the SQLite file of the client's history (default: in memory for scripts, and for the\n"
    "                 demo DATA/history.sqlite, so the demo's calls are there again on the next run)\n"
    "  --out DIR      where snapshots and relative history files are written, made when missing\n"
    "                 (default: the current folder; the demo: DATA)\n"
    "  --levels LIST  log levels the transcript prints, such as 2,3,5, or all (default) or none\n"
    "  --quiet        print no transcript, only chsim's own lines (steps, show, snapshots)\n"
    "  --no-echo      do not print each step before it runs\n"
    "  --update       expect show-file writes the expected file instead of comparing\n"
    "  --fresh        (demo) start from an empty history: the demo's history file is deleted first\n"
    "\n"
    "DATA is $XDG_DATA_HOME/chsim, or ~/.local/share/chsim.\n"
    "\n"
    "A script has one step per line: a verb and its values; # starts a comment. Each transcript line is\n"
    "one event: its kind, then its fields as key=value in a fixed order. Lines chsim adds start with >\n"
    "(the step) or # (notes). Exit status: 0 when every step worked, 1 when a step failed or an\n"
    "expectation did not hold, 2 when the script or the command line is wrong, 3 when every step worked\n"
    "but history writes still wait to be stored (chsim names them; the next run stores them).\n"
    "\n"
    "verbs (docs/scenarios.md has a worked example for each):\n";

// Returns the status as well as printing, so callers can leave with a single return statement.
// Messages go to the error stream and stay out of a transcript that is piped elsewhere.
int usageError(const std::string& message) {
    std::fprintf(stderr, "chsim: %s (chsim --help tells more)\n", message.c_str());
    return chsim::kRunBadScript;
}

// The one-line synopsis of a command, for its usage error.
const char* commandSynopsis(const std::string& command) {
    if (command == "run") return "chsim [OPTIONS] run SCRIPT";
    if (command == "check") return "chsim check SCRIPT";
    if (command == "demo") return "chsim [OPTIONS] demo";
    if (command == "help") return "chsim help [VERB]";
    // Reached with the empty command that main passes for an unknown one: it shows all the forms
    // at once.
    return "chsim [OPTIONS] run|check SCRIPT, chsim demo, chsim help [VERB]";
}

int commandUsageError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "chsim: %s\nusage: %s\n", message.c_str(), commandSynopsis(command));
    return chsim::kRunBadScript;
}

bool readFile(const std::string& path, std::string& text) {
    // Standard input is read to its end before anything runs, so a script typed at a terminal
    // starts only after end of input.
    if (path == "-") {
        std::stringstream buffer;
        buffer << std::cin.rdbuf();
        text = buffer.str();
        return true;
    }
    // Binary mode keeps the bytes as they are in the file, line endings included. An empty file is
    // a success with empty text; only a failed open returns false.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

int help(const std::vector<std::string>& words) {
    if (words.empty()) {
        std::fputs(kUsage, stdout);
        std::fputs(chsim::verbList().c_str(), stdout);
        return 0;
    }
    std::string name;
    // Joining the words with single spaces makes `help call ended` and `help "call ended"` look up
    // the same name.
    for (const auto& w : words) name += (name.empty() ? "" : " ") + w;
    const chsim::Verb* verb = chsim::findVerb(name);
    if (!verb) {
        // A name that is no verb may still be the start of some, as "call" is of "call ended".
        // Those are listed and count as success; only a name that matches nothing is an error,
        // with a suggestion drawn from the full verb list.
        if (std::string members = chsim::verbsStartingWith(name); !members.empty()) {
            std::fputs(members.c_str(), stdout);
            return 0;
        }
        std::vector<std::string> names;
        for (const auto& v : chsim::allVerbs()) names.push_back(v.name);
        return usageError("no verb '" + name + "'" + chsim::didYouMean(name, names));
    }
    std::fputs(chsim::verbHelp(*verb).c_str(), stdout);
    return 0;
}

}  // namespace

// Options may stand before or after the command, because the loop sorts arguments into options and
// words first and the command is picked from the words afterwards. Checks then run from cheap to
// costly: the command line, the fonts, the script file and only then a Runner.
int main(int argc, char** argv) {
    chsim::RunOptions options;
    // The path comes from a macro set at build time; --module replaces it.
    options.modulePath = CH_DEFAULT_MODULE;
    std::vector<std::string> words;
    // These remember that an option was given, which its value alone cannot show. The demo uses
    // them to fill in its own defaults without overriding the user's choice.
    bool dbGiven = false, outGiven = false, levelsGiven = false, fresh = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Steps i forward, so the loop does not see the value again as an argument of its own. It
        // returns null when the option is the last argument.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        // Acts at once: arguments after it are not looked at, so `chsim run --help` prints the
        // help without asking for a script.
        if (arg == "--help" || arg == "-h") return help({});
        if (arg == "--module" || arg == "--db" || arg == "--out" || arg == "--levels") {
            // The next argument is taken as it stands, even when it begins with a dash.
            const char* v = value(arg.c_str());
            if (!v) return usageError(arg + " needs a value");
            if (arg == "--module") options.modulePath = v;
            if (arg == "--db") {
                options.database = v;
                dbGiven = true;
            }
            if (arg == "--out") {
                options.outputDir = v;
                outGiven = true;
                options.outputDirNamed = true;
            }
            if (arg == "--levels") {
                auto levels = chsim::parseLevels(v);
                // A list that cannot be parsed ends the run here, before a module is loaded.
                if (!levels) return usageError("--levels: " + chsim::levelsError(v));
                options.levels = *levels;
                levelsGiven = true;
            }
        } else if (arg == "--quiet") {
            options.printTranscript = false;
        } else if (arg == "--no-echo") {
            options.echoSteps = false;
        } else if (arg == "--markdown") {
            // The verb reference of docs/scenarios.md, kept in step with the verbs themselves.
            std::fputs(chsim::verbReference().c_str(), stdout);
            return 0;
        } else if (arg == "--update") {
            options.updateExpected = true;
        } else if (arg == "--fresh") {
            fresh = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usageError("unknown option '" + arg + "'");
        } else {
            // A lone "-" arrives here too, as the script name that means standard input.
            words.push_back(arg);
        }
    }
    if (words.empty()) {
        // No command at all: what chsim takes, on the error stream, and the status of a wrong command line.
        std::fputs(kUsage, stderr);
        std::fputs(chsim::verbList().c_str(), stderr);
        return chsim::kRunBadScript;
    }
    const std::string command = words[0];
    words.erase(words.begin());

    // Answered before the font check, so help also works on a machine where the fonts are not
    // installed yet.
    if (command == "help") return help(words);
    // The toolkit measures text in the pinned fonts: without them no layout is what it should be.
    if (const std::string& problems = client::text::fontProblems(); !problems.empty()) {
        std::fprintf(stderr, "chsim: error: the pinned fonts are not all here (./run installs them):\n%s", problems.c_str());
        return chsim::kRunBadScript;
    }
    // Refused rather than ignored, so that nobody believes a run or check started from an empty
    // history.
    if (fresh && command != "demo") return usageError("--fresh is for the demo");
    if (command == "run" || command == "check") {
        if (words.size() != 1) return commandUsageError(command, command + " takes one script");
        std::string text;
        if (!readFile(words[0], text)) return usageError("cannot read " + words[0]);
        std::filesystem::path script(words[0]);
        // This name begins each error line in the form name:line: error: text, so standard input
        // needs a readable one.
        options.scriptName = words[0] == "-" ? "stdin" : words[0];
        // For scripts/a.txt this is scripts; for a.txt, whose parent path is empty, and for
        // standard input it is the current folder.
        options.scriptDir = words[0] == "-" || !script.has_parent_path() ? std::filesystem::path(".") : script.parent_path();
        if (command == "check") {
            // Called on the class without a Runner, and given nothing but the text, so the options
            // do not influence a check. All errors are printed before the status is returned.
            auto errors = chsim::Runner::check(text);
            for (const auto& e : errors)
                std::fprintf(stderr, "%s:%d: error: %s\n", options.scriptName.c_str(), e.line, e.message.c_str());
            return errors.empty() ? chsim::kRunPassed : chsim::kRunBadScript;
        }
        chsim::Runner runner(options);
        return runner.run(text);
    }
    if (command == "demo") {
        if (!words.empty()) return commandUsageError(command, "demo takes no script");
        // --fresh deletes files, so it is limited to the demo's own database; a file named with
        // --db is never removed by it.
        if (fresh && dbGiven) return usageError("--fresh empties the demo's own history, not a file given with --db");
        auto data = chsim::demoDataDir();
        if (!dbGiven) options.database = (data / "history.sqlite").string();
        if (fresh) {
            std::string error;
            // Has to come before the Runner below is created, so that the files are deleted before
            // this run can open them. If one cannot be deleted the demo stops instead of playing
            // on top of old calls.
            if (!chsim::forgetDemoHistory(options.database, error)) {
                std::fprintf(stderr, "chsim: %s\n", error.c_str());
                return chsim::kRunFailed;
            }
        }
        if (!outGiven) options.outputDir = data;
        // A newcomer reads the failures and the user actions; progress and entry lines on request.
        if (!levelsGiven) options.levels = {2, 3, 4};
        options.scriptName = "demo";
        // Declared outside the block because the Runner is destroyed at the block's closing brace,
        // before the closing message is printed, while the status is still needed.
        int result = 0;
        {
            chsim::Runner runner(options);
            std::printf("# chsim demo: the module %s, the history in %s\n", options.modulePath.c_str(),
                        options.database.c_str());
            if (!levelsGiven) std::printf("# log lines of levels 2 to 4 are shown; --levels all shows every line\n");
            result = runner.run(chsim::demoScript());
        }
        // Printed only for a full pass. A failed step, or writes still waiting to be stored,
        // returns its status without this line.
        if (result == chsim::kRunPassed)
            std::printf("# chsim demo: the snapshots recents.png, recents-filter.png, recents-missed.png, recents-selected.png and recents-dialpad.png are in %s\n",
                        options.outputDir.string().c_str());
        return result;
    }
    // Only an unknown command gets this far, since each known one has returned above. The empty
    // command name selects the synopsis that covers them all.
    std::string hint = chsim::didYouMean(command, {"run", "check", "demo", "help"});
    return commandUsageError("", "unknown command '" + command + "'" + hint);
}
