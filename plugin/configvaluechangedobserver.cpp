#include "plugin/configvaluechangedobserver.h"

#include "lum/lumapp.h"
#include "lum/skincolorutils.h"
#include "orlimutils/configutils.h"
#include "orlimutils/stringutils.h"
#include "plugin/globals.h"
#include "tab/orlimcallhistorytabmanager.h"

namespace {

void loadSkin(const std::wstring& skin) {
    if (auto* app = CLumApp::GetCurrentSession()) app->LoadResource(g_resourceInstance, nullptr, skin.c_str());
}

}  // namespace

void ConfigValueChangedObserver::onValueChanged() {
    if (!m_value) return;
    // Keys and texts are compared ignoring case, as the client spells them either way. The text is
    // read anew for each comparison: it may change under us.
    auto is = [this](const std::string& text) { return orlim::caseInsensitiveStringEquals(m_value->getValue(), text); };
    if (is(CHSUtils::getEnableAccessiblePresenceValue())) {
        loadSkin(L"SKIN_ACCESSIBILITY_ENABLED");
    } else if (is(CHSUtils::getDisableAccessiblePresenceValue())) {
        loadSkin(SkinColorUtils::GetCurrentThemeSkinRes());
    } else if (orlim::caseInsensitiveStringEquals(m_value->getKey(), CHSUtils::getShowPhotosKey()) && m_tabManager) {
        if (is(CHSUtils::getTrueValue()) || is(CHSUtils::getPhotosFullView()))
            m_tabManager->ApplyPhotoVisibility(true);
        else if (is(CHSUtils::getFalseValue()) || is(CHSUtils::getPhotosCompactView()))
            m_tabManager->ApplyPhotoVisibility(false);
    }
}
