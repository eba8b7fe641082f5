/*
 * Recognises whole PNG and JPEG files by their first and last bytes, and turns straight-alpha
 * pixels into premultiplied ARGB, fading them along the circle's edge for a round image. The pixel
 * code keeps no state; the one shared value is an atomic counter that countPhotoDecoded() raises
 * and photosDecoded() reads.
 */
#include "client/lum/photopixels.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "client/lum/photo.h"

namespace client::lum {
namespace {

std::atomic<std::size_t> g_decoded{0};

// How much of pixel (x, y) lies inside the circle of diameter `n`: 4 x 4 samples.
double coverage(int x, int y, int n) {
    const double r = n / 2.0;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            // Samples sit 0.125, 0.375, 0.625 and 0.875 into the pixel. With n = 2, pixel (0, 0)
            // has 13 of 16 inside, so 0.8125.
            const double dx = x + (sx + 0.5) / 4 - r, dy = y + (sy + 0.5) / 4 - r;
            if (dx * dx + dy * dy <= r * r) ++inside;
        }
    return inside / 16.0;
}

}  // namespace

const char* photoFormat(const unsigned char* data, std::size_t size) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (!data) return nullptr;
    if (size >= sizeof kPng + sizeof kPngEnd && std::memcmp(data, kPng, sizeof kPng) == 0)
        return std::memcmp(data + size - sizeof kPngEnd, kPngEnd, sizeof kPngEnd) == 0 ? "png" : nullptr;
    // The backward search stops at i = 3, clear of the opening marker, and allows up to 63 bytes
    // after the end marker.
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        // The end-of-image marker, perhaps followed by a little padding.
        for (std::size_t i = size - 1; i >= 3 && i + 64 >= size; --i)
            if (data[i - 1] == 0xFF && data[i] == 0xD9) return "jpeg";
        return nullptr;
    }
    return nullptr;
}

std::uint32_t photoPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t alpha, int x, int y,
                         int pixels, bool round) {
    double a = alpha / 255.0;
    if (round) a *= coverage(x, y, pixels);
    // Alpha 255 at coverage 0.5 turns a channel of 200 into 100 and alpha into 128; no channel can
    // exceed the alpha.
    auto premultiplied = [a](std::uint8_t c) { return static_cast<std::uint32_t>(std::lround(c * a)); };
    return static_cast<std::uint32_t>(std::lround(a * 255)) << 24 | premultiplied(r) << 16 | premultiplied(g) << 8 |
           premultiplied(b);
}

void countPhotoDecoded() { ++g_decoded; }

std::size_t photosDecoded() { return g_decoded; }

}  // namespace client::lum
