// The round avatar image: keeps what the module gives it and paints it in the toolkit's paint
// message (the photo's picture or the default picture, then the decorations).
#include <unordered_map>

#include "client/lum/windowtree.h"
#include "lum/lumapp.h"
#include "lum/lumcroppedimage.h"

namespace {
std::unordered_map<HWND, LumCroppedImage*>& registry() {
    static std::unordered_map<HWND, LumCroppedImage*> images;
    return images;
}
}  // namespace

LumCroppedImage::LumCroppedImage(bool round) : m_round(round) {}

LumCroppedImage::~LumCroppedImage() {
    for (auto it = registry().begin(); it != registry().end();)
        it = it->second == this ? registry().erase(it) : std::next(it);
}

void LumCroppedImage::OnSubclassed() { registry()[m_hWnd] = this; }

BOOL LumCroppedImage::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    if (uMsg == WM_NCDESTROY) {
        auto it = registry().find(hWnd);
        if (it != registry().end() && it->second == this) registry().erase(it);
        return FALSE;
    }
    if (uMsg == WM_PRINTCLIENT && wParam) {
        auto* dc = reinterpret_cast<HDC>(wParam);
        RECTF rect{};
        lumGetClientRect(hWnd, &rect);
        CLumApp* app = CLumApp::GetCurrentSession();
        // The photo, else the default picture, else the initials' colour.
        if (!m_image.empty()) {
            // The picture keeps its own copy of the bytes: a paint record may outlive the photo.
            struct Photo {
                std::vector<unsigned char> bytes;
                LumPictureData picture;
            };
            auto photo = std::make_shared<Photo>();
            photo->bytes = m_image;
            photo->picture.data = photo->bytes.data();
            photo->picture.size = photo->bytes.size();
            app->DrawPicture(dc, LumPicture(photo, &photo->picture), rect);
        } else if (m_default) {
            app->DrawPicture(dc, m_default, rect);
        } else if (!m_initials.empty()) {
            app->FillRect(dc, rect, m_initialsColor);
        }
        if (m_presence) app->DrawPicture(dc, m_presence, rect);
        if (m_outOfOffice) app->DrawPicture(dc, m_outOfOffice, rect);
        lResult = 0;
        return FALSE;  // the window's own background still paints under it
    }
    return FALSE;
}

void LumCroppedImage::setDefaultAvatarImage(const LumPicture& picture) { m_default = picture; }

void LumCroppedImage::setImage(std::vector<unsigned char> bytes) { m_image = std::move(bytes); }

void LumCroppedImage::freeImage() { m_image.clear(); }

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
    auto it = registry().find(window);
    return it == registry().end() ? nullptr : it->second;
}
