#include "tests/support/photos.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>

namespace chtest {

std::shared_ptr<const std::vector<unsigned char>> makePhoto(std::uint32_t rgb, int width, int height,
                                                            PhotoFormat format) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (!pixbuf) std::abort();
    gdk_pixbuf_fill(pixbuf, (rgb << 8) | 0xFF);
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format == PhotoFormat::Png ? "png" : "jpeg",
                                                 &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) std::abort();
    auto bytes = std::make_shared<std::vector<unsigned char>>(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

}  // namespace chtest
