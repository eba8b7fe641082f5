// Photos for the avatar image on Windows: PNG or JPEG bytes decoded by the Windows Imaging
// Component, the middle square scaled to a size and, for a round image, cut to its circle.
#include <windows.h>
// ocidl.h (under wincodec.h) has a POINTF of its own; the toolkit's is the one this file means.
#define POINTF ch_ocidl_POINTF
#include <wincodec.h>
#undef POINTF

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "client/lum/photo.h"

namespace client::lum {
namespace {

constexpr int kMaxPixels = 1024;
// Photos larger than this are refused: a huge file must not cost its full size.
constexpr UINT kMaxDecoded = 8192;

std::atomic<std::size_t> g_decoded{0};

// A whole PNG or JPEG file; one cut short is refused here, as the decoder might show what it got.
bool wholeFile(const unsigned char* data, std::size_t size) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (size >= sizeof kPng + sizeof kPngEnd && std::memcmp(data, kPng, sizeof kPng) == 0)
        return std::memcmp(data + size - sizeof kPngEnd, kPngEnd, sizeof kPngEnd) == 0;
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        for (std::size_t i = size - 1; i >= 3 && i + 64 >= size; --i)
            if (data[i - 1] == 0xFF && data[i] == 0xD9) return true;
    }
    return false;
}

template <class T>
struct Ref {
    T* p = nullptr;
    ~Ref() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// COM for this thread, for as long as the call.
struct ComScope {
    bool ok;
    ComScope() : ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (ok) CoUninitialize();
    }
};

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
    if (!data || size == 0 || pixels < 1 || pixels > kMaxPixels || size > 0xFFFFFFFFu) return nullptr;
    if (!wholeFile(data, size)) return nullptr;
    ComScope com;
    Ref<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.out()))))
        return nullptr;
    Ref<IWICStream> stream;
    Ref<IWICBitmapDecoder> decoder;
    Ref<IWICBitmapFrameDecode> frame;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))) ||
        FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())))
        return nullptr;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxDecoded ||
        height > kMaxDecoded)
        return nullptr;
    const UINT side = std::min(width, height);
    Ref<IWICBitmapClipper> clipper;
    Ref<IWICBitmapScaler> scaler;
    Ref<IWICFormatConverter> converter;
    const WICRect square{static_cast<INT>((width - side) / 2), static_cast<INT>((height - side) / 2),
                         static_cast<INT>(side), static_cast<INT>(side)};
    if (FAILED(factory->CreateBitmapClipper(clipper.out())) || FAILED(clipper->Initialize(frame.p, &square)) ||
        FAILED(factory->CreateBitmapScaler(scaler.out())) ||
        FAILED(scaler->Initialize(clipper.p, static_cast<UINT>(pixels), static_cast<UINT>(pixels),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(scaler.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(pixels);
    std::vector<BYTE> rows(n * n * 4);
    if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(n * 4), static_cast<UINT>(rows.size()), rows.data())))
        return nullptr;

    auto bitmap = std::make_shared<LumBitmap>();
    bitmap->width = pixels;
    bitmap->height = pixels;
    bitmap->pixels.resize(n * n);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            const BYTE* p = &rows[(static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)) * 4];
            double a = p[3] / 255.0;
            if (round) a *= coverage(x, y, pixels);
            auto premultiplied = [a](BYTE c) { return static_cast<std::uint32_t>(std::lround(c * a)); };
            bitmap->pixels[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
                static_cast<std::uint32_t>(std::lround(a * 255)) << 24 | premultiplied(p[2]) << 16 |
                premultiplied(p[1]) << 8 | premultiplied(p[0]);
        }
    ++g_decoded;
    return bitmap;
}

std::size_t photosDecoded() { return g_decoded; }

}  // namespace client::lum
