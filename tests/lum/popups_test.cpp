// Drop-downs: popped as a button's drop-down, one at a time, closed with or without giving the
// focus back, and the closed notification to the popup.
#include <gtest/gtest.h>

#include "lum/lumuser32.h"
#include "lum/lumwindowimpl.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

// Exercises the single popup that the toolkit keeps open at a time. A drop-down is created for a
// button's native window and, where opening matters, popped against the button's toolkit window.
// The outcome is read back through the button, the opened-popup queries, or a watch hooked on the
// popup that records the close notifications and item commands reaching it. Creating and popping
// are separate steps, so hooking or placing the popup happens between them.
struct PopupWatch : CLumHookedWindowImpl<PopupWatch> {
    int closed = 0;
    HWND closedFrom = nullptr;
    std::vector<UINT> commands;
    BEGIN_MSG_MAP(PopupWatch)
        MESSAGE_HANDLER(LUM_WM_POPUPCLOSED, OnClosed)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()
    LRESULT OnClosed(UINT, WPARAM, LPARAM lParam, BOOL&) {
        ++closed;
        // The notification's lParam carries the window of the button the popup hung from, which
        // lets a test tell whose drop-down closed.
        closedFrom = reinterpret_cast<HWND>(lParam);
        return 0;
    }
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        // The low word of WM_COMMAND's wParam is the item's id; the high word holds the
        // notification code and is dropped.
        commands.push_back(LOWORD(wParam));
        return 0;
    }
};

class PopupTest : public LumFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because it loads the module and creates the host
        // window that make() relies on.
        LumFixture::SetUp();
        m_panel = make(res::kObjPanel);
        m_kind = lumGetDlgItem(m_panel, 53449);
        m_line = lumGetDlgItem(m_panel, 53451);
    }
    HWND m_panel = nullptr;
    HWND m_kind = nullptr;
    HWND m_line = nullptr;
};

TEST_F(PopupTest, PoppedDropDownIsShownAndKnownByItsButton) {
    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, lumGetHWND(m_kind));
    ASSERT_NE(popup, nullptr);
    // Creating the window alone does not tie it to the button; that link appears with
    // lumDoMenuPop.
    EXPECT_EQ(lumGetMenuPop(m_kind), nullptr);
    ASSERT_TRUE(lumDoMenuPop(popup, m_kind));
    EXPECT_TRUE(lumIsWindowVisible(popup));
    EXPECT_EQ(lumGetMenuPop(m_kind), popup);
    EXPECT_EQ(lumGetMenuPop(m_line), nullptr);
    EXPECT_EQ(Session::count("lum.popup.show", {{"popup", "53436"}, {"button", "53449"}}), 1u);
}

TEST_F(PopupTest, ClosingNotifiesThePopupAndCanGiveTheFocusBack) {
    struct Case {
        BOOL restore;
        bool focusBack;
    } const cases[] = {{TRUE, true}, {FALSE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restore);
        HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, lumGetHWND(m_kind));
        PopupWatch watch;
        ASSERT_TRUE(watch.HookWindow(popup));
        lumDoMenuPop(popup, m_kind);
        // Moves the focus into the popup first. The TRUE case leaves it on the button, so without
        // this step the FALSE case could find it there without ClosePopup having done anything.
        app()->SetFocus(lumGetDlgItem(popup, 53439));
        app()->ClosePopup(c.restore);
        EXPECT_FALSE(lumIsWindowVisible(popup));
        EXPECT_EQ(lumGetMenuPop(m_kind), nullptr);
        EXPECT_EQ(watch.closed, 1);
        EXPECT_EQ(watch.closedFrom, m_kind);
        EXPECT_EQ(app()->GetFocus() == m_kind, c.focusBack);
        // Destroyed after the count was checked and while the watch is still in scope; the next
        // case starts with a new popup and a new watch.
        lumDestroyWindow(popup);
    }
}

TEST_F(PopupTest, OpeningAnotherClosesTheFirst) {
    HWND first = app()->CreateFromObject(module(), res::kLayoutKindDropDown, lumGetHWND(m_kind));
    HWND second = app()->CreateFromObject(module(), res::kLayoutLineDropDown, lumGetHWND(m_line));
    PopupWatch watch;
    watch.HookWindow(first);
    lumDoMenuPop(first, m_kind);
    // No ClosePopup comes before this call, so the first popup's single notification can only come
    // from the second one opening.
    lumDoMenuPop(second, m_line);
    EXPECT_EQ(watch.closed, 1);
    EXPECT_FALSE(lumIsWindowVisible(first));
    EXPECT_EQ(client::lum::openedPopup(), second);
    EXPECT_EQ(client::lum::openedPopupButton(), m_line);
}

TEST_F(PopupTest, ChoosingAnItemSendsItsCommandAndPressingOutsideCloses) {
    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, lumGetHWND(m_kind));
    PopupWatch watch;
    watch.HookWindow(popup);
    lumDoMenuPop(popup, m_kind);
    EXPECT_TRUE(client::lum::choosePopupItem(53446));
    EXPECT_EQ(watch.commands, (std::vector<UINT>{53446}));
    EXPECT_FALSE(client::lum::choosePopupItem(99)) << "no such item";

    EXPECT_EQ(client::lum::click(lumGetDlgItem(m_panel, 53405)), nullptr) << "a hidden button cannot be pressed";
    // Neither the chosen item, the unknown id nor the refused press has closed the popup.
    EXPECT_EQ(client::lum::openedPopup(), popup);
    client::lum::clickAt(host(), POINTF{200, 300});
    EXPECT_EQ(client::lum::openedPopup(), nullptr);
    EXPECT_EQ(watch.closed, 1);
    // The id that was accepted above is refused now that no popup is open.
    EXPECT_FALSE(client::lum::choosePopupItem(53446));
}

TEST_F(PopupTest, PopupPlacedWithMoveWindowLandsOnTheScreen) {
    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, lumGetHWND(m_kind));
    RECTF button = rect(m_kind);
    // Popups are placed in screen coordinates, so the button's rectangle is converted from the
    // panel's. With the host at (100, 50), the expected corner (100, 80) lies 30 below the host's
    // top.
    lumClientToScreen(m_panel, &button);
    ASSERT_TRUE(MoveWindow(lumGetHWND(popup), static_cast<int>(button.left), static_cast<int>(button.bottom), 148, 150, TRUE));
    RECTF placed = rect(popup);
    EXPECT_FLOAT_EQ(placed.left, 100);
    EXPECT_FLOAT_EQ(placed.top, 80);
    lumDoMenuPop(popup, m_kind);
    HWND item = lumGetDlgItem(popup, 53444);
    auto info = client::lum::inspect(item);
    ASSERT_TRUE(info);
    // The item sits 14 right of and 14 below the popup's corner: 100 + 14 = 114 and 80 + 14 = 94.
    EXPECT_FLOAT_EQ(info->screenRect.left, 114);
    EXPECT_FLOAT_EQ(info->screenRect.top, 94);
}

TEST_F(PopupTest, ADropDownHangingOverTheScreensEdgeMovesOntoIt) {
    client::lum::setScreen(RECTF{0, 0, 1000, 700});
    struct Case {
        const char* name;
        int x, y;
        float left, top;
    } const cases[] = {{"on the screen", 100, 80, 100, 80},
                       {"over the left edge", -40, 30, 0, 30},
                       {"over the right and bottom edges", 900, 650, 1000 - 148, 700 - 150},
                       {"over the top edge", 10, -5, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, lumGetHWND(m_kind));
        ASSERT_TRUE(MoveWindow(lumGetHWND(popup), c.x, c.y, 148, 150, TRUE));
        lumDoMenuPop(popup, m_kind);
        RECTF placed = rect(popup);
        EXPECT_FLOAT_EQ(placed.left, c.left);
        EXPECT_FLOAT_EQ(placed.top, c.top);
        EXPECT_FLOAT_EQ(placed.right - placed.left, 148) << "it keeps its size";
        app()->ClosePopup(FALSE);
        lumDestroyWindow(popup);
    }
}

TEST_F(PopupTest, ExtraLineItemsGoBelowTheSlots) {
    HWND popup = app()->CreateFromObject(module(), res::kLayoutLineDropDown, lumGetHWND(m_line));
    HWND slot = lumGetDlgItem(popup, 53459);
    HWND parent = lumGetParent(slot);
    HWND ninth = nullptr, tenth = nullptr;
    // Both extra items reuse the first slot's object id, so they are followed by handle, not
    // looked up by id. Their parent is the slot's own parent, which stacks them after the slot
    // 53466.
    ASSERT_TRUE(lumCreateByObjectID(&ninth, parent, module(), 53459, nullptr, 0));
    ASSERT_TRUE(lumCreateByObjectID(&tenth, parent, module(), 53459, nullptr, 0));
    EXPECT_FLOAT_EQ(rect(ninth).top, rect(lumGetDlgItem(popup, 53466)).bottom);
    EXPECT_FLOAT_EQ(rect(tenth).top, rect(ninth).bottom);
    EXPECT_FLOAT_EQ(rect(ninth).left, rect(slot).left);
    EXPECT_EQ(lumGetWindowText(ninth), L"1") << "the template's text until the module sets one";
}

TEST_F(PopupTest, DestroyingThePoppedWindowForgetsIt) {
    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, lumGetHWND(m_kind));
    lumDoMenuPop(popup, m_kind);
    lumDestroyWindow(popup);
    EXPECT_EQ(lumGetMenuPop(m_kind), nullptr);
    // Closing after the popped window is gone must find nothing to close and leave no popup
    // recorded.
    app()->ClosePopup(TRUE);
    EXPECT_EQ(client::lum::openedPopup(), nullptr);
}

}  // namespace
}  // namespace chtest
