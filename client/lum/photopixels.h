// What cropping a photo does alike whichever decoder read it (gdk-pixbuf here, WIC on Windows): the
// files taken, the largest avatar, the pixels of the scaled square as the bitmap keeps them, and
// the count of photos decoded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace client::lum {

inline constexpr int kMaxPhotoPixels = 1024;

// "png" or "jpeg" for a whole file of either, else null. A file cut short is refused: a decoder
// would show the rows it got over memory nobody wrote.
const char* photoFormat(const unsigned char* data, std::size_t size);

// A straight-alpha pixel (x, y) of the `pixels`-wide square as premultiplied ARGB; for a round
// image its alpha is scaled by how much of it lies inside the circle.
std::uint32_t photoPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t alpha, int x, int y,
                         int pixels, bool round);

// One more photo decoded (photosDecoded() tells the count).
void countPhotoDecoded();

}  // namespace client::lum
