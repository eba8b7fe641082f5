// Text measurement: the same numbers everywhere, lines broken as the format says.
#include <gtest/gtest.h>

#include "lum/lumtext.h"

namespace {

TEST(TextTest, MeasuresTheSameEveryTimeAndGrowsWithSizeAndLength) {
    LumFont font{L"Segoe UI", 12};
    GxText a = gxTextCreate(font, L"All Lines");
    GxText b = gxTextCreate(font, L"All Lines");
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_GT(a.GetWidth(), 0);
    EXPECT_EQ(a.GetHeight(), 16);
    EXPECT_EQ(a.GetLineCount(), 1);
    EXPECT_GT(gxTextCreate(LumFont{L"Segoe UI", 24}, L"All Lines").GetWidth(), a.GetWidth());
    EXPECT_GT(gxTextCreate(font, L"All Lines!").GetWidth(), a.GetWidth());
    EXPECT_GT(gxTextCreate(font, L"WWW").GetWidth(), gxTextCreate(font, L"iii").GetWidth());
    EXPECT_NE(gxTextCreate(LumFont{L"Arial", 12}, L"All Lines").GetWidth(), a.GetWidth());
}

TEST(TextTest, LineBreaksCountUnlessSingleLine) {
    LumFont font{L"Segoe UI", 11};
    struct Case {
        const wchar_t* text;
        UINT format;
        float maxWidth;
        int lines;
    } const cases[] = {
        {L"Yesterday\r\n10.32AM", 0x806, 0, 2},
        {L"Yesterday\n10.32AM", 0, 0, 2},
        {L"Yesterday\r\n10.32AM", DT_SINGLELINE, 0, 1},
        {L"You have no recent calls.", 0x8811, 60, 2},
        {L"You have no recent calls.", 0x8811, 30, 5},
        {L"You have no recent calls.", 0x8811, 0, 1},
        {L"Unbreakableword", DT_WORDBREAK, 10, 1},
        {L"", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.maxWidth);
        GxText t = gxTextCreate(font, c.text, c.format, c.maxWidth);
        EXPECT_EQ(t.GetLineCount(), c.lines);
        EXPECT_EQ(t.GetHeight(), 15.0f * static_cast<float>(c.lines));
        if (c.maxWidth > 0 && c.lines > 1) {
            EXPECT_LE(t.GetWidth(), c.maxWidth);
        }
    }
}

TEST(TextTest, FontDescriptionsRoundTrip) {
    LOGFONTW font = FontUtils::createLOGFont(L"Segoe UI", 10);
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, 400);
    LumFont back = FontUtils::toLumFont(font);
    EXPECT_EQ(back.face, L"Segoe UI");
    EXPECT_EQ(back.size, 10.0f);
    EXPECT_EQ(gxTextCreate(font, L"Calls").GetWidth(), gxTextCreate(back, L"Calls").GetWidth());
    EXPECT_EQ(FontUtils::createLOGFont(L"Segoe UI", 10, 192).lfHeight, -27);
}

}  // namespace
