// What a snapshot draws: a list of fills, pictures, texts and lines in drawing order, in pixels of the
// canvas (before scaling). Made by whoever reads a window tree; drawn by renderer.h. Plain data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// A picture file's bytes (not owned: they must outlive the drawing) and how to cut it.
struct Picture {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::string fileName;  // the format comes from its extension: .svg, else PNG
    int frameCount = 1;    // frames side by side, left to right (stacked: top to bottom)
    int frame = 0;
    bool stacked = false;
    // Kept unstretched when the picture is stretched (nine-grid). A PNG always; an SVG is stretched
    // by its slices when it has any or shows a part, else drawn whole with its own proportions.
    int sliceLeft = 0, sliceTop = 0, sliceRight = 0, sliceBottom = 0;
    // A part of the frame: its ends (the top and bottom `endHeight` rows, a scroll-bar strip's
    // arrows) or what lies between them. The slices then apply to that part.
    enum class Part { Whole, TopEnd, Middle, BottomEnd } part = Part::Whole;
    double endHeight = 0;
    // Decoded pixels instead of a file (not owned): premultiplied 0xAARRGGBB, rows top to bottom.
    const std::uint32_t* pixels = nullptr;
    int pixelWidth = 0, pixelHeight = 0;
};

struct Text {
    std::string utf8;
    double pixelSize = 12;  // pixels at scale 1, in the client's UI font
    std::uint32_t color = 0xFF000000;  // 0xAARRGGBB
    unsigned format = 0;    // DrawText flags: alignment, line breaking, ellipsis (client/lum/fonts.h)
};

struct Item {
    enum class Kind { Fill, Picture, Text, Line, Outline } kind = Kind::Fill;
    Rect rect;                  // Line: from (x, y) to (x + w, y + h)
    std::optional<Rect> clip;   // nothing outside it is drawn
    std::uint32_t color = 0;    // Fill, Line, Outline: 0xAARRGGBB
    double lineWidth = 1;
    Picture picture;
    Text text;
};

struct Scene {
    int width = 0, height = 0;  // canvas at scale 1
    double scale = 1;           // the PNG is width * scale by height * scale pixels
    std::uint32_t background = 0xFFFFFFFF;
    std::vector<Item> items;
};

}  // namespace render
