// The pinned fonts and the check that they are here, alike whichever measures with them (pango
// here, GDI on Windows; each has its own checkFonts, reading the files as its platform does).
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "client/lum/fonts.h"
#include "client/lum/pinnedfonts.h"

namespace client::text {

std::vector<PinnedFont> pinnedFonts() { return {std::begin(kPinnedFonts), std::end(kPinnedFonts)}; }

const std::string& fontProblems() {
    static const std::string problems = checkFonts(pinnedFonts());
    return problems;
}

void requireFonts() {
    const std::string& problems = fontProblems();
    if (problems.empty()) return;
    std::fprintf(stderr,
                 "error: text is measured and drawn with pinned fonts, and they are not all here:\n%s"
                 "./run installs them (apt-get install the packages named above).\n",
                 problems.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

}  // namespace client::text
