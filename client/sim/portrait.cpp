/*
 * Draws a simple portrait with cairo and saves it as PNG or JPEG. writePortrait picks a look from
 * a fixed table, scales a canvas of 100 units to the wanted size and lets draw paint it from back
 * to front. cairo writes a PNG itself, while a JPEG goes through writeJpeg and gdk-pixbuf. Nothing
 * is random, so the same arguments draw the same picture.
 */
#include "client/sim/portrait.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace chsim {
namespace {

// Colours are 0xAARRGGBB. The two backgrounds are the top and bottom ends of a gradient.
struct Look {
    std::uint32_t background, backgroundLow, skin, hair, clothes;
    enum class Hair { Short, Long, Curly, Bald } hairStyle;
};

// A look's number is its place in this table, so reordering the rows changes the pictures existing
// numbers give. The colours are opaque, which writeJpeg relies on when it drops the alpha.
constexpr Look kLooks[] = {
    {0xFFB9D7EA, 0xFF8DB8D6, 0xFFF1C9A5, 0xFF3B2A20, 0xFF2F5D8A, Look::Hair::Long},
    {0xFFF3D9B1, 0xFFE2B77A, 0xFFC68E64, 0xFF1E1A18, 0xFF7A3E48, Look::Hair::Short},
    {0xFFCDE8C8, 0xFF9CCB95, 0xFFE8B896, 0xFF9A5B2E, 0xFF3E6B48, Look::Hair::Curly},
    {0xFFE4D4F0, 0xFFC2A5DA, 0xFF8D5A3B, 0xFF14110F, 0xFFD08A2E, Look::Hair::Short},
    {0xFFF6CACA, 0xFFE59A9A, 0xFFF5D3B8, 0xFFD9B45A, 0xFF44546A, Look::Hair::Long},
    {0xFFD0D6DE, 0xFFA7B2C0, 0xFFB47C56, 0xFF5A5A5A, 0xFF8A2F2F, Look::Hair::Bald},
    {0xFFFFE8A8, 0xFFF2C65A, 0xFFE9BF9B, 0xFF6B3A1E, 0xFF256D7B, Look::Hair::Curly},
    {0xFFC9E4E6, 0xFF8FC6CA, 0xFF6E4630, 0xFF0F0D0C, 0xFF5B3C88, Look::Hair::Long},
};

void color(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
}

// Only adds the path; the caller fills it. The scale turns a unit circle into the ellipse, and
// restoring undoes the scale but keeps the path, so later drawing is not stretched.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// The picture on a canvas 100 units wide.
void draw(cairo_t* cr, const Look& look) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 100);
    cairo_pattern_add_color_stop_rgb(sky, 0, ((look.background >> 16) & 0xFF) / 255.0,
                                     ((look.background >> 8) & 0xFF) / 255.0, (look.background & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, ((look.backgroundLow >> 16) & 0xFF) / 255.0,
                                     ((look.backgroundLow >> 8) & 0xFF) / 255.0, (look.backgroundLow & 0xFF) / 255.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this one can be given up here.
    cairo_pattern_destroy(sky);

    if (look.hairStyle == Look::Hair::Long) {  // hair that falls behind the shoulders
        color(cr, look.hair);
        ellipse(cr, 50, 52, 27, 32);
        cairo_fill(cr);
    }
    // Later shapes cover earlier ones. The shoulders start at y 74 and run off the lower edge; the
    // neck, from 60 to 78, overlaps both them and the face, which ends at 67, so no gap shows.
    color(cr, look.clothes);
    ellipse(cr, 50, 104, 40, 30);
    cairo_fill(cr);
    color(cr, look.skin);
    cairo_rectangle(cr, 42, 60, 16, 18);
    cairo_fill(cr);
    ellipse(cr, 50, 44, 19, 23);
    cairo_fill(cr);

    color(cr, look.hair);
    switch (look.hairStyle) {
    case Look::Hair::Short:
    case Look::Hair::Long:
        // y grows downwards, so the arc from pi to 2 pi is the upper half. It peaks at y 20, just
        // above the top of the head at 21.
        cairo_arc(cr, 50, 40, 20, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case Look::Hair::Curly:
        // Curls sit 30 degrees apart from left to right over the head: the first at (31, 38), the
        // middle one at (50, 19), the last at (69, 38). Filling each at once keeps cairo from
        // joining the circles with lines.
        for (int i = 0; i < 7; ++i) {
            const double angle = M_PI + i * M_PI / 6;
            cairo_arc(cr, 50 + 19 * std::cos(angle), 38 + 19 * std::sin(angle), 8, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        break;
    case Look::Hair::Bald:
        ellipse(cr, 31.5, 42, 3.5, 8);
        cairo_fill(cr);
        ellipse(cr, 68.5, 42, 3.5, 8);
        cairo_fill(cr);
        break;
    }
    color(cr, 0xFF2A211C);
    for (double x : {42.5, 57.5}) {
        cairo_arc(cr, x, 46, 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The width is in canvas units and grows with the picture: 3.6 pixels at size 200. The arc
    // lies below its centre, which makes the mouth smile.
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, 50, 52, 7, 0.2 * M_PI, 0.8 * M_PI);
    cairo_stroke(cr);
}

std::string writeJpeg(cairo_surface_t* surface, const std::string& path) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Opaque ARGB32 (native-endian words) to packed RGB.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The stride counts bytes and may include padding, so the row is found in bytes before
            // x counts in words.
            const auto* word = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + x;
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
            out[0] = static_cast<unsigned char>(*word >> 16);
            out[1] = static_cast<unsigned char>(*word >> 8);
            out[2] = static_cast<unsigned char>(*word);
        }
    // The pixbuf borrows the bytes without copying them, so `rgb` has to live until the pixbuf is
    // released.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3,
                                                 nullptr, nullptr);
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", "90", nullptr);
    g_object_unref(pixbuf);
    std::string message = saved ? "" : "cannot write " + path + (error ? std::string(": ") + error->message : "");
    if (error) g_error_free(error);
    return message;
}

}  // namespace

std::string writePortrait(const std::string& path, int look, int size, PortraitFormat format) {
    const int count = static_cast<int>(sizeof kLooks / sizeof kLooks[0]);
    // The second remainder brings negative numbers into range: with eight looks, 9 gives 1 and -1
    // gives 7.
    const Look& chosen = kLooks[((look % count) + count) % count];
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / 100.0, size / 100.0);
    draw(cr, chosen);
    cairo_destroy(cr);
    // writeJpeg reads the pixels directly, so pending drawing has to reach memory first.
    cairo_surface_flush(surface);
    std::string error;
    if (format == PortraitFormat::Jpeg) {
        error = writeJpeg(surface, path);
    } else if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
    }
    cairo_surface_destroy(surface);
    return error;
}

}  // namespace chsim
