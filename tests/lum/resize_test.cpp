// The client resizing the tab's host window: the module's root takes the host's client size, the
// panel and its list grow with it, the rows take the new width, and every window whose size
// changed gets WM_SIZE with its new size.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "client/lum/toolkit.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Resizes the tab's host window and compares the resulting rectangles, scroll state and WM_SIZE
// messages with what the new size calls for. The fixture supplies the tab, addRows fills its list,
// and a SizeWatch subclassed onto chosen windows records the sizes they are told. Reading a
// rectangle matters in itself, since rows get their size only when looked at.
RECTF rectOf(HWND window) {
    RECTF r{};
    lumGetWindowRect(window, &r);
    return r;
}

void expectRect(const RECTF& r, float left, float top, float right, float bottom) {
    EXPECT_FLOAT_EQ(r.left, left);
    EXPECT_FLOAT_EQ(r.top, top);
    EXPECT_FLOAT_EQ(r.right, right);
    EXPECT_FLOAT_EQ(r.bottom, bottom);
}

// Listens to windows for WM_SIZE (and what the list's scroll box looks like at that moment).
struct SizeWatch {
    std::map<HWND, SIZE> sizes;
    std::map<HWND, int> counts;
    HWND scrollBox = nullptr;
    std::map<HWND, RECTF> scrollBoxSeen;

    static BOOL process(void* object, HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        // Both paths return FALSE, so the watch records the message without claiming it.
        if (message != WM_SIZE) return FALSE;
        auto* self = static_cast<SizeWatch*>(object);
        // WM_SIZE packs the new width into the low word of lParam and the height into the high
        // word.
        self->sizes[window] = SIZE{LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))};
        ++self->counts[window];
        // Taken inside the handler, so it shows where the scroll box is at the moment this window
        // hears of its size; a null scrollBox turns this off.
        if (self->scrollBox) self->scrollBoxSeen[window] = rectOf(self->scrollBox);
        return FALSE;
    }
    // The delegate holds a raw pointer to this watch, so the watch must stay in place and alive
    // until unwatch is called.
    void watch(HWND window) { ASSERT_TRUE(lumSubclassWindow(window, LumDelegate{this, &SizeWatch::process})); }
    // Builds the same object and function pair that watch() passed, so that it names the same
    // subclass.
    void unwatch(HWND window) { lumUnsubclassWindow(window, LumDelegate{this, &SizeWatch::process}); }
};

class ResizeTest : public PanelFixture {
protected:
    HWND object(UINT id) const { return client::lum::findByObjectId(tabParent(), id); }
    HWND root() const { return object(res::kObjTabRoot); }
    void addRows(int count) {
        std::vector<std::shared_ptr<client::HistoryRecord>> records;
        for (int i = 0; i < count; ++i) records.push_back(makeRecord({.id = 1 + i, .name = "Caller " + std::to_string(i)}));
        add(records);
    }
};

TEST_F(ResizeTest, TheRootFollowsTheHostAndTheListGrowsWithIt) {
    addRows(3);
    struct Case {
        float width, height;
    } const cases[] = {{500, 700}, {360, 520}, {309, 480}, {640, 900}, {250, 300}};
    // The cases run on one panel, each starting from the size the previous one left, so both
    // growing and shrinking are covered.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        client::lum::resize(tabParent(), c.width, c.height);
        expectRect(rectOf(root()), 0, 0, c.width, c.height);
        expectRect(rectOf(object(53345)), 0, 0, c.width, c.height);
        // The panel is 3 wider than its place by design and keeps the overhang.
        expectRect(rectOf(panelWindow()), 0, 0, c.width + 3, c.height);
        // The list runs from -1 to width + 2 and so shares the panel's 3 extra units: a host 500
        // wide gives a list from -1 to 502, 503 wide.
        expectRect(rectOf(control(res::kIdListContainer)), -1, 28, c.width + 2, c.height);
        expectRect(rectOf(control(res::kIdScrollBox)), -1, 28, c.width + 2, c.height);
        expectRect(rectOf(object(res::kObjFilterBar)), 0, 0, c.width + 3, 30);
        const auto rows = this->rows();
        ASSERT_EQ(rows.size(), 3u);
        for (HWND row : rows) {
            RECTF r = rectOf(row);
            EXPECT_FLOAT_EQ(r.left, -1);
            EXPECT_FLOAT_EQ(r.right, c.width + 2) << "rows take the list's width";
        }
        LumScrollState state{};
        lumSendMessage(control(res::kIdScrollBox), LUM_WM_GETSCROLLSTATE, 0, reinterpret_cast<LPARAM>(&state));
        // The page is the visible height of the list, which starts at 28: a host 700 high gives
        // 672.
        EXPECT_EQ(state.page, static_cast<int>(c.height) - 28);
    }
}

TEST_F(ResizeTest, WindowsWhoseSizeChangedHearOfItWithTheirNewSize) {
    addRows(2);
    SizeWatch watch;
    const HWND row = rows().front();
    const HWND kindButton = control(res::kIdKindFilterButton);
    const HWND watched[] = {tabParent(), root(), panelWindow(), control(res::kIdListContainer),
                            control(res::kIdScrollBox), row, kindButton};
    for (HWND w : watched) watch.watch(w);
    client::lum::resize(tabParent(), 500, 700);
    rectOf(row);  // rows are sized when someone looks
    struct Case {
        const char* window;
        HWND handle;
        LONG width, height;
    } const cases[] = {{"host", tabParent(), 500, 700},
                       {"root", root(), 500, 700},
                       {"panel", panelWindow(), 503, 700},
                       {"list container", control(res::kIdListContainer), 503, 672},
                       {"scroll box", control(res::kIdScrollBox), 503, 672},
                       {"row", row, 503, static_cast<LONG>(rectOf(row).bottom - rectOf(row).top)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // One resize must bring exactly one WM_SIZE, with no extra ones from intermediate layout
        // steps.
        ASSERT_EQ(watch.counts[c.handle], 1);
        EXPECT_EQ(watch.sizes[c.handle].cx, c.width);
        EXPECT_EQ(watch.sizes[c.handle].cy, c.height);
    }
    // The map lookup yields 0 for a window that never reported a size.
    EXPECT_EQ(watch.counts[kindButton], 0) << "the kind filter button kept its size";

    client::lum::resize(tabParent(), 500, 700);
    EXPECT_EQ(watch.counts[root()], 1) << "the same size again changes nothing";
    // The watch is a local that the windows would still point to, so it is detached before the
    // test ends.
    for (HWND w : watched) watch.unwatch(w);
}

TEST_F(ResizeTest, AWindowsOwnSizeHandlerFindsItsChildrenAlreadyInPlace) {
    SizeWatch watch;
    watch.scrollBox = control(res::kIdScrollBox);
    const HWND watched[] = {tabParent(), root(), panelWindow()};
    for (HWND w : watched) watch.watch(w);
    client::lum::resize(tabParent(), 480, 800);
    const RECTF final = rectOf(watch.scrollBox);
    for (HWND w : watched) {
        SCOPED_TRACE(lumGetDlgCtrlObjectID(w));
        // Makes sure the handler ran for this window, as the lookup below would otherwise insert
        // an empty rectangle.
        ASSERT_EQ(watch.scrollBoxSeen.count(w), 1u);
        expectRect(watch.scrollBoxSeen[w], final.left, final.top, final.right, final.bottom);
    }
    for (HWND w : watched) watch.unwatch(w);
}

TEST_F(ResizeTest, GrowingTheViewOverScrolledContentScrollsBack) {
    addRows(20);
    HWND scrollBox = control(res::kIdScrollBox);
    // Far past the end on purpose; the position is held to the range, as the check below confirms.
    lumScrollBoxSetPos(scrollBox, 100000);
    LumScrollState before = lumScrollBoxGetState(scrollBox);
    // The view is about to grow by 300, so the range must be larger than that for some scrolling
    // to remain.
    ASSERT_GT(before.range, 300);
    ASSERT_FLOAT_EQ(before.position, static_cast<float>(before.range));
    client::lum::resize(tabParent(), 420, 640 + 300);
    LumScrollState after = lumScrollBoxGetState(scrollBox);
    EXPECT_EQ(after.page, before.page + 300) << "the root followed the host's height";
    // The rows' total height stays the same, so each unit the page gains is lost from the range.
    // The old position, at the old end, is now 300 too far and has to come back to the new end.
    EXPECT_EQ(after.range, before.range - (after.page - before.page));
    EXPECT_FLOAT_EQ(after.position, static_cast<float>(after.range)) << "no empty space below the last row";
    const auto rows = this->rows();
    EXPECT_FLOAT_EQ(rectOf(rows.back()).bottom, rectOf(scrollBox).bottom);
}

}  // namespace
}  // namespace chtest
