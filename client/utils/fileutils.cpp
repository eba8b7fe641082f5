#include "orlimutils/fileutils.h"

#include <algorithm>

namespace FileUtils {

std::string getDpiAppropriateAvatarIdentifier(UINT dpi, int size) {
    if (dpi == 0) dpi = 96;
    // Rounded to the nearest pixel, as the toolkit scales a unit.
    const long long pixels = std::max(1LL, (static_cast<long long>(std::max(size, 1)) * dpi + 48) / 96);
    const std::string side = std::to_string(pixels);
    return side + "x" + side;
}

}  // namespace FileUtils
