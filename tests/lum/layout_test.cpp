// Windows made from the module's layouts: sizes, texts, ids and start states as the bundle, the
// English overlay and the default skin give them.
#include <gtest/gtest.h>

#include "lum/lumcontrols.h"
#include "lum/lumtext.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

using LayoutTest = LumFixture;

// Each item carries two numbers, the object's id in the layout and a control id of its own. Both
// must lead to the same window, and the control id is the one that commands carry.
TEST_F(LayoutTest, KindDropDownShowsTheOverlayTextsNotTheBundles) {
    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, host());
    ASSERT_NE(popup, nullptr);
    struct Case {
        UINT object;
        UINT controlId;
        const wchar_t* text;
    } const cases[] = {{53439, 53444, L"All"}, {53440, 53445, L"Outgoing"}, {53441, 53446, L"Incoming"},
                       {53443, 53447, L"Missed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        HWND item = lumGetDlgItem(popup, c.object);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(text(item), c.text);
        EXPECT_EQ(lumGetDlgCtrlID(item), c.controlId);
        EXPECT_EQ(lumGetDlgItem(popup, c.controlId), item);
    }
}

// The expected sizes are those of the layout's root. The popup must not be visible yet, so whoever
// opens it can place it first.
TEST_F(LayoutTest, DropDownRootsHaveTheirDesignSizeAndStartHidden) {
    struct Case {
        UINT layout;
        float width, height;
    } const cases[] = {{res::kLayoutKindDropDown, 148, 150}, {res::kLayoutLineDropDown, 205, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        HWND popup = app()->CreateFromObject(module(), c.layout, host());
        ASSERT_NE(popup, nullptr);
        RECTF r = rect(popup);
        EXPECT_FLOAT_EQ(r.right - r.left, c.width);
        EXPECT_FLOAT_EQ(r.bottom - r.top, c.height);
        EXPECT_FALSE(lumIsWindowVisible(popup));
        // A popup is a native window of its own: it hosts what it holds, and the host does not hold it.
        EXPECT_EQ(lumGetHWND(lumGetFirstChild(popup)), lumGetHWND(popup));
        EXPECT_NE(lumGetHWND(popup), lumGetHWND(host()));
        // Destroyed at once, so the second layout is made with no popup left from the first.
        lumDestroyWindow(popup);
    }
}

// The text holds a carriage return and line feed, which must arrive as a real line break and not
// as the characters of an escape.
TEST_F(LayoutTest, TimePlaceholderDecodesToTwoLinesShownRightAligned) {
    HWND row = make(res::kObjRow);
    HWND time = lumGetDlgItem(row, 50120);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(text(time), L"Yesterday\r\n10.32AM");
    auto info = client::lum::inspect(time);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->textFormat, 0x806u);
    // Measured with the window's own font and format, so the line count is that of the text as
    // this window lays it out.
    GxText measured = gxTextCreate(lumGetFont(time), text(time), info->textFormat);
    EXPECT_EQ(measured.GetLineCount(), 2);
}

// The two keys' control ids run against what their object ids suggest: the star, object 53382, has
// 53402 and the zero, object 53389, has 53401. Handlers go by control id, so swapping these to
// look tidy would swap the keys.
TEST_F(LayoutTest, KeypadStarAndZeroKeepTheirCrossedIds) {
    HWND panel = make(res::kObjPanel);
    HWND star = lumGetDlgItem(panel, 53382);
    HWND zero = lumGetDlgItem(panel, 53389);
    ASSERT_TRUE(star && zero);
    EXPECT_EQ(lumGetDlgCtrlID(star), 53402u);
    EXPECT_EQ(lumGetDlgCtrlID(zero), 53401u);
    EXPECT_EQ(lumGetDlgItem(panel, 53402), star);
    EXPECT_EQ(lumGetAccText(star), L"* ,");
    EXPECT_EQ(lumGetAccText(zero), L"0 +");
}

TEST_F(LayoutTest, DialpadButtonStartsHiddenAndDetailViewBlank) {
    HWND panel = make(res::kObjPanel);
    HWND dialpadButton = lumGetDlgItem(panel, 53405);
    ASSERT_NE(dialpadButton, nullptr);
    EXPECT_FALSE(lumIsWindowVisible(dialpadButton));
    // WS_VISIBLE is the window's own flag, checked besides the visibility answer, so the layout
    // itself is shown to start the button hidden.
    EXPECT_FALSE(lumGetStyle(dialpadButton) & WS_VISIBLE);

    HWND detail = make(53477);
    HWND content = lumGetDlgItem(detail, 53519);
    HWND blank = lumGetDlgItem(detail, 53515);
    ASSERT_TRUE(content && blank);
    EXPECT_FALSE(lumIsWindowVisible(content));
    EXPECT_TRUE(lumIsWindowVisible(blank));
}

// Looks a button up by its object id and checks that its click reports the other number, 53453,
// since handlers compare with the control id.
TEST_F(LayoutTest, LineFilterButtonFoundByObjectReportsItsControlId) {
    HWND panel = make(res::kObjPanel);
    HWND button = lumGetDlgItem(panel, 53451);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(lumGetDlgCtrlObjectID(button), 53451u);
    EXPECT_EQ(lumGetDlgCtrlID(button), 53453u);

    struct Listener {
        std::vector<WPARAM> commands;
        // Static, because the delegate holds a plain function pointer. The object comes back
        // through the first argument and is cast to its type again.
        static BOOL process(void* self, HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
            // Returning FALSE leaves every other message to the panel's usual handling.
            if (message != WM_COMMAND) return FALSE;
            static_cast<Listener*>(self)->commands.push_back(wParam);
            result = 0;
            return TRUE;
        }
    } listener;
    ASSERT_TRUE(lumSubclassWindow(panel, LumDelegate{&listener, &Listener::process}));
    ASSERT_NE(client::lum::click(button), nullptr);
    ASSERT_EQ(listener.commands.size(), 1u);
    EXPECT_EQ(LOWORD(listener.commands[0]), 53453);
    EXPECT_EQ(HIWORD(listener.commands[0]), BN_CLICKED);
    // Removal names the same pair of object and function as the attachment did.
    lumUnsubclassWindow(panel, LumDelegate{&listener, &Listener::process});
}

}  // namespace
}  // namespace chtest
