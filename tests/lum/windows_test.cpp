// Window operations: the subclass chain, commands going up, posting, destruction, geometry, state,
// and stale or null handles everywhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/win/messageloop.h"
#include "lum/lumcontrols.h"
#include "lum/lumuser32.h"
#include "lum/lumwindowimpl.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

// A handler that writes what it sees into a shared log and takes what it is told to.
struct Probe {
    // Logs each message as name and decimal number, then asks `takes` whether to keep it. Several
    // probes can share one log, so the order of entries shows the order in which the handlers ran.
    std::string name;
    std::vector<std::string>* log;
    // Refuses everything by default, so a probe without its own rule only records and lets the
    // message travel on.
    std::function<bool(UINT)> takes = [](UINT) { return false; };
    LRESULT answer = 0;

    // Windows the destructor detaches from. The delegate holds a raw pointer to this probe, so a
    // window that outlived the probe would otherwise call into a dead object.
    std::vector<HWND> attached;

    Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    // The probe's address is part of its delegate, so a copy would be a different handler from the
    // one that was attached.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() {
        for (HWND h : attached) lumUnsubclassWindow(h, delegate());
    }
    // Built afresh on each call, so attaching and detaching rely on delegates being matched by
    // their contents, the object and the function.
    LumDelegate delegate() { return LumDelegate{this, &Probe::process}; }
    // Notes the window before the result is known, so a refused second attach lists it twice. The
    // destructor's extra detach then finds nothing to remove.
    BOOL attach(HWND window) {
        attached.push_back(window);
        return lumSubclassWindow(window, delegate());
    }
    // The entry is written before `takes` is asked, so a handled message is logged too. `result`
    // is written only when the message is taken; a refusal leaves it as the caller set it.
    static BOOL process(void* self, HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        auto* p = static_cast<Probe*>(self);
        p->log->push_back(p->name + ":" + std::to_string(message));
        if (!p->takes(message)) return FALSE;
        result = p->answer;
        return TRUE;
    }
};

using WindowsTest = LumFixture;

TEST_F(WindowsTest, NewestSubclassSeesMessagesFirstAndHandledEndsThem) {
    HWND row = make(res::kObjRow);
    std::vector<std::string> log;
    Probe older{"older", &log}, newer{"newer", &log};
    // The newer probe stops exactly one number, so 0x7000 must reach both probes and 0x7001 just
    // the first.
    newer.takes = [](UINT m) { return m == 0x7001; };
    newer.answer = 42;
    ASSERT_TRUE(older.attach(row));
    ASSERT_TRUE(newer.attach(row));
    EXPECT_FALSE(newer.attach(row)) << "once per window";

    // Nobody takes 0x7000, so the answer is 0; the next send gets the 42 from the probe that took
    // it.
    EXPECT_EQ(lumSendMessage(row, 0x7000, 0, 0), 0);
    EXPECT_EQ(lumSendMessage(row, 0x7001, 0, 0), 42);
    // The log holds decimal numbers: 0x7000 is 28672 and 0x7001 is 28673. There is no
    // "older:28673", because the newer probe ended that message.
    EXPECT_EQ(log, (std::vector<std::string>{"newer:28672", "older:28672", "newer:28673"}));

    log.clear();
    // With the newer probe gone, the same 0x7001 that it used to stop now reaches the older one.
    ASSERT_TRUE(lumUnsubclassWindow(row, newer.delegate()));
    lumSendMessage(row, 0x7001, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"older:28673"}));
}

// However many handlers a window has, and wherever one leaves the chain, the others see messages
// newest first; a window made in a freed record has none of the old window's.
TEST_F(WindowsTest, HandlersLeavingAnywhereInTheChainKeepTheOthersInOrder) {
    // One run of the chain, with the numbers as indexes into the four probes made in the loop
    // below.
    struct Case {
        const char* name;
        std::vector<int> attach;    // probes, oldest first
        std::vector<int> detach;    // in this order
        std::vector<int> reattach;  // then again, newest last
        std::vector<int> seen;      // who sees a message, first to last
    };
    // In "three, the middle comes back newest", attaching 0, 1, 2 gives the calling order 2, 1, 0.
    // Taking 1 out leaves 2, 0, and attaching it again puts it in front: 1, 2, 0.
    const Case kCases[] = {
        {"one, gone", {0}, {0}, {}, {}},
        {"one, gone and back", {0}, {0}, {0}, {0}},
        {"two, the newer goes", {0, 1}, {1}, {}, {0}},
        {"two, the older goes", {0, 1}, {0}, {}, {1}},
        {"two, both go, one back", {0, 1}, {0, 1}, {1}, {1}},
        {"three, the middle goes", {0, 1, 2}, {1}, {}, {2, 0}},
        {"three, the middle comes back newest", {0, 1, 2}, {1}, {1}, {1, 2, 0}},
        {"four, down to one", {0, 1, 2, 3}, {3, 0, 2}, {}, {1}},
        {"four, down to one, two back", {0, 1, 2, 3}, {3, 0, 2}, {2, 0}, {0, 2, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HWND row = make(res::kObjRow);
        std::vector<std::string> log;
        Probe probes[] = {{"p0", &log}, {"p1", &log}, {"p2", &log}, {"p3", &log}};
        for (int i : c.attach) ASSERT_TRUE(probes[i].attach(row));
        for (int i : c.detach) ASSERT_TRUE(lumUnsubclassWindow(row, probes[i].delegate()));
        // A separate pass after all removals, so a second removal is tried on the chain in its
        // final shape and must not take out a neighbour instead.
        for (int i : c.detach) EXPECT_FALSE(lumUnsubclassWindow(row, probes[i].delegate())) << "already gone";
        for (int i : c.reattach) ASSERT_TRUE(probes[i].attach(row));
        lumSendMessage(row, 0x7000, 0, 0);
        std::vector<std::string> expected;
        // None of these probes takes messages, so a message passes through the whole chain and the
        // log lists all handlers in it. That is why `seen` also gives the expected subclass count
        // below.
        for (int i : c.seen) expected.push_back("p" + std::to_string(i) + ":28672");
        EXPECT_EQ(log, expected);
        auto info = client::lum::inspect(row);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->subclassCount, c.seen.size());

        // Destruction sends messages to the probes still attached, which log them. The log is
        // emptied afterwards so that anything found in it later can come only from the new window.
        lumDestroyWindow(row);
        log.clear();
        HWND again = make(res::kObjRow);
        lumSendMessage(again, 0x7000, 0, 0);
        EXPECT_TRUE(log.empty()) << "a new window starts without handlers";
        // The window they were attached to is gone, so the probes' destructors have nothing left
        // to detach.
        for (Probe& p : probes) p.attached.clear();
        lumDestroyWindow(again);
    }
}

TEST_F(WindowsTest, UnhandledCommandsGoUpToTheParents) {
    HWND panel = make(res::kObjPanel);
    HWND bar = lumGetDlgItem(panel, 53023);
    HWND button = lumGetDlgItem(panel, 53449);
    std::vector<std::string> log;
    // The bar's probe keeps the default refusal, so the command has to go past it to the panel,
    // where it is taken.
    Probe atBar{"bar", &log}, atPanel{"panel", &log};
    atPanel.takes = [](UINT m) { return m == WM_COMMAND; };
    atBar.attach(bar);
    atPanel.attach(panel);
    // Sent to the button itself, which has no probe. WM_COMMAND is 273 in decimal, and the log
    // shows it climbing from the bar to the panel.
    lumSendMessage(button, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"bar:273", "panel:273"}));

    log.clear();
    // The same route with an ordinary message: neither parent may hear of it.
    lumSendMessage(button, 0x7000, 0, 0);
    EXPECT_TRUE(log.empty()) << "other messages stay where they were sent";
}

TEST_F(WindowsTest, PostedMessagesRunOnTheUiLoopAndNotForGoneWindows) {
    HWND row = make(res::kObjRow);
    HWND other = make(res::kObjRow);
    std::vector<std::string> log;
    Probe probe{"row", &log}, gone{"gone", &log};
    probe.attach(row);
    gone.attach(other);
    EXPECT_TRUE(lumPostMessage(row, 0x7002, 0, 0));
    EXPECT_TRUE(lumPostMessage(other, 0x7003, 0, 0));
    // Posting returns before the handler runs; delivery waits for the loop to be pumped.
    EXPECT_TRUE(log.empty());
    // The destroyed window's probe logs its destruction messages, so the log is cleared to leave
    // just what the pump delivers.
    lumDestroyWindow(other);
    log.clear();
    // Both messages were accepted while their windows lived, but the one for the destroyed window
    // must be dropped here. 0x7002 is 28674 in decimal.
    client::MessageLoop::instance().pumpUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"row:28674"}));
    // Once the window is gone, posting is refused at once instead of being queued and dropped.
    EXPECT_FALSE(lumPostMessage(other, 0x7003, 0, 0));
}

TEST_F(WindowsTest, DestroySendsDestroyParentsFirstAndFinalMessagesChildrenFirst) {
    HWND box = make(53249);  // alert container with its marker
    ASSERT_NE(box, nullptr);
    HWND marker = lumGetFirstChild(box);
    ASSERT_NE(marker, nullptr);
    std::vector<std::string> log;
    Probe outer{"box", &log}, inner{"marker", &log};
    outer.attach(box);
    inner.attach(marker);
    EXPECT_TRUE(lumDestroyWindow(box));
    // WM_DESTROY is 2 and WM_NCDESTROY is 130. The first goes down from parent to child, the
    // second comes back up, so a parent's last message arrives after its child's.
    EXPECT_EQ(log, (std::vector<std::string>{"box:2", "marker:2", "marker:130", "box:130"}));
    EXPECT_FALSE(lumIsWindow(box));
    EXPECT_FALSE(lumIsWindow(marker));
    EXPECT_FALSE(lumDestroyWindow(box));
}

// Handlers that destroy windows of the tree or make new ones in it while it goes: every window
// that was or came into the tree is gone, each that heard WM_DESTROY hears WM_NCDESTROY once, after
// its children.
TEST_F(WindowsTest, WindowsDestroyedOrMadeByHandlersDuringATeardownAllGoOnce) {
    // Taken before the row exists and compared at the end, so a window left behind anywhere in the
    // tree shows as a difference.
    const std::size_t before = client::lum::windowCount();
    HWND row = make(res::kObjRow);
    ASSERT_NE(row, nullptr);
    std::vector<HWND> children;
    // The handles are collected beforehand, since the sibling links cannot be walked once the
    // windows are gone.
    for (HWND c = lumGetFirstChild(row); c; c = lumGetNextSibling(c)) children.push_back(c);
    // The handlers use children 0, 1, 2 and the last one. With at least four, these are different
    // windows.
    ASSERT_GE(children.size(), 4u);
    std::vector<std::string> log;
    Probe top{"row", &log}, first{"first", &log}, last{"last", &log};
    HWND made = nullptr, madeLater = nullptr;
    // Runs while the row handles WM_DESTROY, before its children have heard theirs. One child
    // disappears ahead of the walk, and a new tree appears under another that the walk has still
    // to reach.
    top.takes = [&](UINT message) {
        if (message == WM_DESTROY) {
            lumDestroyWindow(children[2]);                // a child not reached yet
            made = make(res::kObjRow, children.back());  // a new tree under one that is
        }
        return false;
    };
    // Removing the next sibling from inside this child's WM_DESTROY means a walk that had
    // remembered that sibling would go on with a dead handle.
    first.takes = [&](UINT message) {
        if (message == WM_DESTROY) lumDestroyWindow(children[1]);  // the next sibling
        // The row has already had its WM_DESTROY by now but not its WM_NCDESTROY, so this late
        // child must still be found and removed before the row itself ends.
        if (message == WM_NCDESTROY) madeLater = make(res::kObjRow, row);
        return false;
    };
    top.attach(row);
    first.attach(children[0]);
    last.attach(children.back());
    EXPECT_TRUE(lumDestroyWindow(row));
    EXPECT_NE(made, nullptr);
    EXPECT_NE(madeLater, nullptr);
    // Children hear WM_DESTROY from first to last and WM_NCDESTROY from last to first. A message
    // delivered twice would add an entry, so the exact list also proves that each came once.
    EXPECT_EQ(log, (std::vector<std::string>{"row:2", "first:2", "last:2", "last:130", "first:130", "row:130"}));
    for (HWND h : children) EXPECT_FALSE(lumIsWindow(h));
    EXPECT_FALSE(lumIsWindow(made));
    EXPECT_FALSE(lumIsWindow(madeLater));
    EXPECT_EQ(client::lum::windowCount(), before);
}

TEST_F(WindowsTest, ImplementationObjectsLearnOfTheWindowsEnd) {
    // The message map is empty, so what the object learns about the end of the window comes from
    // the base class calling OnFinalMessage.
    struct Impl : CLumWindowImpl<Impl> {
        int finals = 0;
        BEGIN_MSG_MAP(Impl)
        END_MSG_MAP()
        void OnFinalMessage(HWND) override { ++finals; }
    };
    Impl impl;
    HWND row = make(res::kObjRow);
    ASSERT_TRUE(impl.SubclassWindow(row));
    EXPECT_EQ(impl.m_hWnd, row);
    lumDestroyWindow(row);
    // The end is reported once and the object lets go of the handle, so it is not left pointing at
    // a dead window.
    EXPECT_EQ(impl.finals, 1);
    EXPECT_EQ(impl.m_hWnd, nullptr);
    EXPECT_FALSE(impl.IsAttached());
}

TEST_F(WindowsTest, FactoryIsAttachedBeforeCreationMessages) {
    // The handler reads the object ID through `m_hWnd`. That works only if the object was tied to
    // the window before WM_CREATE was sent.
    struct Impl : CLumWindowImpl<Impl> {
        std::vector<UINT> created;
        BEGIN_MSG_MAP(Impl)
            MESSAGE_HANDLER(WM_CREATE, OnCreate)
        END_MSG_MAP()
        LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
            created.push_back(lumGetDlgCtrlObjectID(m_hWnd));
            // Marks the message as not handled, so the observer does not keep it from the window's
            // own processing.
            handled = FALSE;
            return 0;
        }
    };
    Impl impl;
    HWND row = nullptr;
    // The object is passed to the creation call instead of being attached afterwards, when
    // WM_CREATE would already have gone by.
    ASSERT_TRUE(lumCreateByObjectID(&row, host(), module(), res::kObjRow, &impl, 0));
    EXPECT_EQ(impl.m_hWnd, row);
    EXPECT_EQ(impl.created, (std::vector<UINT>{res::kObjRow}));
}

TEST_F(WindowsTest, GeometryIsInTheHostsClientAreaAndShowingDoesNotMove) {
    HWND panel = make(res::kObjPanel);
    HWND button = lumGetDlgItem(panel, 53451);
    RECTF r = rect(button);
    EXPECT_FLOAT_EQ(r.left, 56);
    EXPECT_NEAR(r.right, 136, 2) << "as designed, give or take the width of its text";
    EXPECT_FLOAT_EQ(r.bottom, 30);

    // SWP_NOSIZE makes the call ignore the zero width and height, so the panel only moves. The
    // button's left edge goes from 56 to 56 + 10.5 = 66.5.
    ASSERT_TRUE(lumSetWindowPos(panel, nullptr, 10.5f, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    r = rect(button);
    EXPECT_FLOAT_EQ(r.left, 66.5f) << "children move with their parent";
    EXPECT_FLOAT_EQ(r.top, 20);

    POINTF p{r.left, r.top};
    // The host's client area starts at (100, 50) on the screen, so (66.5, 20) becomes (166.5, 70).
    // The half pixel survives the conversion.
    ASSERT_TRUE(lumClientToScreen(button, &p));
    EXPECT_FLOAT_EQ(p.x, 166.5f);
    EXPECT_FLOAT_EQ(p.y, 70);
    RECT screen{};
    ASSERT_TRUE(GetWindowRect(lumGetHWND(host()), &screen));  // user32 on the native window behind it
    EXPECT_EQ(screen.left, 100);
    EXPECT_EQ(screen.bottom, 750);

    // The flags switch off moving, sizing and reordering, so the zeros are ignored and hiding is
    // all that happens.
    lumSetWindowPos(button, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_FALSE(lumIsWindowVisible(button));
    RECTF hidden = rect(button);
    EXPECT_FLOAT_EQ(hidden.left, r.left);
    // The return value is the earlier visibility, not success: FALSE because the button was hidden
    // before the call.
    EXPECT_TRUE(lumShowWindow(button, TRUE) == FALSE) << "it was hidden";
    EXPECT_TRUE(lumIsWindowVisible(button));
    EXPECT_FLOAT_EQ(rect(button).left, r.left);

    lumShowWindow(panel, FALSE);
    EXPECT_FALSE(lumIsWindowVisible(button)) << "a hidden parent hides its children";
    // The button's own style bit stays set under the hidden panel. Visibility is worked out from
    // the ancestors as well, so the style alone does not tell whether a window can be seen.
    EXPECT_TRUE(lumGetStyle(button) & WS_VISIBLE);
}

TEST_F(WindowsTest, SizeChangesReachTheWindowAndFillingChildrenFollow) {
    HWND tab = make(res::kObjTabRoot);
    HWND inner = lumGetDlgItem(tab, 53345);
    std::vector<std::string> log;
    Probe probe{"tab", &log};
    // Attached after creation, so size messages from building the layout do not enter the count.
    probe.attach(tab);
    lumSetWindowPos(tab, nullptr, 0, 0, 400, 600.5f, SWP_NOMOVE | SWP_NOZORDER);
    // WM_SIZE is 5. Exactly one is expected for one change of size.
    EXPECT_EQ(std::count(log.begin(), log.end(), "tab:5"), 1);
    RECTF r = rect(inner);
    // The inner window takes over the new size whole, including the half pixel of 600.5.
    EXPECT_FLOAT_EQ(r.right - r.left, 400);
    EXPECT_FLOAT_EQ(r.bottom - r.top, 600.5f);
}

TEST_F(WindowsTest, StateOperations) {
    HWND panel = make(res::kObjPanel);
    HWND field = lumGetDlgItem(panel, 53404);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(lumGetPrompt(field), L"Enter a number");
    // Until a hint is set below, the field's hint reads the same as its prompt.
    EXPECT_EQ(lumGetHint(field), L"Enter a number");
    EXPECT_TRUE(lumGetStyle(field) & ES_AUTOHSCROLL);
    lumSetExStyle(field, WS_EX_LAYOUTRTL);
    EXPECT_EQ(lumGetExStyle(field), WS_EX_LAYOUTRTL);
    lumSetTag(field, 77);
    EXPECT_EQ(lumGetTag(field), 77);
    lumSetHint(field, L"tip");
    EXPECT_EQ(lumGetHint(field), L"tip");
    // Lookup goes by the current control ID, so a changed ID is found right away.
    lumSetDlgCtrlID(field, 9);
    EXPECT_EQ(lumGetDlgItem(panel, 9), field);
    EXPECT_EQ(lumGetDPI(field), 96u);
    EXPECT_EQ(lumGetFont(field).size, 19.0f);
    EXPECT_EQ(lumGetFont(lumGetDlgItem(panel, 53423)).size, 10.0f) << "the panel's font for those without one";

    // As in user32, the return value tells whether the window was disabled before. The first call
    // therefore gives FALSE, and the second TRUE.
    EXPECT_FALSE(lumEnableWindow(field, FALSE));
    EXPECT_FALSE(lumIsWindowEnabled(field));
    EXPECT_TRUE(lumEnableWindow(field, TRUE)) << "it was disabled";
    EXPECT_EQ(lumGetApp20190619(field), app());
    // The application object is found without a window too.
    EXPECT_EQ(lumGetApp20190619(nullptr), app());
}

TEST_F(WindowsTest, StaleAndNullHandlesAreHarmless) {
    HWND row = make(res::kObjRow);
    lumDestroyWindow(row);
    // Three kinds of bad handle go through the same calls: null, one whose window was destroyed,
    // and a made-up number. Getters must give an empty value, and setters must return without
    // effect.
    for (HWND h : {static_cast<HWND>(nullptr), row, reinterpret_cast<HWND>(0x12345)}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(h));
        RECTF r{1, 2, 3, 4};
        POINTF p{1, 2};
        EXPECT_FALSE(lumIsWindow(h));
        EXPECT_FALSE(lumDestroyWindow(h));
        EXPECT_EQ(lumGetDlgItem(h, 50109), nullptr);
        EXPECT_EQ(lumGetDlgCtrlID(h), 0u);
        EXPECT_EQ(lumGetDlgCtrlObjectID(h), 0u);
        lumSetDlgCtrlID(h, 3);
        EXPECT_EQ(lumGetHWND(h), nullptr);
        EXPECT_EQ(lumGetParent(h), nullptr);
        EXPECT_EQ(lumGetFirstChild(h), nullptr);
        EXPECT_EQ(lumGetNextSibling(h), nullptr);
        EXPECT_EQ(lumSendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x")), 0);
        EXPECT_FALSE(lumPostMessage(h, WM_SETTEXT, 0, 0));
        // `r` is no Probe, so `process` could not work with it. This holds because the attach is
        // refused and the delegate is never called.
        EXPECT_FALSE(lumSubclassWindow(h, LumDelegate{&r, &Probe::process}));
        EXPECT_FALSE(lumUnsubclassWindow(h, LumDelegate{&r, &Probe::process}));
        EXPECT_FALSE(lumSetWindowPos(h, nullptr, 0, 0, 1, 1, 0));
        EXPECT_FALSE(lumGetWindowRect(h, &r));
        EXPECT_FALSE(lumGetClientRect(h, &r));
        EXPECT_FALSE(lumClientToScreen(h, &p));
        EXPECT_FALSE(lumClientToScreen(h, &r));
        EXPECT_FALSE(lumScreenToClient(h, &p));
        // The refused conversions above must leave the caller's point as it was.
        EXPECT_FLOAT_EQ(p.x, 1);
        EXPECT_FALSE(lumShowWindow(h, TRUE));
        EXPECT_FALSE(lumIsWindowVisible(h));
        lumInvalidate(h);
        EXPECT_FALSE(lumEnableWindow(h, TRUE));
        EXPECT_FALSE(lumIsWindowEnabled(h));
        EXPECT_EQ(lumGetStyle(h), 0u);
        lumSetStyle(h, WS_VISIBLE);
        EXPECT_EQ(lumGetExStyle(h), 0u);
        lumSetExStyle(h, 1);
        lumSetWindowText(h, L"x");
        EXPECT_EQ(lumGetWindowText(h), L"");
        lumSetHint(h, L"x");
        EXPECT_EQ(lumGetHint(h), L"");
        EXPECT_EQ(lumGetAccText(h), L"");
        EXPECT_EQ(lumGetPrompt(h), L"");
        EXPECT_EQ(lumGetTooltip(h), L"");
        lumSetTag(h, 5);
        EXPECT_EQ(lumGetTag(h), 0);
        EXPECT_EQ(lumGetDPI(h), 0u);
        EXPECT_EQ(lumGetFont(h).size, 0.0f);
        EXPECT_EQ(lumGetTextColor(h), 0u);
        lumSetBkPic(h, 20034, module());
        EXPECT_EQ(lumGetBkPic(h), 0u);
        EXPECT_FALSE(lumDoMenuPop(h, h));
        EXPECT_EQ(lumGetMenuPop(h), nullptr);
        // The exception among the getters: the application object comes back even for a handle
        // without a window.
        EXPECT_NE(lumGetApp20190619(h), nullptr);
        lumButtonSetForePic(h, 53448, module());
        EXPECT_EQ(lumButtonGetForePic(h), 0u);
        lumButtonSetPicSize(h, 3, 3);
        EXPECT_EQ(lumButtonGetPicSize(h).cx, 0);
        lumButtonSetState(h, LUM_STATE_DOWN);
        EXPECT_EQ(lumButtonGetState(h), LUM_STATE_NORMAL);
        EXPECT_EQ(lumButtonGetTextOffset(h), 0.0f);
        lumSetTooltip(h, L"x");
        // Starting from 5 and 6 shows that the call really writes zeros, not that it leaves the
        // variables alone.
        int a = 5, b = 6;
        lumEditGetSel(h, &a, &b);
        EXPECT_EQ(a + b, 0);
        lumEditSetSel(h, 1, 2);
        lumSetTextColor(h, 1);
        EXPECT_EQ(lumScrollBoxGetState(h).range, 0);
        lumScrollBoxSetPos(h, 10);
        app()->SetFocus(h);
        EXPECT_EQ(app()->GetFocus(), nullptr);
        // The user32 functions are given the same handles and have to refuse them as well.
        EXPECT_FALSE(MoveWindow(h, 0, 0, 1, 1, TRUE));
        RECT ir{};
        POINT ip{};
        EXPECT_FALSE(GetClientRect(h, &ir));
        EXPECT_FALSE(GetWindowRect(h, &ir));
        EXPECT_FALSE(ClientToScreen(h, &ip));
        EXPECT_FALSE(ScreenToClient(h, &ip));
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(IsWindowVisible(h));
        // Starts as a non-null value, so the check afterwards proves that a failed creation resets
        // the output to null.
        HWND made = reinterpret_cast<HWND>(1);
        // Null is swapped for another made-up number, so the parent given here is a non-null
        // handle without a window in all three rounds.
        EXPECT_FALSE(lumCreateByObjectID(&made, h == nullptr ? reinterpret_cast<HWND>(0x999) : h, module(), res::kObjRow, nullptr, 0));
        EXPECT_EQ(made, nullptr);
        CLumWindow wrapper(h);
        EXPECT_FALSE(wrapper.IsWindow());
        EXPECT_EQ(wrapper.GetWindowText(), L"");
    }
}


// A destroyed window's slot is given to the next window made: the old handle stays refused, and the
// new window has none of what was set on the old one.
TEST_F(WindowsTest, AWindowMadeInAFreedSlotStartsAfreshAndTheOldHandleIsRefused) {
    std::vector<std::string> log;
    Probe first{"first", &log}, second{"second", &log};
    // An untouched row supplies the layout's own text colour, the value the fresh window is
    // compared with later.
    HWND plain = make(res::kObjRow);
    const std::uint32_t layoutColor = lumGetTextColor(lumGetDlgItem(plain, 50120));
    ASSERT_TRUE(lumDestroyWindow(plain));
    HWND old = make(res::kObjRow);
    HWND oldTime = lumGetDlgItem(old, 50120);
    ASSERT_NE(oldTime, nullptr);
    ASSERT_TRUE(first.attach(old));
    ASSERT_TRUE(second.attach(old));
    // The text is longer than the one from the layout, so remains of it in a reused slot would
    // show in the comparison below.
    lumSetWindowText(oldTime, L"a text longer than the layout's own one");
    // If the layout already used this colour, finding it unchanged later would prove nothing.
    ASSERT_NE(layoutColor, 0xFF112233u);
    lumSetTextColor(oldTime, 0xFF112233u);
    lumSetTag(old, 99);
    lumSetExStyle(old, WS_EX_LAYOUTRTL);
    lumSetDlgCtrlID(oldTime, 7);
    lumShowWindow(oldTime, FALSE);
    ASSERT_TRUE(lumDestroyWindow(old));

    HWND fresh = make(res::kObjRow);
    // The low 32 bits of a handle name the slot. Old and fresh handles agree there but differ as a
    // whole, which is how the old one can be told apart and refused.
    const auto slot = [](HWND h) { return reinterpret_cast<std::uintptr_t>(h) & 0xFFFFFFFFu; };
    ASSERT_EQ(slot(fresh), slot(old)) << "the lowest free slot is taken again";
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(lumIsWindow(old));
    EXPECT_FALSE(lumIsWindow(oldTime));
    // The slot is in use again, yet a message to the old handle gets 0 and does not reach the new
    // window.
    EXPECT_EQ(lumSendMessage(old, WM_GETTEXTLENGTH, 0, 0), 0);

    HWND time = lumGetDlgItem(fresh, 50120);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(text(time), L"Yesterday\r\n10.32AM");
    EXPECT_EQ(lumGetTextColor(time), layoutColor);
    EXPECT_EQ(lumGetTag(fresh), 0);
    EXPECT_EQ(lumGetExStyle(fresh), 0u);
    EXPECT_EQ(lumGetDlgCtrlID(time), 50120u);
    EXPECT_TRUE(lumIsWindowVisible(time));
    auto info = client::lum::inspect(fresh);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->subclassCount, 0u);
    // The old window's destruction was logged by both probes, so the log is emptied before asking
    // whether they hear the new window.
    log.clear();
    lumSendMessage(fresh, 0x7000, 0, 0);
    EXPECT_TRUE(log.empty()) << "the old window's handlers are not the new one's";
}

// Children stay in the order they were made as the first, the last and one between them go, and
// of overlapping siblings the one made last takes the pointer.
TEST_F(WindowsTest, SiblingsKeepTheirOrderAndTheNewestOnTopWhicheverGoes) {
    // Walks the host's direct children in sibling order. The first comparison needs the host to
    // hold nothing but the panels made here.
    const auto children = [&] {
        std::vector<HWND> out;
        for (HWND c = lumGetFirstChild(host()); c; c = lumGetNextSibling(c)) out.push_back(c);
        return out;
    };
    std::vector<HWND> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(make(res::kObjPanel));
    ASSERT_EQ(children(), rows);
    // A point over a window that takes the pointer, the same in each panel (they overlap exactly).
    HWND kind = lumGetDlgItem(rows[0], 53449);
    ASSERT_NE(kind, nullptr);
    const RECTF r = rect(kind);
    const POINTF at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The hit may be a control deep inside a panel, so it is traced back to the panel that
    // contains it. Null means the point hit none of the panels.
    const auto topmost = [&]() -> HWND {
        HWND hit = client::lum::hoverAt(host(), at);
        for (HWND row : rows)
            if (hit && client::lum::isAncestorOrSelf(row, hit)) return row;
        return nullptr;
    };
    EXPECT_EQ(topmost(), rows.back());

    struct Step {
        const char* what;
        std::size_t destroy;  // index into rows, or SIZE_MAX to make one more
    };
    // SIZE_MAX - 1 stands for whichever row is last at that moment. The steps take the count from
    // 4 through 3, 4, 3, 2 and 1 to 2, so the emptying loop below starts with two panels.
    const Step steps[] = {
        {"the last goes", 3}, {"one is made after it", SIZE_MAX}, {"the first goes", 0},
        {"one between goes", 1}, {"the last goes again", SIZE_MAX - 1}, {"another is made", SIZE_MAX},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.destroy == SIZE_MAX) {
            rows.push_back(make(res::kObjPanel));
        } else {
            const std::size_t index = step.destroy == SIZE_MAX - 1 ? rows.size() - 1 : step.destroy;
            ASSERT_LT(index, rows.size());
            ASSERT_TRUE(lumDestroyWindow(rows[index]));
            // `rows` is kept as a model of what the host should hold: removal closes the gap
            // without reordering, and new panels go to the end.
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
        }
        EXPECT_EQ(children(), rows);
        EXPECT_EQ(topmost(), rows.empty() ? nullptr : rows.back());
    }
    // Takes the oldest first until none is left, so the links are also checked when the first
    // child is the only one.
    while (!rows.empty()) {
        ASSERT_TRUE(lumDestroyWindow(rows.front()));
        rows.erase(rows.begin());
        EXPECT_EQ(children(), rows);
    }
    EXPECT_EQ(topmost(), nullptr);
}

// Hiding or destroying the focused window or any of its ancestors takes the focus along; hiding or
// destroying anything else leaves it, also after windows were made, moved out and destroyed since.
TEST_F(WindowsTest, TheFocusGoesWithWhatHoldsItAndStaysWhateverElseIsHiddenOrDestroyed) {
    HWND first = make(res::kObjRow);
    HWND second = make(res::kObjRow);
    HWND name = lumGetDlgItem(first, res::kIdRowName);
    HWND time = lumGetDlgItem(first, res::kIdRowTime);
    ASSERT_TRUE(name && time && second);
    HWND nameParent = lumGetParent(name);
    // There has to be a window between the row and the name. Hiding that one then tests an
    // ancestor that is neither the row nor the focused window.
    ASSERT_NE(nameParent, first);
    ASSERT_FALSE(client::lum::isAncestorOrSelf(time, name));

    client::lum::setFocus(name);
    ASSERT_EQ(client::lum::focusedWindow(), name);
    // A sibling row and a control beside the name are hidden in turn; neither contains the focused
    // window.
    lumShowWindow(second, FALSE);
    lumShowWindow(time, FALSE);
    EXPECT_EQ(client::lum::focusedWindow(), name) << "neither holds the focus";
    lumShowWindow(nameParent, FALSE);
    EXPECT_EQ(client::lum::focusedWindow(), nullptr) << "the focus's parent was hidden";

    lumShowWindow(nameParent, TRUE);
    // Hiding the parent dropped the focus, so it is given again for the next round.
    client::lum::setFocus(name);
    HWND third = make(res::kObjRow);  // the tree changes after the focus was asked about
    lumDestroyWindow(second);
    EXPECT_EQ(client::lum::focusedWindow(), name);
    lumShowWindow(name, FALSE);
    EXPECT_EQ(client::lum::focusedWindow(), nullptr) << "the focused window itself was hidden";

    HWND thirdName = lumGetDlgItem(third, res::kIdRowName);
    // The focus moves to a row made after the first one, so hiding and then destroying the first
    // row must not disturb it.
    client::lum::setFocus(thirdName);
    ASSERT_EQ(client::lum::focusedWindow(), thirdName);
    lumShowWindow(first, FALSE);
    EXPECT_EQ(client::lum::focusedWindow(), thirdName);
    lumDestroyWindow(first);
    EXPECT_EQ(client::lum::focusedWindow(), thirdName);
    lumDestroyWindow(third);
    EXPECT_EQ(client::lum::focusedWindow(), nullptr) << "the focus's row was destroyed";
}

}  // namespace
}  // namespace chtest
