// Draws a Scene with cairo (fills, lines, PNG pictures), librsvg (SVG pictures) and pango (text, laid
// out by the toolkit's text layouts in the pinned fonts, so it is measured as drawn), and writes it
// as a PNG file. The same scene gives the same pixels on the same machine.
// Any one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "client/render/scene.h"

namespace render {

struct Outcome {
    bool ok = false;
    std::string error;       // why not, when not ok
    int missingPictures = 0;  // pictures that could not be decoded (drawn as a grey box)
    std::vector<std::string> cutTexts;  // texts wider or taller than their box, drawn cut by it
};

Outcome writePng(const Scene& scene, const std::string& path);

}  // namespace render
