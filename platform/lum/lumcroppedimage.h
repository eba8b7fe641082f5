// The toolkit's round avatar image: attached to a window, it shows a picture (the contact's photo,
// else the default picture, else initials on a colour) with decorations over it. Implemented by the
// client's toolkit; the plug-in utilities' LumCroppedImageBinding feeds it. UI thread. The module
// owns the object; it detaches itself from its window when destroyed first.
#pragma once

#include <string>
#include <vector>

#include "lum/lumtypes.h"
#include "lum/lumwindowimpl.h"

class LumCroppedImage : public CLumWindowImpl<LumCroppedImage, CLumWindow> {
public:
    explicit LumCroppedImage(bool round);
    ~LumCroppedImage() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    void setDefaultAvatarImage(const LumPicture& picture);
    // The photo (encoded image bytes); empty: none.
    void setImage(std::vector<unsigned char> bytes);
    void freeImage();
    void setInitialAndColor(const std::wstring& initials, std::uint32_t argb);
    // Pictures drawn over the image (presence, out of office); null entries draw nothing.
    void setDecorations(const LumPicture& presence, const LumPicture& outOfOffice);
    void setSize(int size);

    bool isRound() const { return m_round; }
    const LumPicture& defaultAvatarImage() const { return m_default; }
    const std::vector<unsigned char>& image() const { return m_image; }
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
    std::vector<unsigned char> m_image;
    std::wstring m_initials;
    std::uint32_t m_initialsColor = 0;
    LumPicture m_presence;
    LumPicture m_outOfOffice;
    int m_size = 0;
};
