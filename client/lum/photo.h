// Photos for the avatar image: PNG or JPEG bytes decoded (gdk-pixbuf), the middle square scaled to
// a size and, for a round image, cut to its circle. Any thread.
#pragma once

#include <cstddef>
#include <memory>

#include "lum/lumtypes.h"

namespace client::lum {

// Null when the bytes are neither PNG nor JPEG or do not decode, or `pixels` is not 1 to 1024.
std::shared_ptr<const LumBitmap> cropPhoto(const unsigned char* data, std::size_t size, int pixels, bool round);

// How many photos have been decoded so far (each image of the same bytes and size shares one).
std::size_t photosDecoded();

}  // namespace client::lum
