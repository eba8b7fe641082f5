// The controls' own behaviour: buttons click on release and by key, disabled ones do nothing; the
// edit field edits and reports changes; hover and leave; focus messages; context menus go up.
#include <gtest/gtest.h>

#include "client/win/steered.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindowimpl.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

// Records one kind of message sent to the window it subclasses, as pairs of message and wParam.
// The map compares with the member record each time, so a test must set it before the messages it
// waits for. What does not match passes through untouched.
struct Recorder : CLumWindowImpl<Recorder> {
    std::vector<std::pair<UINT, WPARAM>> seen;
    UINT record = 0;
    bool take = true;
    BEGIN_MSG_MAP(Recorder)
        MESSAGE_HANDLER(record, OnAny)
    END_MSG_MAP()
    LRESULT OnAny(UINT message, WPARAM wParam, LPARAM, BOOL& handled) {
        seen.emplace_back(message, wParam);
        // With take set the message ends here. With it cleared, handled goes back as FALSE and the
        // message travels on to whatever handles it next.
        handled = take ? TRUE : FALSE;
        return 0;
    }
};

class ControlsTest : public LumFixture {
protected:
    // The recorder is attached last, so commands sent while the panel is made or the dial pad is
    // shown are not counted, and each test starts with an empty list.
    void SetUp() override {
        LumFixture::SetUp();
        m_panel = make(res::kObjPanel);
        lumShowWindow(lumGetDlgItem(m_panel, 53406), TRUE);  // the dial pad
        m_commands.record = WM_COMMAND;
        m_commands.SubclassWindow(m_panel);
    }
    HWND m_panel = nullptr;
    Recorder m_commands;
};

// One pointer click, one Return and one Space must give three equal commands. The click comes
// first for a reason: pressKey names no window, so the keys reach the button only because the
// click gave it the focus.
TEST_F(ControlsTest, ButtonClicksOnPressAndReleaseAndByKey) {
    HWND key = lumGetDlgItem(m_panel, 53392);
    ASSERT_NE(client::lum::click(key), nullptr);
    client::lum::pressKey(VK_RETURN);
    client::lum::pressKey(VK_SPACE);
    EXPECT_EQ(client::lum::focusedWindow(), key) << "a click focuses a tab stop";
    ASSERT_EQ(m_commands.seen.size(), 3u);
    // WM_COMMAND packs the control id into the low word of wParam and the notification code into
    // the high word, so both halves are checked for each of the three.
    for (const auto& [message, wParam] : m_commands.seen) {
        EXPECT_EQ(LOWORD(wParam), 53392);
        EXPECT_EQ(HIWORD(wParam), BN_CLICKED);
    }
}

// The null result of click says that no window took the input. The panel's empty record then
// proves that no command went out by another way, and the state shows the button draws itself as
// disabled.
TEST_F(ControlsTest, DisabledButtonGetsNoInput) {
    HWND call = lumGetDlgItem(m_panel, 53427);
    lumEnableWindow(call, FALSE);
    EXPECT_EQ(client::lum::click(call), nullptr);
    EXPECT_TRUE(m_commands.seen.empty());
    EXPECT_EQ(lumButtonGetState(call), LUM_STATE_DISABLED);
}

// Follows one field through typing, deleting, replacing and a programmatic change. Each step
// builds on the text the step before left, so the order cannot be changed.
TEST_F(ControlsTest, EditFieldTypesDeletesAndReportsEveryChange) {
    HWND field = lumGetDlgItem(m_panel, 53404);
    client::lum::click(field);
    client::lum::typeText(L"12a");
    EXPECT_EQ(lumGetWindowText(field), L"12a");
    // Both ends start at -1, which is no valid position, so a call that writes nothing cannot pass
    // for a caret at 0.
    int start = -1, end = -1;
    lumEditGetSel(field, &start, &end);
    EXPECT_EQ(start, 3);
    client::lum::pressKey(0x08);  // Backspace
    EXPECT_EQ(lumGetWindowText(field), L"12");
    // Selects just the first character, so the next typed one replaces it: "12" with "1" selected
    // becomes "92". Moving the selection changes no text and must not add to the count below.
    lumEditSetSel(field, 0, 1);
    client::lum::typeChar(L'9');
    EXPECT_EQ(lumGetWindowText(field), L"92");
    lumSendMessage(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"555"));
    lumEditGetSel(field, &start, &end);
    EXPECT_EQ(start, 0) << "setting the text puts the caret at the start";
    std::size_t changes = 0;
    // The panel hears other commands too, so both the notification code and the field's id must
    // match before one is counted.
    for (const auto& [message, wParam] : m_commands.seen)
        if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == 53404) ++changes;
    EXPECT_EQ(changes, 6u) << "three characters, a backspace, a replacement, a new text";
}

// Moves the pointer from one key to a second and then away from everything, with one recorder for
// moves and another for leaves.
TEST_F(ControlsTest, HoverAndLeaveNameTheWindowsInvolved) {
    HWND key1 = lumGetDlgItem(m_panel, 53392);
    HWND key2 = lumGetDlgItem(m_panel, 53393);
    Recorder moves, leaves;
    moves.record = WM_MOUSEMOVE;
    leaves.record = WM_MOUSELEAVE;
    moves.SubclassWindow(key1);
    // The look-up gives key1 again, so the condition holds and leaves watches key2, the window the
    // pointer is over when leave is called.
    leaves.SubclassWindow(lumGetDlgItem(m_panel, 53392) == key1 ? key2 : key1);
    client::lum::hover(key1);
    client::lum::hover(key2);
    // Still one: the move over key2 must not reach key1 as well.
    EXPECT_EQ(moves.seen.size(), 1u);
    client::lum::leave();
    ASSERT_EQ(leaves.seen.size(), 1u);
    EXPECT_EQ(leaves.seen[0].second, 0u) << "left for no window";
    EXPECT_EQ(client::lum::hoveredWindow(), nullptr);
}

// Each side of a focus change names the other: WM_KILLFOCUS carries the window that gains the
// focus, WM_SETFOCUS the one that had it. The key1 focus set first gives that window something to
// lose.
TEST_F(ControlsTest, FocusMovesWithKillAndSetFocus) {
    HWND key1 = lumGetDlgItem(m_panel, 53392);
    HWND key2 = lumGetDlgItem(m_panel, 53393);
    Recorder lost, got;
    lost.record = WM_KILLFOCUS;
    got.record = WM_SETFOCUS;
    lost.SubclassWindow(key1);
    got.SubclassWindow(key2);
    app()->SetFocus(key1);
    app()->SetFocus(key2);
    ASSERT_EQ(lost.seen.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(lost.seen[0].second), key2);
    ASSERT_EQ(got.seen.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(got.seen[0].second), key1);
    EXPECT_EQ(lumGetFocus(), key2);
    // The session also logs the change, once for this key, although the focus was set twice in
    // all.
    EXPECT_EQ(Session::count("lum.focus", {{"id", "53393"}}), 1u);
    lumShowWindow(key2, FALSE);
    EXPECT_EQ(lumGetFocus(), nullptr) << "a hidden window loses the focus";
}

// Sees every press, release and focus message with the left button's state at that moment, as the
// module reads it (its GetKeyState reaches the client's key state on both platforms).
struct PressRecorder : CLumWindowImpl<PressRecorder> {
    // Message and whether the left button was down when it arrived, in order of arrival.
    std::vector<std::pair<UINT, bool>> seen;
    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT&, DWORD) override {
        // The high bit, 0x8000, of a key state means that the key is down now. It is read inside
        // the handler because the answer differs between press and release.
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_SETFOCUS)
            seen.emplace_back(message, (client::steered::getKeyState(VK_LBUTTON) & 0x8000) != 0);
        // Nothing is taken, so the button goes on to handle the press and takes the focus as it
        // would without the recorder.
        return FALSE;
    }
};

// Fixes the order within a click: press, focus, release, with the button still down when the focus
// arrives. Code that asks for the button state in its focus handler can thus tell a click from a
// focus given by other means.
TEST_F(ControlsTest, AClickPressesFirstAndMovesTheFocusWhileTheButtonIsDown) {
    HWND key = lumGetDlgItem(m_panel, 53392);
    PressRecorder recorder;
    recorder.SubclassWindow(key);
    ASSERT_NE(client::lum::click(key), nullptr);
    const std::vector<std::pair<UINT, bool>> expected = {
        {WM_LBUTTONDOWN, true}, {WM_SETFOCUS, true}, {WM_LBUTTONUP, false}};
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(lumGetFocus(), key);
    EXPECT_FALSE(client::steered::getKeyState(VK_LBUTTON) & 0x8000) << "released after the click";

    recorder.seen.clear();
    // The key holds the focus after the click, so it is taken away first to make giving it back a
    // real change. WM_KILLFOCUS is not recorded, which leaves exactly one entry.
    app()->SetFocus(nullptr);
    app()->SetFocus(key);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_FALSE(recorder.seen[0].second) << "focus given otherwise comes with no button down";
}

// 0x09 is the Tab key. Forward from the field leads to the backspace button, and with Shift the
// same step is undone.
TEST_F(ControlsTest, TabMovesBetweenVisibleTabStops) {
    HWND field = lumGetDlgItem(m_panel, 53404);
    HWND backspace = lumGetDlgItem(m_panel, 53424);
    app()->SetFocus(field);
    client::lum::pressKey(0x09);
    EXPECT_EQ(lumGetFocus(), backspace);
    client::lum::pressKey(0x09, client::lum::kShift);
    EXPECT_EQ(lumGetFocus(), field);
}

// The key does not handle the message, so it climbs to the panel. Its wParam must still name the
// key that was clicked, not the window it has climbed to, or a handler could not tell which child
// was meant.
TEST_F(ControlsTest, ContextMenuGoesUpUntilTaken) {
    Recorder menus;
    menus.record = WM_CONTEXTMENU;
    // A second subclass on the same panel. The fixture's recorder takes WM_COMMAND alone, so it
    // does not compete for the menu message.
    menus.SubclassWindow(m_panel);
    HWND key = lumGetDlgItem(m_panel, 53392);
    ASSERT_EQ(client::lum::rightClick(key), key);
    ASSERT_EQ(menus.seen.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(menus.seen[0].second), key);
}

// Checks that values given by the layout can be read, then replaced at run time. The first read of
// each is the layout's own value, so a set that did nothing would be noticed.
TEST_F(ControlsTest, ButtonPictureSizeStateAndTooltip) {
    HWND dialpad = lumGetDlgItem(m_panel, 53405);
    EXPECT_EQ(lumButtonGetForePic(dialpad), 53426u);
    lumButtonSetForePic(dialpad, 53421, module());
    EXPECT_EQ(lumButtonGetForePic(dialpad), 53421u);
    HWND key = lumGetDlgItem(m_panel, 53392);
    EXPECT_EQ(lumButtonGetPicSize(key).cx, 48);
    lumButtonSetPicSize(key, 32, 32);
    EXPECT_EQ(lumButtonGetPicSize(key).cy, 32);
    lumSetTooltip(key, L"One");
    EXPECT_EQ(lumGetTooltip(key), L"One");
    // An empty text clears the tooltip.
    lumSetTooltip(key, L"");
    EXPECT_EQ(lumGetTooltip(key), L"");
    lumButtonSetState(key, LUM_STATE_HOVER);
    EXPECT_EQ(lumButtonGetState(key), LUM_STATE_HOVER);
    EXPECT_FLOAT_EQ(lumButtonGetTextOffset(lumGetDlgItem(m_panel, 53452)), 12.0f);
}

// A window's own text replaces the layout's, reads back exactly through every way of asking, and
// one text after another leaves nothing of the one before, longer or shorter, set before or after
// the window got anything else.
TEST_F(ControlsTest, OwnTextsReadBackExactlyOneAfterAnother) {
    HWND row = make(res::kObjRow);
    HWND time = lumGetDlgItem(row, 50120);
    ASSERT_NE(time, nullptr);
    // The layout's text is confirmed first, so the cases below really replace something.
    ASSERT_EQ(lumGetWindowText(time), L"Yesterday\r\n10.32AM");
    const std::wstring longText(300, L'w');
    struct Case {
        const wchar_t* what;
        std::wstring text;
        bool colourFirst;  // the window gets a text colour before the text
    };
    // The cases run one after another on the same window and each depends on what the previous one
    // left, as the short text after the 300 characters does. Keep their order when adding one.
    const Case cases[] = {
        {L"a short text on a window with nothing else", L"a", false},
        {L"a long one after it", longText, false},
        {L"a shorter one after a long one", L"bc", false},
        {L"an empty one hides the layout's", L"", false},
        {L"a text outside the basic plane", L"\U0001F600 \u00e9t\u00e9", false},
        {L"a text after the window got a colour", L"after colour", true},
        {L"the same again", L"after colour", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.colourFirst) lumSetTextColor(time, 0xFF445566u);
        lumSetWindowText(time, c.text);
        EXPECT_EQ(lumGetWindowText(time), c.text);
        EXPECT_EQ(lumSendMessage(time, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(c.text.size()));
        wchar_t buffer[5];
        // Filled with a visible character, so a message that writes nothing, or forgets the
        // closing zero after a short text, does not look right by chance.
        std::fill(std::begin(buffer), std::end(buffer), L'?');
        // The count of 5 includes the closing zero, so at most 4 characters arrive: "a" copies 1,
        // the long text 4 and the empty text 0. The result leaves the zero out.
        const LRESULT copied = lumSendMessage(time, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(copied, static_cast<LRESULT>(std::min<std::size_t>(c.text.size(), 4)));
        EXPECT_EQ(std::wstring(buffer), c.text.substr(0, 4)) << "cut to the buffer, ended with a zero";
        auto info = client::lum::inspect(time);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text, c.text);
    }
    // The colour set in the sixth case must outlast the texts set after it.
    EXPECT_EQ(lumGetTextColor(time), 0xFF445566u);
    // The text as the window holds it, given back to it: read where it stands while it is replaced.
    const std::wstring held = lumGetWindowText(time);
    // "after " is six characters long, so what remains is "colour".
    lumSetWindowText(time, held.substr(6));
    EXPECT_EQ(lumGetWindowText(time), L"colour");
}

}  // namespace
}  // namespace chtest
