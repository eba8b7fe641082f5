// Portraits drawn on the spot for contact photos: a head and shoulders in flat colours, one of a
// few looks. Nobody real, and the same picture for the same look and size.
#pragma once

#include <string>

namespace chsim {

enum class PortraitFormat { Png, Jpeg };

// Writes a `size` x `size` portrait of look `look` to `path`; the error, or empty.
std::string writePortrait(const std::string& path, int look, int size, PortraitFormat format);

}  // namespace chsim
