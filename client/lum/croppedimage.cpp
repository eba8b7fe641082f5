// The round avatar image: keeps what the module gives it and paints it in the toolkit's paint
// message (the cropped photo or the default picture, then the decorations).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "client/lum/photo.h"
#include "client/lum/windowtree.h"
#include "lum/lumapp.h"
#include "lum/lumcroppedimage.h"

namespace {

// Which image is attached to which window, both ways, so that an image going away (a list of
// thousands torn down) finds its own entries without looking at everyone else's.
class Registry {
public:
    LumCroppedImage* find(HWND window) const {
        auto it = m_byWindow.find(window);
        return it == m_byWindow.end() ? nullptr : it->second;
    }
    void attach(HWND window, LumCroppedImage* image) {
        auto [it, made] = m_byWindow.try_emplace(window, image);
        if (!made) {
            if (it->second == image) return;
            forgetPair(it->second, window);
            it->second = image;
        }
        m_byImage.emplace(image, window);
    }
    // The window's entry, when it is this image's.
    void detach(HWND window, LumCroppedImage* image) {
        auto it = m_byWindow.find(window);
        if (it == m_byWindow.end() || it->second != image) return;
        m_byWindow.erase(it);
        forgetPair(image, window);
    }
    void forget(LumCroppedImage* image) {
        auto [from, to] = m_byImage.equal_range(image);
        for (auto it = from; it != to; ++it)
            if (auto w = m_byWindow.find(it->second); w != m_byWindow.end() && w->second == image) m_byWindow.erase(w);
        m_byImage.erase(from, to);
    }

private:
    void forgetPair(LumCroppedImage* image, HWND window) {
        auto [from, to] = m_byImage.equal_range(image);
        for (auto it = from; it != to; ++it)
            if (it->second == window) {
                m_byImage.erase(it);
                return;
            }
    }

    std::unordered_map<HWND, LumCroppedImage*> m_byWindow;
    std::unordered_multimap<LumCroppedImage*, HWND> m_byImage;
};

Registry& registry() {
    static Registry images;
    return images;
}

// Crops already made, by the bytes they came from, size and shape: the rows of one person share
// one set of pixels. Entries die with the last picture and the bytes.
struct CropKey {
    const void* bytes;
    int pixels;
    bool round;
    bool operator<(const CropKey& other) const {
        return std::tie(bytes, pixels, round) < std::tie(other.bytes, other.pixels, other.round);
    }
};
struct Crop {
    std::weak_ptr<const std::vector<unsigned char>> bytes;
    std::weak_ptr<const LumPictureData> picture;
};
std::map<CropKey, Crop>& crops() {
    static std::map<CropKey, Crop> cache;
    return cache;
}

LumPicture cropOf(const std::shared_ptr<const std::vector<unsigned char>>& bytes, int pixels, bool round) {
    auto& cache = crops();
    const CropKey key{bytes.get(), pixels, round};
    if (auto it = cache.find(key); it != cache.end()) {
        if (it->second.bytes.lock() == bytes)
            if (auto picture = it->second.picture.lock()) return picture;
        cache.erase(it);
    }
    auto bitmap = client::lum::cropPhoto(bytes->data(), bytes->size(), pixels, round);
    if (!bitmap) return nullptr;
    auto picture = std::make_shared<LumPictureData>();
    picture->bitmap = std::move(bitmap);
    picture->multiDpi = true;
    // Forget entries whose photos are gone before the cache grows with this one.
    std::erase_if(cache, [](const auto& entry) { return entry.second.picture.expired(); });
    cache[key] = Crop{bytes, picture};
    return picture;
}

// The width a picture is drawn at by its own measure (units), 0 when it does not say: an SVG's
// width attribute, a PNG's pixel width.
float naturalWidth(const LumPictureData& picture) {
    if (!picture.data || picture.size < 24) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(picture.data), std::min<std::size_t>(picture.size, 4096));
    if (bytes.substr(1, 3) == "PNG") {
        const auto* p = picture.data + 16;
        return static_cast<float>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                  static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
    }
    const auto svg = bytes.find("<svg");
    if (svg == std::string_view::npos) return 0;
    const auto width = bytes.find(" width=\"", svg);
    if (width == std::string_view::npos) return 0;
    return std::strtof(bytes.data() + width + 8, nullptr);
}

// A decoration that covers the image, or a smaller one in its bottom-right corner.
RECTF decorationRect(const LumPictureData& picture, const RECTF& image) {
    const float width = image.right - image.left;
    const float own = naturalWidth(picture);
    if (own <= 0 || own * 2 > width) return image;
    return RECTF{image.right - own, image.bottom - own, image.right, image.bottom};
}

}  // namespace

LumCroppedImage::LumCroppedImage(bool round) : m_round(round) {}

LumCroppedImage::~LumCroppedImage() { registry().forget(this); }

void LumCroppedImage::OnSubclassed() { registry().attach(m_hWnd, this); }

BOOL LumCroppedImage::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    if (uMsg == WM_NCDESTROY) {
        registry().detach(hWnd, this);
        return FALSE;
    }
    if (uMsg == WM_PRINTCLIENT && wParam) {
        auto* dc = reinterpret_cast<HDC>(wParam);
        RECTF rect{};
        lumGetClientRect(hWnd, &rect);
        CLumApp* app = CLumApp::GetCurrentSession();
        // The photo, else the default picture, else the initials' colour.
        if (m_photo) {
            app->DrawPicture(dc, m_photo, rect);
        } else if (m_default) {
            app->DrawPicture(dc, m_default, rect);
        } else if (!m_initials.empty()) {
            app->FillRect(dc, rect, m_initialsColor);
        }
        if (m_presence) app->DrawPicture(dc, m_presence, decorationRect(*m_presence, rect));
        if (m_outOfOffice) app->DrawPicture(dc, m_outOfOffice, decorationRect(*m_outOfOffice, rect));
        lResult = 0;
        return FALSE;  // the window's own background still paints under it
    }
    return FALSE;
}

void LumCroppedImage::setDefaultAvatarImage(const LumPicture& picture) { m_default = picture; }

bool LumCroppedImage::setImage(const std::shared_ptr<const std::vector<unsigned char>>& bytes, int pixels) {
    m_photo = bytes && !bytes->empty() ? cropOf(bytes, pixels, m_round) : nullptr;
    return m_photo != nullptr;
}

void LumCroppedImage::freeImage() { m_photo.reset(); }

void LumCroppedImage::setInitialAndColor(const std::wstring& initials, std::uint32_t argb) {
    m_initials = initials;
    m_initialsColor = argb;
}

void LumCroppedImage::setDecorations(const LumPicture& presence, const LumPicture& outOfOffice) {
    m_presence = presence;
    m_outOfOffice = outOfOffice;
}

void LumCroppedImage::setSize(int size) { m_size = size; }

LumCroppedImage* LumCroppedImage::fromWindow(HWND window) {
    if (!client::lum::win(window)) return nullptr;
    return registry().find(window);
}
