// Photos for tests and benchmarks, encoded on the spot: a square in one colour, as PNG or JPEG.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace chtest {

enum class PhotoFormat { Png, Jpeg };

// `rgb` 0xRRGGBB; a `width` x `height` image (the avatar crops its middle square).
std::shared_ptr<const std::vector<unsigned char>> makePhoto(std::uint32_t rgb, int width = 64, int height = 64,
                                                            PhotoFormat format = PhotoFormat::Png);

}  // namespace chtest
