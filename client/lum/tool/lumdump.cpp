// lumdump: the window tree of layout objects of a module, with their effective attributes, as the
// toolkit makes them under a chosen UI language and skins.
//
//   lumdump [--module FILE] [--lang TAG] [--skin NAME]... [--shown] OBJECT...
//   lumdump [--module FILE] --list
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/host/uilanguage.h"
#include "client/lum/resourcetable.h"
#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "lum/lumapp.h"
#include "orlimutils/stringutils.h"

namespace {

// Returns the exit status for a bad command line, 2, so that `main` can return the call directly;
// failures to load or to find an object give 1.
int usage() {
    std::fprintf(stderr,
                 "usage: lumdump [--module FILE] [--lang TAG] [--skin NAME]... [--shown] OBJECT...\n"
                 "       lumdump [--module FILE] --list\n"
                 "  --module FILE  the module to read (default: the built CallHistoryPlugin)\n"
                 "  --lang TAG     UI language, e.g. DE or PT-BR (default EN)\n"
                 "  --skin NAME    skin loaded after the bundle, in order (default SKIN_DEFAULT)\n"
                 "  --shown        leave out hidden windows\n"
                 "  --list         list the layout roots and their objects\n");
    return 2;
}

}  // namespace

// Reads the arguments, loads the module and layers the skins, then lists the layout roots or dumps
// each object in the order given. Whatever goes wrong after the module has loaded sets the status
// to 1 but still reaches the unloading at the end.
int main(int argc, char** argv) {
    std::string modulePath = CH_MODULE_PATH;
    std::wstring language = L"EN";
    std::vector<std::wstring> skins;
    std::vector<unsigned> objects;
    bool shownOnly = false, list = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves `i` past it, so the loop does not read an option's
        // value as an option or object. Null when the option came last.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--module") {
            const char* v = value();
            if (!v) return usage();
            modulePath = v;
        } else if (arg == "--lang") {
            const char* v = value();
            if (!v) return usage();
            language = orlim::toWideString(v);
        } else if (arg == "--skin") {
            const char* v = value();
            if (!v) return usage();
            skins.push_back(orlim::toWideString(v));
        } else if (arg == "--shown") {
            shownOnly = true;
        } else if (arg == "--list") {
            list = true;
        } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
            // The test above lets only digits through, so there is no sign or trailing text for
            // `strtoul` to deal with.
            objects.push_back(static_cast<unsigned>(std::strtoul(arg.c_str(), nullptr, 10)));
        } else {
            return usage();
        }
    }
    // With --list, objects are optional, and any that are given are ignored.
    if (objects.empty() && !list) return usage();
    // Ensures that `skins.front()` below has an element.
    if (skins.empty()) skins.push_back(L"SKIN_DEFAULT");

    // RTLD_NOW resolves the module's functions here, so a missing symbol is reported as a load
    // error instead of ending the program at a later call. RTLD_LOCAL keeps its symbols from
    // serving libraries loaded afterwards.
    void* handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "lumdump: %s\n", dlerror());
        return 1;
    }
    HINSTANCE module = client::lum::moduleHandleOf(handle);
    client::setUiLanguage(language);
    CLumApp* app = CLumApp::GetCurrentSession();
    // Only the first skin is loaded together with the bundle name; the others follow with a null
    // name, in command-line order.
    bool ok = app->LoadResource(module, L"LUMRES.XML", skins.front().c_str());
    // `LoadResource` stands left of `&& ok` so that a skin is still loaded after an earlier one
    // failed. The other way round, the first failure would skip all the rest.
    for (std::size_t i = 1; i < skins.size(); ++i) ok = app->LoadResource(module, nullptr, skins[i].c_str()) && ok;
    // Failures go to stderr, so stdout carries nothing but the list or the dumps.
    for (const auto& e : client::Transcript::instance().events("lum.load.failed"))
        std::fprintf(stderr, "lumdump: %s\n", e.toLine().c_str());

    // A failed skin alone does not stop the output: as long as a model exists, it is dumped and
    // the exit status is 1.
    int status = ok ? 0 : 1;
    auto model = client::lum::loadedResources(module);
    if (!model) {
        std::fprintf(stderr, "lumdump: the module's layout bundle did not load\n");
        status = 1;
    } else if (list) {
        for (const auto* entry : model->order()) {
            if (entry->section != client::lum::Section::Wnd) continue;
            int depth = 0;
            // Counts the ancestors; an entry two levels below its root is indented by four spaces.
            for (const auto* p = entry->parent; p; p = p->parent) ++depth;
            std::printf("%s%u %s\n", std::string(static_cast<std::size_t>(depth) * 2, ' ').c_str(), entry->number,
                        orlim::toNarrowString(entry->className).c_str());
        }
    } else {
        for (unsigned object : objects) {
            // An unknown number is reported and the remaining objects are still dumped.
            auto text = client::lum::dumpLayoutObject(module, object);
            if (!text) {
                std::fprintf(stderr, "lumdump: no layout object %u\n", object);
                status = 1;
                continue;
            }
            if (shownOnly) {
                // Keep the lines of shown windows whose ancestors are shown too.
                std::string kept;
                // Indentation of the hidden window whose descendants are being dropped; npos while
                // there is none. If a window indented by 2 is hidden, the lines indented by 4 or
                // more after it go too, and the next line indented by 2 or less is judged afresh.
                std::size_t hiddenDepth = std::string::npos, start = 0;
                while (start < text->size()) {
                    std::size_t end = text->find('\n', start);
                    std::string line = text->substr(start, end - start);
                    // A last line without a newline ends the loop by moving `start` to the text's
                    // size.
                    start = end == std::string::npos ? text->size() : end + 1;
                    std::size_t depth = line.find_first_not_of(' ');
                    if (hiddenDepth != std::string::npos && depth > hiddenDepth) continue;
                    hiddenDepth = std::string::npos;
                    if (line.find(" hidden") != std::string::npos) {
                        hiddenDepth = depth;
                        continue;
                    }
                    kept += line + "\n";
                }
                *text = kept;
            }
            std::fputs(text->c_str(), stdout);
        }
    }
    // Must come before `dlclose`: it destroys the windows while the module's handlers are still in
    // memory.
    client::lum::moduleUnloading(module);
    dlclose(handle);
    return status;
}
