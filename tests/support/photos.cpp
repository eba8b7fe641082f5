/*
 * Makes a one-colour image in memory and returns its encoded bytes, with the Windows Imaging
 * Component on Windows and gdk-pixbuf elsewhere. Both versions fill the pixels, run the encoder
 * into a memory buffer and copy the result into a vector that the caller shares. A failed encoding
 * step ends the process, so a caller never gets a null or partial photo.
 */
#include "tests/support/photos.h"

#if defined(_WIN32)
#include <windows.h>
// ocidl.h (under wincodec.h) has a POINTF of its own.
#define POINTF ch_ocidl_POINTF
#include <wincodec.h>
#undef POINTF
#else
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif

#include <cstdlib>

namespace chtest {

#if defined(_WIN32)

namespace {
template <class T>
struct Ref {
    T* p = nullptr;
    ~Ref() {
        if (p) p->Release();
    }
};
// Aborts on failure, so the steps after a call can use its out-pointer without a null test.
void check(HRESULT result) {
    if (FAILED(result)) std::abort();
}
}  // namespace

// Encoded by the Windows Imaging Component.
std::shared_ptr<const std::vector<unsigned char>> makePhoto(std::uint32_t rgb, int width, int height,
                                                            PhotoFormat format) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        // The bytes go in blue, green, red order to match the 24bppBGR format set below: 0x112233
        // is stored as 33 22 11.
        pixels[i] = static_cast<BYTE>(rgb & 0xFF);
        pixels[i + 1] = static_cast<BYTE>((rgb >> 8) & 0xFF);
        pixels[i + 2] = static_cast<BYTE>((rgb >> 16) & 0xFF);
    }
    Ref<IWICImagingFactory> factory;
    Ref<IStream> stream;
    Ref<IWICBitmapEncoder> encoder;
    Ref<IWICBitmapFrameEncode> frame;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(&factory.p)));
    // TRUE makes the stream own its memory block, which goes away with the stream's last
    // reference, so the block is not freed here.
    check(CreateStreamOnHGlobal(nullptr, TRUE, &stream.p));
    check(factory.p->CreateEncoder(format == PhotoFormat::Png ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg,
                                   nullptr, &encoder.p));
    check(encoder.p->Initialize(stream.p, WICBitmapEncoderNoCache));
    check(encoder.p->CreateNewFrame(&frame.p, nullptr));
    check(frame.p->Initialize(nullptr));
    check(frame.p->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)));
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat24bppBGR;
    check(frame.p->SetPixelFormat(&pixelFormat));
    // Rows are packed without padding: a 64 x 64 image has a stride of 192 bytes and 12288 bytes
    // in all.
    check(frame.p->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 3,
                               static_cast<UINT>(pixels.size()), pixels.data()));
    // The frame has to be committed before the encoder, and the stream holds the whole image only
    // after both.
    check(frame.p->Commit());
    check(encoder.p->Commit());
    HGLOBAL memory = nullptr;
    check(GetHGlobalFromStream(stream.p, &memory));
    STATSTG stat{};
    check(stream.p->Stat(&stat, STATFLAG_NONAME));
    const auto* data = static_cast<const unsigned char*>(GlobalLock(memory));
    // The length comes from the stream's size, as the global block behind it can be larger than
    // the data written.
    auto bytes = std::make_shared<std::vector<unsigned char>>(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    if (SUCCEEDED(com)) CoUninitialize();
    return bytes;
}

#else

std::shared_ptr<const std::vector<unsigned char>> makePhoto(std::uint32_t rgb, int width, int height,
                                                            PhotoFormat format) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (!pixbuf) std::abort();
    // The fill colour is 0xRRGGBBAA, so 0x112233 becomes 0x112233FF; the pixbuf has no alpha
    // channel.
    gdk_pixbuf_fill(pixbuf, (rgb << 8) | 0xFF);
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format == PhotoFormat::Png ? "png" : "jpeg",
                                                 &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) std::abort();
    // Copied because the buffer belongs to GLib and must be released with g_free.
    auto bytes = std::make_shared<std::vector<unsigned char>>(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

#endif

}  // namespace chtest
