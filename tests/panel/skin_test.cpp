// A theme change recolours the rows' names and, with accessible presence on, lays the
// accessibility skin over the theme's.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/configutils.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"
#include "tests/support/tabsession.h"

namespace chtest {
namespace {

// Drives a live tab through a theme change and reads the result in two places: the colour the
// toolkit reports for a row's name, and the skin loads in the session transcript. Both tests
// switch the toolkit theme first and then set ThemeSchema, so the new colours are in force when
// the module reacts to the configuration change. Both pump before they read. A name that can't be
// inspected counts as colour 0.
std::uint32_t nameColor(HWND row) {
    auto info = client::lum::inspect(lumGetDlgItem(row, res::kIdRowName));
    return info ? info->textColor : 0;
}

TEST(SkinTest, AThemeChangeRecoloursMissedAndOtherNames) {
    TabSession tab([](Session& s) { s.services().config->set("ThemeSchema", "Default"); });
    auto& history = *tab.session().services().history;
    history.add({makeRecord({.id = 1, .name = "missed", .callType = 1}), makeRecord({.id = 2, .name = "in", .callType = 3})});
    tab.session().client().pump();
    client::lum::setTheme(L"SKIN_DARK");
    tab.session().services().config->set("ThemeSchema", "Dark");
    tab.session().client().pump();

    std::vector<HWND> rows;
    // Windows found by object id count only if the toolkit marks them as list items, so the two
    // records give exactly two rows.
    for (HWND w : client::lum::findAllByObjectId(tab.tabParent(), res::kObjRow))
        if (auto info = client::lum::inspect(w); info && info->listItem) rows.push_back(w);
    ASSERT_EQ(rows.size(), 2u);
    // Keyed by the displayed name, so the checks don't depend on row order.
    std::map<std::wstring, std::uint32_t> colors;
    for (HWND row : rows) colors[client::lum::inspect(lumGetDlgItem(row, res::kIdRowName))->text] = nameColor(row);
    EXPECT_EQ(colors[L"missed"], SkinColorUtils::GetThemeSkinColor(26));
    EXPECT_EQ(colors[L"in"], SkinColorUtils::GetThemeSkinColor(13));
    EXPECT_NE(colors[L"missed"], colors[L"in"]);
}

TEST(SkinTest, AccessiblePresenceInAnyCaseLaysTheAccessibilitySkinOverTheTheme) {
    TabSession tab([](Session& s) {
        s.services().config->set("ThemeSchema", "Default");
        std::string enable = CHSUtils::getEnableAccessiblePresenceValue();
        // The cast to unsigned char keeps toupper defined for negative char values.
        for (char& c : enable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        s.services().config->set(CHSUtils::getAccessiblePresenceKey(), enable);
    });
    // Drops the loads made while the tab came up, so the two or more counted below belong to the
    // theme change.
    Session::clearTranscript();
    client::lum::setTheme(L"SKIN_DARK");
    tab.session().services().config->set("ThemeSchema", "Dark");
    tab.session().client().pump();
    auto loads = Session::events("lum.load");
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads.back().field("skin"), "SKIN_ACCESSIBILITY_ENABLED");
}

}  // namespace
}  // namespace chtest
