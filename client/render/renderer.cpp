#include "client/render/renderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace render {
namespace {

void setColor(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
}

bool isSvg(const std::string& fileName) {
    if (fileName.size() < 4) return false;
    std::string ext = fileName.substr(fileName.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

struct PngReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Draws the source rectangle of `image` into the destination rectangle, stretched.
void drawPatch(cairo_t* cr, cairo_surface_t* image, double sx, double sy, double sw, double sh, double dx, double dy,
               double dw, double dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // A patch of its own, so that smoothing at its edges does not pull in the neighbouring patch.
    cairo_surface_t* patch = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, patch, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(patch);
}

bool drawPng(cairo_t* cr, const Picture& p, const Rect& r) {
    PngReader reader{p.data, p.size};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    const int frames = std::max(1, p.frameCount);
    const double fw = static_cast<double>(cairo_image_surface_get_width(image)) / frames;
    const double fh = cairo_image_surface_get_height(image);
    const double fx = fw * std::clamp(p.frame, 0, frames - 1);
    // Slices wider than the picture or the target fall back to plain stretching.
    double l = p.sliceLeft, t = p.sliceTop, rt = p.sliceRight, b = p.sliceBottom;
    if (l + rt >= fw || t + b >= fh || l + rt > r.w || t + b > r.h) l = t = rt = b = 0;
    if (l == 0 && t == 0 && rt == 0 && b == 0) {
        drawPatch(cr, image, fx, 0, fw, fh, r.x, r.y, r.w, r.h);
    } else {
        const double sxs[] = {fx, fx + l, fx + fw - rt};
        const double sws[] = {l, fw - l - rt, rt};
        const double sys[] = {0, t, fh - b};
        const double shs[] = {t, fh - t - b, b};
        const double dxs[] = {r.x, r.x + l, r.x + r.w - rt};
        const double dws[] = {l, r.w - l - rt, rt};
        const double dys[] = {r.y, r.y + t, r.y + r.h - b};
        const double dhs[] = {t, r.h - t - b, b};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                drawPatch(cr, image, sxs[col], sys[row], sws[col], shs[row], dxs[col], dys[row], dws[col], dhs[row]);
    }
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
    const int frames = std::max(1, p.frameCount);
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    // A strip of frames is laid out over `frames` target widths; the chosen one lands on the target.
    RsvgRectangle viewport{r.x - r.w * std::clamp(p.frame, 0, frames - 1), r.y, r.w * frames, r.h};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_restore(cr);
    if (error) g_error_free(error);
    g_object_unref(handle);
    return ok;
}

// Decoded pixels (a cropped photo), stretched to the rectangle.
bool drawPixels(cairo_t* cr, const Picture& p, const Rect& r) {
    if (!p.pixels || p.pixelWidth <= 0 || p.pixelHeight <= 0) return false;
    // Cairo reads a source surface only; its pixel words are the same premultiplied ARGB.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.pixels)), CAIRO_FORMAT_ARGB32, p.pixelWidth,
        p.pixelHeight, p.pixelWidth * 4);
    const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
    if (ok) drawPatch(cr, image, 0, 0, p.pixelWidth, p.pixelHeight, r.x, r.y, r.w, r.h);
    cairo_surface_destroy(image);
    return ok;
}

void drawMissing(cairo_t* cr, const Rect& r) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, std::max(0.0, r.w - 1), std::max(0.0, r.h - 1));
    setColor(cr, 0x40808080);
    cairo_fill_preserve(cr);
    setColor(cr, 0xFF808080);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawText(cairo_t* cr, const Text& t, const Rect& r) {
    if (t.utf8.empty()) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Hinting follows the device and would make pixels depend on the scale; keep outlines as drawn.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    pango_layout_context_changed(layout);
    cairo_font_options_destroy(options);

    // The client's faces are not on every machine: fall back to a common sans face.
    std::string family = t.family.empty() ? "Sans" : t.family + ",DejaVu Sans,Sans";
    PangoFontDescription* font = pango_font_description_from_string(family.c_str());
    pango_font_description_set_absolute_size(font, std::max(1.0, t.pixelSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_single_paragraph_mode(layout, t.singleLine);
    pango_layout_set_text(layout, t.utf8.c_str(), -1);

    const bool bounded = t.wrap || t.ellipsis;
    if (bounded) {
        pango_layout_set_width(layout, static_cast<int>(r.w * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (t.ellipsis) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            if (t.wrap) pango_layout_set_height(layout, static_cast<int>(r.h * PANGO_SCALE));
        }
        pango_layout_set_alignment(layout, t.align == Text::Align::Center  ? PANGO_ALIGN_CENTER
                                           : t.align == Text::Align::Right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
    }
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    double x = r.x;
    if (!bounded && t.align == Text::Align::Center) x += (r.w - width) / 2;
    if (!bounded && t.align == Text::Align::Right) x += r.w - width;
    double y = t.verticalCenter ? r.y + (r.h - height) / 2 : r.y;

    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    setColor(cr, t.color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace

Outcome writePng(const Scene& scene, const std::string& path) {
    Outcome outcome;
    if (scene.width <= 0 || scene.height <= 0 || scene.scale <= 0) {
        outcome.error = "nothing to draw: the canvas is empty";
        return outcome;
    }
    const int pw = static_cast<int>(std::ceil(scene.width * scene.scale));
    const int ph = static_cast<int>(std::ceil(scene.height * scene.scale));
    if (pw > 16384 || ph > 16384) {
        outcome.error = "the canvas is too large (" + std::to_string(pw) + "x" + std::to_string(ph) + ")";
        return outcome;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scene.scale, scene.scale);
    setColor(cr, scene.background);
    cairo_paint(cr);

    for (const auto& item : scene.items) {
        cairo_save(cr);
        if (item.clip) {
            if (item.clip->empty()) {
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
                double half = item.lineWidth / 2;
                cairo_rectangle(cr, r.x + half, r.y + half, r.w - item.lineWidth, r.h - item.lineWidth);
                setColor(cr, item.color);
                cairo_set_line_width(cr, item.lineWidth);
                cairo_stroke(cr);
            }
            break;
        case Item::Kind::Line:
            cairo_move_to(cr, r.x, r.y);
            cairo_line_to(cr, r.x + r.w, r.y + r.h);
            setColor(cr, item.color);
            cairo_set_line_width(cr, item.lineWidth);
            cairo_stroke(cr);
            break;
        case Item::Kind::Picture: {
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
            if (!r.empty()) drawText(cr, item.text, r);
            break;
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        outcome.error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace render
