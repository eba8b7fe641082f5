// The fonts the toolkit measures text with and the snapshots draw it with, pinned by the build
// (cmake/fonts.cmake): the UI font first, then the fonts for the scripts it lacks, in fallback order.
// Measuring and drawing go through the same layouts here (pango on HarfBuzz, fontconfig limited to
// the pinned files), so what the toolkit says fits is what a snapshot shows. Any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace client::text {

struct PinnedFont {
    const char* file;
    const char* family;
    const char* version;  // as the font's name table gives it after "Version "
    const char* package;  // the Debian package that installs the file
    const char* prefer;   // a language it comes first for among the fallbacks ("ja"), or ""
};
std::vector<PinnedFont> pinnedFonts();

// What is wrong with `fonts` on this machine, one line each (a missing file, another family or
// version); empty when every file is there as pinned.
std::string checkFonts(const std::vector<PinnedFont>& fonts);
// checkFonts(pinnedFonts()), worked out once.
const std::string& fontProblems();
// Text cannot be measured or drawn without the pinned fonts: when they are not right this prints
// fontProblems() on standard error and ends the process (status 2).
void requireFonts();

// Pixel size and DrawText flags: DT_SINGLELINE (line breaks count as nothing), DT_WORDBREAK (break
// at blanks within the width), DT_END_ELLIPSIS / DT_WORD_ELLIPSIS, DT_CENTER, DT_RIGHT, DT_VCENTER,
// DT_BOTTOM. The text reads left to right as a whole; runs of right-to-left scripts keep their own
// order within it.
struct Measured {
    double width = 0;   // the widest line
    double height = 0;  // all lines
    int lines = 0;
};
// The text's own extent, broken at words within `wrapWidth` when the format says so (0: nowhere);
// never ended with an ellipsis.
Measured measure(std::string_view utf8, double size, unsigned format, double wrapWidth = 0);
Measured measure(std::wstring_view text, double size, unsigned format, double wrapWidth = 0);
// The same, always shaped afresh as one layout: what measure() gives from the lines it has seen.
Measured measureWhole(std::string_view utf8, double size, unsigned format, double wrapWidth = 0);

// A text placed in a box as it is drawn: broken and ended with an ellipsis within the box as the
// format says, aligned in it.
struct Placed {
    PangoLayout* layout = nullptr;  // valid only during the call
    double x = 0, y = 0;            // the layout's origin from the box's top-left
    double width = 0, height = 0;   // what it covers: its widest line, its lines as high as the UI font's
    bool overflows = false;         // it does not fit the box: the box cuts it
};
// Runs `use` with the placed text; pango's objects are used by one thread at a time, so only there.
void withLayout(std::string_view utf8, double size, unsigned format, double boxWidth, double boxHeight,
                const std::function<void(const Placed&)>& use);

}  // namespace client::text
