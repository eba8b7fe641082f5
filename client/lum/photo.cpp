/*
 * Turns the encoded bytes of a photo into a square bitmap of the requested size. The bytes are
 * decoded at a limited size, the centred square is cut out and scaled, and each pixel is then
 * converted by photoPixel. Any step that fails ends in a null result, and the GRef holders release
 * what was made up to then.
 */
#include "client/lum/photo.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

#include "client/lum/photopixels.h"

namespace client::lum {
namespace {

// Photos larger than this are decoded smaller right away: a huge file must not cost its full size.
constexpr int kMaxDecoded = 2048;

// Runs when the loader knows the dimensions but has not decoded the pixels yet. 4096 x 2048 is
// scaled by 0.5 to 2048 x 1024. For 10000 x 2 the height would come to 0, so it is raised to 1.
void limitSize(GdkPixbufLoader* loader, int width, int height, gpointer) {
    if (width <= kMaxDecoded && height <= kMaxDecoded) return;
    const double scale = static_cast<double>(kMaxDecoded) / std::max(width, height);
    gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(width * scale)),
                               std::max(1, static_cast<int>(height * scale)));
}

// Owns a GObject reference.
struct Unref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GRef = std::unique_ptr<T, Unref>;

GRef<GdkPixbuf> decode(const unsigned char* data, std::size_t size) {
    // The format is told from the bytes, and the loader is made for that format alone;
    // unrecognized data ends here.
    const char* format = photoFormat(data, size);
    if (!format) return nullptr;
    GError* error = nullptr;
    GRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(format, &error));
    if (!loader) {
        if (error) g_error_free(error);
        return nullptr;
    }
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(limitSize), nullptr);
    const bool written = gdk_pixbuf_loader_write(loader.get(), data, size, &error);
    // Closing also ends a loader that failed half-way; its error is of no further use.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
    if (error) g_error_free(error);
    if (!written || !closed) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf) return nullptr;
    g_object_ref(pixbuf);  // the loader's reference goes with it
    return GRef<GdkPixbuf>(pixbuf);
}

}  // namespace

std::shared_ptr<const LumBitmap> cropPhoto(const unsigned char* data, std::size_t size, int pixels, bool round) {
    if (!data || size == 0 || pixels < 1 || pixels > kMaxPhotoPixels) return nullptr;
    GRef<GdkPixbuf> full = decode(data, size);
    if (!full) return nullptr;
    const int width = gdk_pixbuf_get_width(full.get()), height = gdk_pixbuf_get_height(full.get());
    const int side = std::min(width, height);
    if (side < 1) return nullptr;
    // Takes the middle of the longer side: 300 x 200 gives a square of 200 starting at (50, 0). It
    // shares the pixels of the full picture instead of copying them.
    GRef<GdkPixbuf> square(gdk_pixbuf_new_subpixbuf(full.get(), (width - side) / 2, (height - side) / 2, side, side));
    if (!square) return nullptr;
    // Scaling comes after the cut, so the proportions of the photo are kept.
    GRef<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(square.get(), pixels, pixels, GDK_INTERP_HYPER));
    if (!scaled) return nullptr;

    auto bitmap = std::make_shared<LumBitmap>();
    bitmap->width = pixels;
    bitmap->height = pixels;
    bitmap->pixels.resize(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels));
    const int channels = gdk_pixbuf_get_n_channels(scaled.get());
    const bool alpha = gdk_pixbuf_get_has_alpha(scaled.get());
    const int stride = gdk_pixbuf_get_rowstride(scaled.get());
    const guchar* rows = gdk_pixbuf_read_pixels(scaled.get());
    for (int y = 0; y < pixels; ++y) {
        // Rows can end in padding, so each one is found by the stride, not by width times
        // channels.
        const guchar* p = rows + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < pixels; ++x, p += channels) {
            bitmap->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels) + static_cast<std::size_t>(x)] =
                photoPixel(p[0], p[1], p[2], alpha ? p[3] : 255, x, y, pixels, round);
        }
    }
    // Reached only with a finished bitmap; failed attempts are not counted.
    countPhotoDecoded();
    return bitmap;
}

}  // namespace client::lum
