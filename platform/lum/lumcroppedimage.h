// The toolkit's round avatar image: attached to a window, it shows a picture (the contact's photo,
// else the default picture, else initials on a colour) with decorations over it. Implemented by the
// client's toolkit; the plug-in utilities' LumCroppedImageBinding feeds it. UI thread. The module
// owns the object; it detaches itself from its window when destroyed first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lum/lumtypes.h"
#include "lum/lumwindowimpl.h"

class LumCroppedImage : public CLumWindowImpl<LumCroppedImage, CLumWindow> {
public:
    // `round`: the photo is cut to the circle inside its square; else it stays square.
    explicit LumCroppedImage(bool round);
    ~LumCroppedImage() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    void setDefaultAvatarImage(const LumPicture& picture);
    // The photo: encoded image bytes (PNG or JPEG). Its middle square is scaled to `pixels` device
    // pixels a side and cut round. Returns whether the image now shows a photo: null, empty or
    // undecodable bytes leave none. Images of the same bytes at the same size share the pixels.
    bool setImage(const std::shared_ptr<const std::vector<unsigned char>>& bytes, int pixels);
    void freeImage();
    void setInitialAndColor(const std::wstring& initials, std::uint32_t argb);
    // Pictures drawn over the image (presence, out of office); null entries draw nothing. A picture
    // as large as the image covers it; a smaller one (a presence dot) sits at its own size in the
    // image's bottom-right corner.
    void setDecorations(const LumPicture& presence, const LumPicture& outOfOffice);
    void setSize(int size);

    bool isRound() const { return m_round; }
    const LumPicture& defaultAvatarImage() const { return m_default; }
    bool hasImage() const { return m_photo != nullptr; }
    // The cropped photo (its pixels in `bitmap`), or null.
    const LumPicture& photo() const { return m_photo; }
    const std::wstring& initials() const { return m_initials; }
    std::uint32_t initialsColor() const { return m_initialsColor; }
    const LumPicture& presenceDecoration() const { return m_presence; }
    const LumPicture& outOfOfficeDecoration() const { return m_outOfOffice; }
    int size() const { return m_size; }

    // The image attached to `window`, or null.
    static LumCroppedImage* fromWindow(HWND window);

protected:
    void OnSubclassed() override;

private:
    bool m_round;
    LumPicture m_default;
    LumPicture m_photo;
    std::wstring m_initials;
    std::uint32_t m_initialsColor = 0;
    LumPicture m_presence;
    LumPicture m_outOfOffice;
    int m_size = 0;
};
