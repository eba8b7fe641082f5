#include "client/lum/photo.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace client::lum {
namespace {

constexpr int kMaxPixels = 1024;
// Photos larger than this are decoded smaller right away: a huge file must not cost its full size.
constexpr int kMaxDecoded = 2048;

std::atomic<std::size_t> g_decoded{0};

// The decoder's name for a whole PNG or JPEG file, else null. A file cut short is refused here: the
// decoder would show the rows it got over memory nobody wrote.
const char* formatOf(const unsigned char* data, std::size_t size) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (size >= sizeof kPng + sizeof kPngEnd && std::memcmp(data, kPng, sizeof kPng) == 0)
        return std::memcmp(data + size - sizeof kPngEnd, kPngEnd, sizeof kPngEnd) == 0 ? "png" : nullptr;
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        // The end-of-image marker, perhaps followed by a little padding.
        for (std::size_t i = size - 1; i >= 3 && i + 64 >= size; --i)
            if (data[i - 1] == 0xFF && data[i] == 0xD9) return "jpeg";
        return nullptr;
    }
    return nullptr;
}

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
    const char* format = formatOf(data, size);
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

// How much of pixel (x, y) lies inside the circle of diameter `n`: 4 x 4 samples.
double coverage(int x, int y, int n) {
    const double r = n / 2.0;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double dx = x + (sx + 0.5) / 4 - r, dy = y + (sy + 0.5) / 4 - r;
            if (dx * dx + dy * dy <= r * r) ++inside;
        }
    return inside / 16.0;
}

}  // namespace

std::shared_ptr<const LumBitmap> cropPhoto(const unsigned char* data, std::size_t size, int pixels, bool round) {
    if (!data || size == 0 || pixels < 1 || pixels > kMaxPixels) return nullptr;
    GRef<GdkPixbuf> full = decode(data, size);
    if (!full) return nullptr;
    const int width = gdk_pixbuf_get_width(full.get()), height = gdk_pixbuf_get_height(full.get());
    const int side = std::min(width, height);
    if (side < 1) return nullptr;
    GRef<GdkPixbuf> square(gdk_pixbuf_new_subpixbuf(full.get(), (width - side) / 2, (height - side) / 2, side, side));
    if (!square) return nullptr;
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
        const guchar* p = rows + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < pixels; ++x, p += channels) {
            double a = (alpha ? p[3] : 255) / 255.0;
            if (round) a *= coverage(x, y, pixels);
            auto premultiplied = [a](guchar c) { return static_cast<std::uint32_t>(std::lround(c * a)); };
            const std::uint32_t argb = static_cast<std::uint32_t>(std::lround(a * 255)) << 24 |
                                       premultiplied(p[0]) << 16 | premultiplied(p[1]) << 8 | premultiplied(p[2]);
            bitmap->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels) + static_cast<std::size_t>(x)] = argb;
        }
    }
    ++g_decoded;
    return bitmap;
}

std::size_t photosDecoded() { return g_decoded; }

}  // namespace client::lum
