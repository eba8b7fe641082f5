// The toolkit's application object: loads and unloads a module's resources (layout bundle, skins),
// makes popups from layout objects, loads pictures, keeps the keyboard focus and the open popup.
// Implemented by the client's toolkit; UI thread. The session object lives as long as the process;
// windows it makes belong to the caller (lumDestroyWindow), pictures are shared and immutable.
#pragma once

#include "com/com.h"
#include "lum/lumtypes.h"
#include "win/win.h"

// Settings of the current session (GetSetting).
constexpr UINT LUM_SETTING_HIGHCONTRAST = 19;  // non-zero while the system runs in high contrast

class CLumApp {
public:
    static CLumApp* GetCurrentSession();

    // Loads `module`'s layout bundle `layout` (null: keep the one loaded) and applies skin `skin`
    // (null: none). Returns false when something could not be loaded; what loaded before stays.
    virtual bool LoadResource(HINSTANCE module, const wchar_t* layout, const wchar_t* skin) = 0;
    virtual void UnloadResource(HINSTANCE module) = 0;

    // A native popup window made from layout object `objectId` (a layout root) with everything under
    // it, owned by `parent`; hidden or shown as its layout says, at its design size. Null when the
    // module has no such object.
    virtual HWND CreateFromObject(HINSTANCE module, UINT objectId, HWND parent) = 0;
    // Picture entry `pictureId` of the module's bundle for `dpi` (0: 96), skins applied. Null for an
    // unknown entry. The same object comes back while nothing about it changed.
    virtual LumPicture LoadPicture(HINSTANCE module, UINT pictureId, UINT dpi) = 0;

    virtual void SetFocus(HWND window) = 0;  // null: nobody has the focus
    virtual HWND GetFocus() = 0;
    // Closes the open popup; `restoreFocus` gives the focus back to the button it dropped from.
    virtual void ClosePopup(BOOL restoreFocus) = 0;
    virtual DWORD GetSetting(UINT index) = 0;

    // Drawing inside the toolkit paint message (WM_PRINTCLIENT), on its device context.
    virtual void FillRect(HDC dc, const RECTF& rect, std::uint32_t argb) = 0;
    virtual void DrawPicture(HDC dc, const LumPicture& picture, const RECTF& rect) = 0;
    virtual void DrawLine(HDC dc, float x1, float y1, float x2, float y2, COLORREF color) = 0;

protected:
    virtual ~CLumApp() = default;
};
