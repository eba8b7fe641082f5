// The tab as the client fits it into its area, and the list's scroll bar: shown only when the rows
// do not fit, at the scroll box's right edge as wide as its frame says, its thumb as long as the
// view is to the rows and where the scroll position puts it.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

RECTF screenRectOf(HWND window) {
    auto info = client::lum::inspect(window);
    return info ? info->screenRect : RECTF{};
}

class ScrollBarTest : public PanelFixture {
protected:
    void addRows(int count) {
        std::vector<std::shared_ptr<client::HistoryRecord>> records;
        for (int i = 0; i < count; ++i) records.push_back(makeRecord({.id = 1 + i, .name = "Caller " + std::to_string(i)}));
        add(records);
    }
    HWND scrollBox() const { return control(res::kIdScrollBox); }
};

TEST_F(ScrollBarTest, TheTabFillsTheAreaTheClientGaveIt) {
    RECTF area = screenRectOf(tabParent());
    RECTF root = screenRectOf(client::lum::findByObjectId(tabParent(), res::kObjTabRoot));
    EXPECT_FLOAT_EQ(root.right - root.left, area.right - area.left);
    EXPECT_FLOAT_EQ(root.bottom - root.top, area.bottom - area.top);
    RECTF box = screenRectOf(scrollBox());
    EXPECT_FLOAT_EQ(box.bottom, area.bottom) << "the list reaches the bottom of the area";
    EXPECT_GE(box.right, area.right) << "and its right edge";
}

TEST_F(ScrollBarTest, RowsThatFitShowNoScrollBar) {
    addRows(3);
    EXPECT_FALSE(client::lum::scrollBar(scrollBox()));
}

TEST_F(ScrollBarTest, TheThumbShowsTheViewWithinTheRows) {
    addRows(40);
    const RECTF box = screenRectOf(scrollBox());
    const LumScrollState state = lumScrollBoxGetState(scrollBox());
    const float page = static_cast<float>(state.page), content = page + static_cast<float>(state.range);
    ASSERT_GT(state.range, 0);
    struct Case {
        const char* where;
        float position;
        float thumbTopFromBarTop;  // as a share of the room the thumb moves in
    } const cases[] = {{"top", 0, 0}, {"middle", content / 2 - page / 2, 0.5f}, {"bottom", 1e9f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        client::lum::scrollTo(scrollBox(), c.position);
        auto bar = client::lum::scrollBar(scrollBox());
        ASSERT_TRUE(bar);
        EXPECT_FLOAT_EQ(bar->bar.right, box.right);
        EXPECT_FLOAT_EQ(bar->bar.right - bar->bar.left, 10) << "the frame's scroll-bar width";
        EXPECT_FLOAT_EQ(bar->bar.top, box.top);
        EXPECT_FLOAT_EQ(bar->bar.bottom, box.bottom);
        EXPECT_EQ(bar->picture, 53344u);
        EXPECT_FLOAT_EQ(bar->arrowHeight, 7);
        EXPECT_FLOAT_EQ(bar->thumbTop, 6);
        const float track = box.bottom - box.top, length = bar->thumb.bottom - bar->thumb.top;
        EXPECT_NEAR(length, std::max(30.0f, track * page / content), 1.0f);
        EXPECT_NEAR(bar->thumb.top - bar->bar.top, (track - length) * c.thumbTopFromBarTop, 1.0f);
    }
}

TEST_F(ScrollBarTest, TheThumbKeepsTheFramesLeastLength) {
    addRows(400);
    auto bar = client::lum::scrollBar(scrollBox());
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->thumb.bottom - bar->thumb.top, 30);
}

}  // namespace
}  // namespace chtest
