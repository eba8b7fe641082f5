// Skin layering: each load overrides what the skin names; windows made earlier see it at once.
#include <gtest/gtest.h>

#include <map>

#include "client/lum/resourcemodel.h"
#include "orlimutils/stringutils.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

using client::lum::attr::FileName;

// Loads skins over a module's resources and checks what the attributes, windows and pictures then
// show. The load helper names a skin and no resource, so each call lies on whatever earlier calls
// left, and the order of loads inside a test is part of what it checks. The attr and snapshot
// helpers read the model anew on each call, so a value taken before a load can be compared with
// one taken after it. The later tests look at the same layering through window handles and
// pictures obtained before the skin changed.
class SkinTest : public LumFixture {
protected:
    bool load(const wchar_t* skin) { return app()->LoadResource(module(), nullptr, skin); }

    // A missing model, entry or attribute all come back as empty text, so a wrong number shows up
    // as a failed comparison with the expected file name.
    std::wstring attr(UINT entry, client::lum::AttrId id) {
        auto model = client::lum::loadedResources(module());
        const client::lum::Entry* e = model ? model->find(entry) : nullptr;
        const std::wstring* v = e ? e->find(id) : nullptr;
        return v ? *v : L"";
    }

    // Every effective attribute of every entry.
    std::map<std::pair<std::uint32_t, client::lum::AttrId>, std::wstring> snapshot() {
        std::map<std::pair<std::uint32_t, client::lum::AttrId>, std::wstring> all;
        for (const auto* e : client::lum::loadedResources(module())->order())
            for (const auto& a : e->attrs) all[{e->number, a.id}] = a.value;
        return all;
    }
};

TEST_F(SkinTest, DefaultAfterDarkRestoresEveryAttributeDarkChanged) {
    auto before = snapshot();
    ASSERT_TRUE(load(L"SKIN_DARK"));
    auto dark = snapshot();
    // Without this check a skin that changed nothing would let the round trip below pass.
    EXPECT_NE(dark, before);
    EXPECT_EQ(attr(53240, FileName), L"btn_call_outgoing_dark.svg");
    ASSERT_TRUE(load(L"SKIN_DEFAULT"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SkinTest, AccessibilitySkinLiesOverTheThemeSkinsAsTheyName) {
    // Both arrays run in entry order: index 0 is entry 53233 and index 3 is entry 53236.
    const wchar_t* plain[] = {L"Icon_Available.svg", L"Icon_Away.svg", L"Icon_Busy.svg", L"Icon_Offline.svg"};
    const wchar_t* distinct[] = {L"status_available_14_default_win_distinct.svg", L"status_away_14_default_win_distinct.svg",
                                 L"status_dnd_14_default_win_distinct.svg", L"status_offline_14_default_win_distinct.svg"};
    // distinctAfter tells which file names hold once the theme is loaded over the accessibility
    // skin: SKIN_DEFAULT and SKIN_DARK bring the plain ones back, the other three end with the
    // distinct ones.
    struct Case {
        const wchar_t* theme;
        bool distinctAfter;
    } const cases[] = {{L"SKIN_HIGHCONTRAST", true}, {L"SKIN_LIGHT", true},   {L"SKIN_DEFAULT", false},
                       {L"SKIN_DARK", false},        {L"SKIN_DISTINCT", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(orlim::toNarrowString(c.theme));
        // Some themes leave the distinct names in force, so each case first goes back to the
        // default skin and then lays the accessibility skin on it.
        ASSERT_TRUE(load(L"SKIN_DEFAULT"));
        ASSERT_TRUE(load(L"SKIN_ACCESSIBILITY_ENABLED"));
        for (UINT i = 0; i < 4; ++i) EXPECT_EQ(attr(53233 + i, FileName), distinct[i]);
        ASSERT_TRUE(load(c.theme));
        for (UINT i = 0; i < 4; ++i) EXPECT_EQ(attr(53233 + i, FileName), c.distinctAfter ? distinct[i] : plain[i]);
    }
    // The last case, SKIN_DISTINCT, ended with the distinct names, so this load has something to
    // undo.
    ASSERT_TRUE(load(L"SKIN_ACCESSIBILITY_DISABLED"));
    for (UINT i = 0; i < 4; ++i) EXPECT_EQ(attr(53233 + i, FileName), plain[i]);
}

// The handles are taken once and never fetched again: the new colours and font must reach windows
// that already exist.
TEST_F(SkinTest, WindowsMadeEarlierFollowTheSkin) {
    HWND panel = make(res::kObjPanel);
    HWND kind = lumGetDlgItem(panel, 53449);
    HWND row = make(res::kObjRow);
    HWND time = lumGetDlgItem(row, 50120);
    ASSERT_TRUE(kind && time);
    EXPECT_EQ(lumGetTextColor(kind), 0xFF000000u);
    EXPECT_EQ(lumGetTextColor(time), 0xFF535759u);
    ASSERT_TRUE(load(L"SKIN_DARK"));
    EXPECT_EQ(lumGetTextColor(kind), 0xFFD2D5D6u);
    EXPECT_EQ(lumGetTextColor(time), 0xFF929596u);
    ASSERT_TRUE(load(L"SKIN_DISTINCT"));
    EXPECT_EQ(lumGetFont(kind).size, 13.0f);
    EXPECT_EQ(lumGetFont(kind).face, L"Segoe UI");
}

TEST_F(SkinTest, PicturesFollowTheSkinAndAreSharedWhileUnchanged) {
    LumPicture first = app()->LoadPicture(module(), 53240, 96);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileName, L"outgoing_call_icon.svg");
    EXPECT_TRUE(first->multiDpi);
    EXPECT_FALSE(first->missing());
    // The same entry at the same DPI gives an equal picture while no skin has been loaded in
    // between.
    EXPECT_EQ(app()->LoadPicture(module(), 53240, 96), first);
    EXPECT_NE(app()->LoadPicture(module(), 53240, 144), first) << "another DPI is another picture";

    ASSERT_TRUE(load(L"SKIN_DARK"));
    LumPicture dark = app()->LoadPicture(module(), 53240, 96);
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->fileName, L"btn_call_outgoing_dark.svg");
    EXPECT_FALSE(dark->missing());
    EXPECT_EQ(first->fileName, L"outgoing_call_icon.svg") << "a picture handed out stays as it was";
}

TEST_F(SkinTest, AbsentPictureFilesLoadAsMissingPicturesAndAreReported) {
    ASSERT_TRUE(load(L"SKIN_HIGHCONTRAST"));
    LumPicture arrow = app()->LoadPicture(module(), 53434, 96);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->fileName, L"popup_triangel_dark.svg");
    // An entry whose file is absent still gives a picture, marked as missing, while a number with
    // no entry, such as 99999, gives null. Callers have to tell the two apart.
    EXPECT_TRUE(arrow->missing());
    EXPECT_EQ(Session::count("lum.picture.missing", {{"picture", "53434"}}), 1u);
    EXPECT_EQ(app()->LoadPicture(module(), 99999, 96), nullptr);
}

TEST_F(SkinTest, ColourEntriesLoadAsColours) {
    LumPicture white = app()->LoadPicture(module(), 20034, 96);
    ASSERT_TRUE(white);
    EXPECT_TRUE(white->isColor);
    EXPECT_EQ(white->color, 0xFFFFFFFFu);
    // A colour entry carries its value in the picture itself, so it doesn't count as missing.
    EXPECT_FALSE(white->missing());
}

}  // namespace
}  // namespace chtest
