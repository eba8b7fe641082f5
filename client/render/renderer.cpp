/*
 * Paints a scene's items in order, later ones over earlier ones, onto a cairo image surface and
 * saves it as a PNG. Pictures go by their source to the pixel, SVG or PNG path; frames, parts and
 * nine-grid slices are worked out by sourceOf and drawSliced, which hand source and target
 * rectangles to a patch drawer. A picture that fails gets a placeholder and is counted, and a text
 * that overflows is listed; neither stops the drawing. Each step that clips or scales for one item
 * sits between cairo_save and cairo_restore, so nothing leaks into the next item.
 */
#include "client/render/renderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "client/lum/fonts.h"

namespace render {
namespace {

// Takes straight, not premultiplied, ARGB: 0x40808080 gives grey 0.5 at about a quarter opacity.
void setColor(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
}

// Compares the last four characters without regard to case, so "A.SVG" counts.
bool isSvg(const std::string& fileName) {
    if (fileName.size() < 4) return false;
    std::string ext = fileName.substr(fileName.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// A read cursor over bytes it does not own; `pos` never passes `size`.
struct PngReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
};

// Cairo expects exactly `length` bytes or an error, so a short rest is an error. Subtracting `pos`
// from `size` cannot wrap, because `pos` moves only after this check.
cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

struct Area {
    double x, y, w, h;
};

// Draws `source` (in the picture's pixels) into `target` by nine-grid slices: the borders keep their
// size, the middle stretches. Slices wider than the source or the target fall back to plain
// stretching. `patch` draws one source rectangle into one target rectangle.
template <class Patch>
void drawSliced(const Picture& p, const Area& source, const Rect& target, Patch&& patch) {
    // Example: a source 30 wide with left and right slices of 10, drawn into a target 100 wide,
    // gives source columns 10, 10, 10 and target columns 10, 80, 10. When the slices do not fit,
    // all four become 0 and only the middle cell is left, which covers the whole source and
    // target.
    double l = p.sliceLeft, t = p.sliceTop, rt = p.sliceRight, b = p.sliceBottom;
    if (l + rt >= source.w || t + b >= source.h || l + rt > target.w || t + b > target.h) l = t = rt = b = 0;
    const double sxs[] = {source.x, source.x + l, source.x + source.w - rt};
    const double sws[] = {l, source.w - l - rt, rt};
    const double sys[] = {source.y, source.y + t, source.y + source.h - b};
    const double shs[] = {t, source.h - t - b, b};
    const double dxs[] = {target.x, target.x + l, target.x + target.w - rt};
    const double dws[] = {l, target.w - l - rt, rt};
    const double dys[] = {target.y, target.y + t, target.y + target.h - b};
    const double dhs[] = {t, target.h - t - b, b};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Cells without area are left out; the patch drawers divide by the source width and
            // height. A target exactly as wide as both borders loses its middle column this way.
            if (sws[col] <= 0 || shs[row] <= 0 || dws[col] <= 0 || dhs[row] <= 0) continue;
            patch(Area{sxs[col], sys[row], sws[col], shs[row]}, Area{dxs[col], dys[row], dws[col], dhs[row]});
        }
}

// The frame's rectangle in a picture of `width` x `height` pixels, or the part of it asked for.
Area sourceOf(const Picture& p, double width, double height) {
    // A frame count below 1 counts as one frame, and a frame number out of range goes to the
    // nearest frame. A strip 90 wide with 3 frames side by side and frame 1 gives x = 30, width
    // 30.
    const int frames = std::max(1, p.frameCount);
    const int frame = std::clamp(p.frame, 0, frames - 1);
    Area a = p.stacked ? Area{0, height / frames * frame, width, height / frames}
                       : Area{width / frames * frame, 0, width / frames, height};
    // At most half the frame, so the middle part never gets a negative height. For a frame 100
    // high with ends of 20, the parts start at 0, 20 and 80 and are 20, 60 and 20 high, so
    // together they cover the frame without overlap.
    const double end = std::clamp(p.endHeight, 0.0, a.h / 2);
    switch (p.part) {
    case Picture::Part::Whole: break;
    case Picture::Part::TopEnd: a.h = end; break;
    case Picture::Part::Middle: a.y += end; a.h -= 2 * end; break;
    case Picture::Part::BottomEnd: a.y += a.h - end; a.h = end; break;
    }
    return a;
}

// Draws the source rectangle of `image` into the destination rectangle, stretched.
void drawPatch(cairo_t* cr, cairo_surface_t* image, const Area& s, const Area& d) {
    // A patch of its own, so that smoothing at its edges does not pull in the neighbouring patch.
    cairo_surface_t* patch = cairo_surface_create_for_rectangle(image, s.x, s.y, s.w, s.h);
    cairo_save(cr);
    cairo_rectangle(cr, d.x, d.y, d.w, d.h);
    cairo_clip(cr);
    // Move first, then scale: the patch's origin lands on the target's corner, and its far corner
    // on the target's far corner.
    cairo_translate(cr, d.x, d.y);
    cairo_scale(cr, d.w / s.w, d.h / s.h);
    cairo_set_source_surface(cr, patch, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Repeats the edge pixels outwards; otherwise smoothing would blend the patch's edges with
    // transparency and leave faint seams between slices.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(patch);
}

bool drawPng(cairo_t* cr, const Picture& p, const Rect& r) {
    PngReader reader{p.data, p.size};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    // On failure cairo returns a surface in an error state, not null, so it is still destroyed.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    const Area source =
        sourceOf(p, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    drawSliced(p, source, r, [&](const Area& s, const Area& d) { drawPatch(cr, image, s, d); });
    cairo_surface_destroy(image);
    return true;
}

bool drawSvg(cairo_t* cr, const Picture& p, const Rect& r) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(p.data, p.size, &error);
    if (!handle) {
        if (error) g_error_free(error);
        return false;
    }
    bool ok = true;
    // A part of the picture needs the patch path even with no slices set. Slices are measured in
    // the document's pixels, so an SVG without such a size takes the plain path below.
    const bool sliced = p.sliceLeft || p.sliceTop || p.sliceRight || p.sliceBottom || p.part != Picture::Part::Whole;
    double width = 0, height = 0;
    if (sliced && rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) {
        // Each patch: the document at its own size, moved and scaled so the source lands on the target.
        const RsvgRectangle document{0, 0, width, height};
        drawSliced(p, sourceOf(p, width, height), r, [&](const Area& s, const Area& d) {
            cairo_save(cr);
            cairo_rectangle(cr, d.x, d.y, d.w, d.h);
            cairo_clip(cr);
            const double kx = d.w / s.w, ky = d.h / s.h;
            // Example: source x 10, width 10, onto target x 50, width 20: kx is 2 and the shift
            // 30, so 10 lands on 50 and 20 on 70. The clip hides the rest of the document.
            cairo_translate(cr, d.x - s.x * kx, d.y - s.y * ky);
            cairo_scale(cr, kx, ky);
            // Rendering comes before `&& ok`, so a failed patch does not keep the later ones from
            // being drawn, yet the result stays false. No error object is passed, since several
            // patches could fail and one already set must not be set again.
            ok = rsvg_handle_render_document(handle, cr, &document, nullptr) && ok;
            cairo_restore(cr);
        });
    } else {
        const int frames = std::max(1, p.frameCount);
        const int frame = std::clamp(p.frame, 0, frames - 1);
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        // Hides the neighbouring frames. With 3 frames side by side, frame 1 and a target at x 0,
        // width 30, the viewport starts at -30 and is 90 wide, so the middle third falls on the
        // target.
        cairo_clip(cr);
        // A strip of frames is laid out over `frames` targets; the chosen one lands on the target.
        RsvgRectangle viewport = p.stacked ? RsvgRectangle{r.x, r.y - r.h * frame, r.w, r.h * frames}
                                           : RsvgRectangle{r.x - r.w * frame, r.y, r.w * frames, r.h};
        ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
        cairo_restore(cr);
    }
    if (error) g_error_free(error);
    g_object_unref(handle);
    return ok;
}

// Decoded pixels (a cropped photo), stretched to the rectangle.
bool drawPixels(cairo_t* cr, const Picture& p, const Rect& r) {
    // Rows must be packed without padding: the stride used below is four bytes per pixel, so a row
    // of 10 pixels takes 40 bytes. The surface borrows the buffer and is gone before this returns.
    if (!p.pixels || p.pixelWidth <= 0 || p.pixelHeight <= 0) return false;
    // Cairo reads a source surface only; its pixel words are the same premultiplied ARGB.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.pixels)), CAIRO_FORMAT_ARGB32, p.pixelWidth,
        p.pixelHeight, p.pixelWidth * 4);
    const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
    if (ok)
        drawPatch(cr, image, Area{0, 0, static_cast<double>(p.pixelWidth), static_cast<double>(p.pixelHeight)},
                  Area{r.x, r.y, r.w, r.h});
    cairo_surface_destroy(image);
    return ok;
}

// The half-unit inset keeps the one-unit border inside the rectangle: for x 10, width 20, the path
// runs from 10.5 to 29.5 and the stroke covers 10 to 30. The lower bound of 0 covers rectangles
// narrower than one unit.
void drawMissing(cairo_t* cr, const Rect& r) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, std::max(0.0, r.w - 1), std::max(0.0, r.h - 1));
    setColor(cr, 0x40808080);
    // Keeps the path, which the stroke below uses again.
    cairo_fill_preserve(cr);
    setColor(cr, 0xFF808080);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Returns whether the text fitted its box.
bool drawText(cairo_t* cr, const Text& t, const Rect& r) {
    if (t.utf8.empty()) return true;
    bool fits = true;
    client::text::withLayout(t.utf8, t.pixelSize, t.format, r.w, r.h, [&](const client::text::Placed& p) {
        fits = !p.overflows;
        cairo_save(cr);
        // Text that overflows is cut at the box as well as reported to the caller.
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        setColor(cr, t.color);
        cairo_move_to(cr, r.x + p.x, r.y + p.y);
        pango_cairo_show_layout(cr, p.layout);
        cairo_restore(cr);
    });
    return fits;
}

}  // namespace

Outcome writePng(const Scene& scene, const std::string& path) {
    Outcome outcome;
    if (scene.width <= 0 || scene.height <= 0 || scene.scale <= 0) {
        outcome.error = "nothing to draw: the canvas is empty";
        return outcome;
    }
    // Rounded up so a fraction of a pixel at the right or bottom edge is kept: 101 units at scale
    // 1.5 make 152 pixels.
    const int pw = static_cast<int>(std::ceil(scene.width * scene.scale));
    const int ph = static_cast<int>(std::ceil(scene.height * scene.scale));
    // At four bytes per pixel, a canvas at this limit on both sides already takes 1 GiB.
    if (pw > 16384 || ph > 16384) {
        outcome.error = "the canvas is too large (" + std::to_string(pw) + "x" + std::to_string(ph) + ")";
        return outcome;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // From here on all coordinates, line widths and text sizes are in scene units; the scale
    // applies on top.
    cairo_scale(cr, scene.scale, scene.scale);
    setColor(cr, scene.background);
    cairo_paint(cr);

    for (const auto& item : scene.items) {
        cairo_save(cr);
        if (item.clip) {
            if (item.clip->empty()) {
                // The `continue` skips the restore at the end of the loop, so the save is undone
                // here.
                cairo_restore(cr);
                continue;
            }
            cairo_rectangle(cr, item.clip->x, item.clip->y, item.clip->w, item.clip->h);
            cairo_clip(cr);
        }
        const Rect& r = item.rect;
        switch (item.kind) {
        case Item::Kind::Fill:
            if (!r.empty()) {
                cairo_rectangle(cr, r.x, r.y, r.w, r.h);
                setColor(cr, item.color);
                cairo_fill(cr);
            }
            break;
        case Item::Kind::Outline:
            if (!r.empty()) {
                // The stroke is centred on its path, so moving the path in by half the line width
                // keeps the outline within the rectangle. With width 2, x 10 and w 20, the path
                // runs from 11 to 29.
                double half = item.lineWidth / 2;
                cairo_rectangle(cr, r.x + half, r.y + half, r.w - item.lineWidth, r.h - item.lineWidth);
                setColor(cr, item.color);
                cairo_set_line_width(cr, item.lineWidth);
                cairo_stroke(cr);
            }
            break;
        case Item::Kind::Line:
            // Here w and h are the offset to the end point. There is no check for an empty
            // rectangle, as a horizontal line has h = 0.
            cairo_move_to(cr, r.x, r.y);
            cairo_line_to(cr, r.x + r.w, r.y + r.h);
            setColor(cr, item.color);
            cairo_set_line_width(cr, item.lineWidth);
            cairo_stroke(cr);
            break;
        case Item::Kind::Picture: {
            // A picture without area is skipped and does not count as missing. Otherwise decoded
            // pixels take precedence over file data, and data whose name does not end in .svg is
            // read as PNG.
            if (r.empty()) break;
            bool drawn = item.picture.pixels ? drawPixels(cr, item.picture, r)
                         : item.picture.data && item.picture.size > 0 &&
                               (isSvg(item.picture.fileName) ? drawSvg(cr, item.picture, r) : drawPng(cr, item.picture, r));
            if (!drawn) {
                ++outcome.missingPictures;
                drawMissing(cr, r);
            }
            break;
        }
        case Item::Kind::Text:
            // Only overflow of the text's own box is listed; text hidden by the item's clip is
            // not.
            if (!r.empty() && !drawText(cr, item.text, r)) outcome.cutTexts.push_back(item.text.utf8);
            break;
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Also reports a surface that could not be created: cairo then hands back one in an error
    // state, and writing it returns that status.
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        outcome.error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return outcome;
    }
    // Missing pictures and cut texts do not make the outcome a failure; callers read them from
    // their own fields.
    outcome.ok = true;
    return outcome;
}

}  // namespace render
