// chsim: loads the built CallHistoryPlugin module through its exported entry points, exactly as the
// client does, drives it, and prints what it did (the transcript), line by line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/host/standinclient.h"
#include "client/record/transcript.h"

namespace {

const char kUsage[] =
    "usage: chsim [--module PATH] [--levels LIST] COMMAND\n"
    "\n"
    "commands:\n"
    "  demo        play the built-in scenario: the client loads the module, initialises it,\n"
    "              starts it, logs in with telephony and loads the hub; prints the transcript\n"
    "  help        this text\n"
    "\n"
    "options:\n"
    "  --module PATH   the module to load (default: the one built with chsim)\n"
    "  --levels LIST   log levels to print, e.g. 2,3,4,5 (default: all)\n"
    "\n"
    "Each transcript line is one event: its kind, then its fields as key=value in a fixed order.\n";

struct Options {
    std::string module = CH_DEFAULT_MODULE;
    std::vector<std::string> levels;  // empty: all
    std::string command = "demo";
};

bool levelShown(const Options& options, const client::Event& e) {
    if (e.kind != "log" && e.kind != "log.ui") return true;
    if (options.levels.empty()) return true;
    for (const auto& level : options.levels)
        if (e.field("level") == level) return true;
    return false;
}

// Module path, source line and module name vary by build; the printed line leaves them out.
std::string printable(const client::Event& e) {
    client::Event shown{e.kind, {}};
    for (const auto& field : e.fields)
        if (field.first != "module" && field.first != "line") shown.fields.push_back(field);
    return shown.toLine();
}

int demo(const Options& options) {
    client::Transcript::instance().setListener([&](const client::Event& e) {
        if (levelShown(options, e)) std::printf("%s\n", printable(e).c_str());
    });
    client::StandInClient app({options.module, client::PluginModule::Copy::Shared});
    if (!app.module().isLoaded()) {
        std::fprintf(stderr, "chsim: cannot load %s: %s\n", options.module.c_str(), app.module().error().c_str());
        return 1;
    }
    std::printf("# chsim: loaded %s\n", options.module.c_str());
    if (FAILED(app.init())) {
        std::fprintf(stderr, "chsim: the module did not initialise\n");
        return 1;
    }
    app.start();
    app.login(true);
    app.hubLoaded(1, L"MainHub", nullptr);
    std::printf("# chsim: the hub shows %zu plug-in tab(s)\n", app.host().tabHost.tabs().size());
    for (const auto& tab : app.host().tabHost.tabs())
        std::printf("#   tab \"%s\" titled \"%s\" on hub %u\n", tab.name.c_str(), tab.title.c_str(), tab.hubId);
    app.logout();
    app.stop();
    app.shutdown();
    client::Transcript::instance().setListener(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--module" && i + 1 < argc) {
            options.module = argv[++i];
        } else if (arg == "--levels" && i + 1 < argc) {
            std::string list = argv[++i];
            for (std::size_t start = 0; start <= list.size();) {
                std::size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                if (comma > start) options.levels.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (arg == "demo") {
            options.command = arg;
        } else {
            std::fprintf(stderr, "chsim: unknown argument '%s'\n\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    return demo(options);
}
