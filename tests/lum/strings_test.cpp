// Strings and texts in the UI language: the overlay's texts, the English string table behind them,
// printf-style filling.
#include <gtest/gtest.h>

#include "client/lum/bundleparser.h"
#include "client/lum/resourcetable.h"
#include "orlimutils/stringutils.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

using StringsTest = LumFixture;

// Reads and fills localized strings in several UI languages and compares the language overlay with
// the attributes in force. Setting the UI language comes first in each language test, because both
// the string lookups and the next LoadResource go by it. The overlay supplies texts that windows
// take from their layout, while the string table is asked by id through the helper. Where a
// language has no overlay, both are expected to give English.
TEST_F(StringsTest, FormattedStringsKeepTheirSpacing) {
    // The pattern of 360 is "Line%d: %s", so 2 and "Front desk" fill it in that order, with no
    // space before the number.
    EXPECT_EQ(LUMLocalizationHelper::GetLocalizedCString(module(), 360, 2, L"Front desk"), L"Line2: Front desk");
    EXPECT_EQ(LUMLocalizationHelper::GetLocalizedCString(module(), 361, 2), L"Line2");
    // Strings 119 and 126 take their number as text, so the argument is L"3" and not 3; a
    // printf-style argument must match its placeholder's type.
    std::wstring callBack = LUMLocalizationHelper::GetLocalizedCString(module(), 119, L"3");
    EXPECT_EQ(callBack, L"Do you want to call back using the current line: Line 3 ?");
    EXPECT_EQ(LUMLocalizationHelper::GetUnformattedLocalizedCString(module(), 360), L"Line%d: %s");
    EXPECT_EQ(LUMLocalizationHelper::GetLocalizedCString(module(), 126, L"4"), L"Calls tab 4 new missed calls");
}

TEST_F(StringsTest, UnknownIdsAndModulesGiveEmptyText) {
    EXPECT_EQ(LUMLocalizationHelper::GetUnformattedLocalizedCString(module(), 9999), L"");
    // Id 104 does exist in the module, so the empty text here comes from the null module alone.
    EXPECT_EQ(LUMLocalizationHelper::GetLocalizedCString(nullptr, 104), L"");
}

TEST_F(StringsTest, AnotherLanguageChangesTheOverlayAttributesAndTheStrings) {
    // Must come before the load, which picks the overlay by the language in force.
    client::setUiLanguage(L"DE");
    ASSERT_TRUE(app()->LoadResource(module(), L"LUMRES.XML", L"SKIN_DEFAULT"));
    // Parses the overlay on its own, apart from the load, to get the expected values. Each must be
    // the effective one in the model, so neither the base resource nor SKIN_DEFAULT may win over
    // it.
    auto overlay = client::lum::parseDocument(client::lum::findResource(module(), "23", "LUMRES_DE")->bytes,
                                              client::lum::DocumentKind::Overlay);
    ASSERT_TRUE(overlay.document);
    auto model = client::lum::loadedResources(module());
    std::size_t attributes = 0;
    for (const auto& e : overlay.document->entries)
        for (const auto& a : e.attrs) {
            SCOPED_TRACE(e.number);
            const std::wstring* effective = model->find(e.number)->find(a.id);
            ASSERT_TRUE(effective);
            EXPECT_EQ(*effective, a.value);
            ++attributes;
        }
    // Shows that the loops really compared something: an overlay with no entries would otherwise
    // pass.
    EXPECT_EQ(attributes, 43u);

    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, host());
    EXPECT_EQ(text(lumGetDlgItem(popup, 53439)), L"Alle");
    EXPECT_EQ(LUMLocalizationHelper::GetUnformattedLocalizedCString(module(), 104), L"Anrufe");
    EXPECT_EQ(LUMLocalizationHelper::GetLocalizedCString(module(), 360, 7, L"Empfang"), L"Leitung7: Empfang");
}

TEST_F(StringsTest, LanguageWithoutOverlayFallsBackToEnglish) {
    client::setUiLanguage(L"XX");
    // The load reports failure, yet the popup below can still be created and shows English texts,
    // so false here doesn't mean that nothing is loaded.
    EXPECT_FALSE(app()->LoadResource(module(), L"LUMRES.XML", nullptr)) << "the missing overlay is a failure";
    EXPECT_EQ(Session::count("lum.load.failed", {{"resource", "LUMRES_XX"}}), 1u);
    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, host());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(lumGetDlgItem(popup, 53440)), L"Outgoing");
    EXPECT_EQ(LUMLocalizationHelper::GetUnformattedLocalizedCString(module(), 104), L"Calls");
}

// Arguments are passed by position, so a translation that swapped %d and %s would read a number as
// a string pointer.
TEST_F(StringsTest, EveryLanguageGivesEveryStringWithItsPlaceholdersInOrder) {
    const char* tags[] = {"AR", "BG", "CA", "CS", "DA", "DE", "EL", "EN", "ES", "FI", "FR",
                          "HE", "HR", "HU", "IT", "JP", "KO", "NB", "NL", "PL", "PT-BR", "PT-PT",
                          "RO", "RU", "SK", "SL", "SR", "SV", "TH", "TR", "ZH-CN", "ZH-TW"};
    // Collects the character after each percent sign: "Line%d: %s" gives "ds". The inner step
    // skips the character taken, so "%%" counts once, and a percent sign at the very end is
    // ignored.
    auto placeholders = [](const std::wstring& text) {
        std::wstring out;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == L'%') out.push_back(text[++i]);
        return out;
    };
    for (const char* tag : tags) {
        SCOPED_TRACE(tag);
        client::setUiLanguage(orlim::toWideString(tag));
        for (UINT id : {103u, 104u, 119u, 120u, 122u, 126u, 356u, 357u, 358u, 359u, 360u, 361u, 362u}) {
            SCOPED_TRACE(id);
            std::wstring text = LUMLocalizationHelper::GetUnformattedLocalizedCString(module(), id);
            // Switches to English for the reference text and then back, so that the next id is
            // read in the language under test again.
            client::setUiLanguage(L"EN");
            std::wstring english = LUMLocalizationHelper::GetUnformattedLocalizedCString(module(), id);
            client::setUiLanguage(orlim::toWideString(tag));
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(placeholders(text), placeholders(english));
        }
    }
}

}  // namespace
}  // namespace chtest
