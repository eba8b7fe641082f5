// Placeholder answers until the toolkit runtime lands; replaced by the real toolkit.
#include "client/record/transcript.h"
#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/stringutils.h"
#include "pluginutils/lumlocalizationhelper.h"

namespace {
class PendingApp : public CLumApp {
public:
    // Reports success for any input and loads nothing; the names only go into the transcript, a
    // null one as an empty text.
    bool LoadResource(HINSTANCE, const wchar_t* layout, const wchar_t* skin) override {
        client::record("lum.load", {{"layout", layout ? orlim::toNarrowString(layout) : ""},
                                    {"skin", skin ? orlim::toNarrowString(skin) : ""}});
        return true;
    }
    void UnloadResource(HINSTANCE) override { client::record("lum.unload", {}); }
};
}  // namespace

CLumApp* CLumApp::GetCurrentSession() {
    // Created on the first call and shared by all callers, who get a pointer they must not delete.
    static PendingApp app;
    return &app;
}
UINT lumGetDlgCtrlObjectID(HWND) { return 0; }
std::wstring lumGetWindowText(HWND) { return {}; }
std::wstring lumGetHint(HWND) { return {}; }
HWND lumGetParent(HWND) { return nullptr; }
bool SkinColorUtils::IsDefaultTheme() { return true; }
std::wstring SkinColorUtils::GetCurrentThemeSkinRes() { return L"SKIN_DEFAULT"; }
// Only id 104 has a text; any other id gives an empty string. The variadic arguments are never
// read, so nothing is formatted.
std::wstring LUMLocalizationHelper::GetLocalizedCString(HINSTANCE, UINT id, ...) {
    return id == 104 ? L"Calls" : L"";
}
std::wstring LUMLocalizationHelper::GetUnformattedLocalizedCString(HINSTANCE, UINT id) {
    return id == 104 ? L"Calls" : L"";
}
