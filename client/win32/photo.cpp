// Photos for the avatar image on Windows: PNG or JPEG bytes decoded by the Windows Imaging
// Component, the middle square scaled to a size and, for a round image, cut to its circle.
#include <windows.h>
// ocidl.h (under wincodec.h) has a POINTF of its own; the toolkit's is the one this file means.
#define POINTF ch_ocidl_POINTF
#include <wincodec.h>
#undef POINTF

#include <algorithm>
#include <vector>

#include "client/lum/photo.h"
#include "client/lum/photopixels.h"

namespace client::lum {
namespace {

// Photos larger than this are refused: a huge file must not cost its full size.
constexpr UINT kMaxDecoded = 8192;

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

}  // namespace

std::shared_ptr<const LumBitmap> cropPhoto(const unsigned char* data, std::size_t size, int pixels, bool round) {
    if (!data || size == 0 || pixels < 1 || pixels > kMaxPhotoPixels || size > 0xFFFFFFFFu) return nullptr;
    if (!photoFormat(data, size)) return nullptr;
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
            bitmap->pixels[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
                photoPixel(p[2], p[1], p[0], p[3], x, y, pixels, round);
        }
    countPhotoDecoded();
    return bitmap;
}

}  // namespace client::lum
