// Windows: the native windows behind toolkit windows answer the user32 calls the module makes on
// them with the toolkit's rectangles and visibility, and a MoveWindow on one reaches the toolkit.
// They need a desktop: ./run windows gives wine an X server of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <vector>

#include "client/lum/nativewindow.h"

namespace chtest {
namespace {

using client::lum::NativeWindow;

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct Moves {
    std::vector<RECT> seen;
    NativeWindow::MoveHandler handler() {
        return [this](const RECT& rect) { seen.push_back(rect); };
    }
};

TEST(NativeWindowTest, RectanglesAreTheToolkitsInTheirParentsCoordinates) {
    Moves moves;
    NativeWindow top(nullptr, {300, 200, 700, 680}, moves.handler());
    ASSERT_NE(top.handle(), nullptr) << "no window: wine needs a display (DISPLAY)";
    NativeWindow panel(&top, {10, 40, 310, 440}, moves.handler());
    NativeWindow row(&panel, {0, 60, 300, 120}, moves.handler());
    ASSERT_NE(row.handle(), nullptr);

    RECT rect{};
    ASSERT_TRUE(GetClientRect(row.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{0, 0, 300, 60}));
    ASSERT_TRUE(GetWindowRect(row.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{310, 300, 610, 360}));  // screen: the top's origin, the panel's, the row's
    POINT point{5, 7};
    ASSERT_TRUE(ClientToScreen(row.handle(), &point));
    EXPECT_EQ(point.x, 315);
    EXPECT_EQ(point.y, 307);
    ASSERT_TRUE(ScreenToClient(panel.handle(), &point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 67);

    // The toolkit moves the panel: the row goes with it; nobody is told, the toolkit did it.
    panel.place({20, 50, 220, 450});
    ASSERT_TRUE(GetWindowRect(row.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{320, 310, 620, 370}));
    ASSERT_TRUE(GetClientRect(panel.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{0, 0, 200, 400}));
    EXPECT_TRUE(moves.seen.empty());
}

TEST(NativeWindowTest, AMoveWindowOnItReachesTheToolkitOnce) {
    Moves topMoves, childMoves;
    NativeWindow top(nullptr, {0, 0, 400, 400}, topMoves.handler());
    ASSERT_NE(top.handle(), nullptr) << "no window: wine needs a display (DISPLAY)";
    NativeWindow child(&top, {10, 10, 110, 60}, childMoves.handler());
    ASSERT_TRUE(MoveWindow(child.handle(), 30, 40, 200, 100, TRUE));
    ASSERT_EQ(childMoves.seen.size(), 1u);
    EXPECT_TRUE(childMoves.seen[0] == (RECT{30, 40, 230, 140}));  // in the parent's coordinates
    EXPECT_TRUE(topMoves.seen.empty());
    ASSERT_TRUE(MoveWindow(top.handle(), 50, 60, 500, 300, FALSE));
    ASSERT_EQ(topMoves.seen.size(), 1u);
    EXPECT_TRUE(topMoves.seen[0] == (RECT{50, 60, 550, 360}));  // on the screen
    EXPECT_EQ(childMoves.seen.size(), 1u) << "the child did not move within its parent";
}

// At another DPI than 96 the toolkit's client area is in units: a part of the window in pixels.
TEST(NativeWindowTest, TheClientAreaIsTheToolkitsSizeInsideAWindowInPixels) {
    Moves moves;
    NativeWindow top(nullptr, {100, 50, 400, 650}, moves.handler(), SIZE{200, 400});
    ASSERT_NE(top.handle(), nullptr) << "no window: wine needs a display (DISPLAY)";
    RECT rect{};
    ASSERT_TRUE(GetClientRect(top.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{0, 0, 200, 400}));
    ASSERT_TRUE(GetWindowRect(top.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{100, 50, 400, 650}));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(top.handle(), &origin));
    EXPECT_EQ(origin.x, 100) << "the client area starts at the window's corner";
    EXPECT_EQ(origin.y, 50);

    // A new client size alone, and a MoveWindow that keeps the client size the toolkit gave.
    top.place({100, 50, 400, 650}, SIZE{150, 300});
    ASSERT_TRUE(GetClientRect(top.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{0, 0, 150, 300}));
    ASSERT_TRUE(MoveWindow(top.handle(), 0, 0, 600, 900, TRUE));
    ASSERT_EQ(moves.seen.size(), 1u);
    EXPECT_TRUE(moves.seen[0] == (RECT{0, 0, 600, 900})) << "the toolkit hears of the window in pixels";
    ASSERT_TRUE(GetClientRect(top.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{0, 0, 150, 300}));
    top.place({0, 0, 600, 900});
    ASSERT_TRUE(GetClientRect(top.handle(), &rect));
    EXPECT_TRUE(rect == (RECT{0, 0, 600, 900})) << "without a client size, the window's";
}

TEST(NativeWindowTest, VisibilityIsTheToolkitsAndAGoneWindowIsNoWindow) {
    Moves moves;
    std::optional<NativeWindow> top(std::in_place, nullptr, RECT{0, 0, 200, 200}, moves.handler());
    ASSERT_NE(top->handle(), nullptr) << "no window: wine needs a display (DISPLAY)";
    NativeWindow child(&*top, {0, 0, 50, 50}, moves.handler());
    EXPECT_FALSE(IsWindowVisible(top->handle()));
    child.show(true);
    EXPECT_FALSE(IsWindowVisible(child.handle())) << "its parent is hidden";
    top->show(true);
    EXPECT_TRUE(IsWindowVisible(top->handle()));
    EXPECT_TRUE(IsWindowVisible(child.handle()));
    EXPECT_NE(GetForegroundWindow(), top->handle()) << "shown without being activated";
    child.show(false);
    EXPECT_FALSE(IsWindowVisible(child.handle()));
    EXPECT_TRUE(moves.seen.empty());

    const HWND gone = top->handle();
    EXPECT_TRUE(IsWindow(gone));
    top.reset();
    EXPECT_FALSE(IsWindow(gone));
}

}  // namespace
}  // namespace chtest
