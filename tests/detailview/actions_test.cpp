// The detail view's action buttons: the client's detail toolbar mirrored into them (visibility,
// enabling, tooltips), clicks handed back to the client with the button's rectangle, the owning
// window and the selection, and the Vistrel button's client command.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "client/lum/toolkit.h"
#include "client/utils/popupmenus.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

constexpr const wchar_t* kDetailToolbar = L"CallHistoryDetailViewToolbar";
constexpr const wchar_t* kListToolbar = L"CallHistoryToolbar";

// The text is compared whole, so descriptions must keep their odd spacing: the double space in
// "Add  contact" and the blank after the full stop.
std::string traceOf(unsigned controlId, const std::string& description) {
    return "[Orlim]-[UI_ACTION]-[COMMAND]-[" + std::to_string(controlId) + "]-[" + description + "]";
}

// A rectangle as the client's toolbar takes it: whole screen pixels.
std::string pixels(const RECTF& r) {
    // Each edge is rounded by itself, halves away from zero: 10.4 becomes 10 and 10.5 becomes 11.
    return std::to_string(std::lround(r.left)) + "," + std::to_string(std::lround(r.top)) + "," +
           std::to_string(std::lround(r.right)) + "," + std::to_string(std::lround(r.bottom));
}

class DetailActionsTest : public PanelFixture {
protected:
    // Set in the constructor because gtest builds the fixture before it calls `SetUp`, where the
    // base class starts the panel.
    DetailActionsTest() { m_withDetailArea = true; }
    void TearDown() override {
        // A choice that no menu consumed would otherwise still be queued when the next test opens
        // one.
        client::clearPopupMenuChoices();
        PanelFixture::TearDown();
    }

    client::ToolbarHost& toolbar() { return host().toolbarHost; }
    // The client puts a button on the detail toolbar (or changes the one of that name).
    void report(const wchar_t* name, bool enabled = true, const wchar_t* tooltip = L"") {
        client::ToolbarHost::Button button;
        button.name = name;
        button.enabled = enabled;
        button.tooltip = tooltip;
        // Tries to change an existing button first and adds it when there is none of that name. A
        // changed button keeps its place on the toolbar, while one that was removed comes back
        // through `addButton` and gets a new id.
        if (!toolbar().updateButton(kDetailToolbar, button)) toolbar().addButton(kDetailToolbar, button);
        // The view learns of the change while messages are pumped, so checks may follow directly
        // after this helper.
        client().pump();
    }
    void removeButton(const wchar_t* name) {
        ASSERT_TRUE(toolbar().removeButton(kDetailToolbar, name));
        client().pump();
    }
    // Looks the id up afresh on each call, as it changes when a button is removed and put back. 0
    // means the toolbar has no such button.
    LONG buttonId(const wchar_t* name) {
        for (const auto& b : toolbar().buttons(kDetailToolbar))
            if (b.name == name) return b.id;
        return 0;
    }

    HWND detail(unsigned id) const { return lumGetDlgItem(detailParent(), id); }
    // Returns a snapshot, so call it again after a change. A missing control fails the test
    // without ending it and yields an empty description, which lets the caller's remaining checks
    // run.
    client::lum::WindowInfo action(unsigned id) const {
        auto info = client::lum::inspect(detail(id));
        EXPECT_TRUE(info) << "no action button " << id;
        return info.value_or(client::lum::WindowInfo{});
    }
    // Reads the control's own visible flag; the click test checks `visible` as well before it
    // clicks.
    bool shows(unsigned id) const { return action(id).ownVisible; }

    // One record of Ada Park, selected: the view shows it and the client knows the detail toolbar.
    void selectAda() {
        add({makeRecord({.id = 1, .name = "Ada Park", .number = "+4930111", .uri = "sip:ada@example.org"})});
        // Goes through the row's button as a user would, because it is the selection that makes
        // the plug-in name the detail toolbar.
        client::lum::click(lumGetDlgItem(rows()[0], res::kIdRowButton));
        client().pump();
    }
    // The command a button sends, whether or not the button can be clicked now.
    void command(unsigned id) {
        // Sends the message straight to the view, past any hit test, so hidden and disabled
        // buttons can be tried too. The zero high word is the code of a plain button click.
        HWND view = client::lum::findByObjectId(detailParent(), res::kObjDetailView);
        ASSERT_NE(view, nullptr);
        lumSendMessage(view, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        client().pump();
    }
    static std::vector<std::string> detailTraces() {
        std::vector<std::string> traces;
        // `rfind` with position 0 matches at the start alone, so this keeps the traces written by
        // the view's `on...` handlers since the transcript was last cleared.
        for (const auto& e : Session::events("log.ui"))
            if (e.field("func").rfind("OrlimCallHistoryDetailView::on", 0) == 0) traces.push_back(e.field("msg"));
        return traces;
    }
};

TEST_F(DetailActionsTest, NothingShowsBeforeTheClientReportsItsButtons) {
    // The client fills the toolbar before the plug-in has named it: nothing reaches the view yet.
    for (const wchar_t* name : {L"AddContactButton", L"ChatButton", L"CallButton"}) report(name);
    // 0 stands for a toolbar that has not been given an id yet.
    EXPECT_EQ(toolbar().toolbarId(kDetailToolbar), 0);
    const unsigned kActions[] = {res::kIdDetailAddContact, res::kIdDetailChat, res::kIdDetailCall,
                                 res::kIdDetailSplitCall};
    for (unsigned id : kActions) EXPECT_FALSE(shows(id)) << id;
    // The missing log line shows that the report never arrived, not merely that the controls
    // stayed hidden.
    EXPECT_FALSE(Session::hasLog(5, "buttonType: [CallButton] isEnabled: [1] tooltipText: []"));

    // The first selection names the toolbar; the client answers with its buttons.
    selectAda();
    // The second identifier belongs to the detail toolbar, so at least two must exist before `[1]`
    // is read.
    ASSERT_GE(identifiers().size(), 2u);
    EXPECT_EQ(toolbar().toolbarId(kDetailToolbar), identifiers()[1]);
    EXPECT_TRUE(shows(res::kIdDetailAddContact));
    EXPECT_TRUE(shows(res::kIdDetailChat));
    EXPECT_TRUE(shows(res::kIdDetailCall));
    // The client had put just the plain call button on the toolbar, so its split twin has no
    // reason to show.
    EXPECT_FALSE(shows(res::kIdDetailSplitCall));
    EXPECT_TRUE(Session::hasLog(5, "buttonType: [CallButton] isEnabled: [1] tooltipText: []"));
}

TEST_F(DetailActionsTest, EachButtonTakesTheClientsEnableStateAndTooltip) {
    selectAda();
    // `tooltip` is what the client sends and `shownTooltip` what the control ends up with. They
    // differ for add contact, which keeps its own "Add to contacts" although the log still quotes
    // "Save Ada".
    const struct {
        const wchar_t* name;
        bool enabled;
        const wchar_t* tooltip;
        unsigned control;
        const wchar_t* shownTooltip;
        const char* log;
    } kCases[] = {
        {L"ChatButton", true, L"Chat with Ada", res::kIdDetailChat, L"Chat with Ada",
         "buttonType: [ChatButton] isEnabled: [1] tooltipText: [Chat with Ada]"},
        {L"CallButton", false, L"Call Ada", res::kIdDetailCall, L"Call Ada",
         "buttonType: [CallButton] isEnabled: [0] tooltipText: [Call Ada]"},
        {L"AddContactButton", true, L"Save Ada", res::kIdDetailAddContact, L"Add to contacts",
         "buttonType: [AddContactButton] isEnabled: [1] tooltipText: [Save Ada]"},
        {L"CallArrowButton", true, L"", res::kIdDetailSplitCall, L"",
         "buttonType: [CallArrowButton] isEnabled: [1] tooltipText: []"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.log));
        // Without this a log line from an earlier case could satisfy the check below.
        Session::clearTranscript();
        report(c.name, c.enabled, c.tooltip);
        const auto info = action(c.control);
        // A disabled button is still shown: `CallButton` is reported with enabled false and must
        // appear greyed.
        EXPECT_TRUE(info.ownVisible);
        EXPECT_EQ(info.enabled, c.enabled);
        EXPECT_EQ(info.tooltip, c.shownTooltip);
        EXPECT_TRUE(Session::hasLog(5, c.log));
    }
}

TEST_F(DetailActionsTest, TheLaterOfTheTwoCallButtonsDecidesWhichShowsWithItsEnableState) {
    selectAda();
    // Both reports concern one place in the view: whichever call button was reported last takes it
    // and hides the other.
    report(L"CallButton", true, L"Call");
    EXPECT_TRUE(shows(res::kIdDetailCall));
    EXPECT_FALSE(shows(res::kIdDetailSplitCall));

    report(L"CallArrowButton", false, L"Call a number");
    EXPECT_FALSE(shows(res::kIdDetailCall));
    EXPECT_TRUE(shows(res::kIdDetailSplitCall));
    EXPECT_FALSE(action(res::kIdDetailSplitCall).enabled) << "the enable state of the last report";
    EXPECT_EQ(action(res::kIdDetailSplitCall).tooltip, L"Call a number");

    // The plain button is already on the toolbar, so this is an update, not an addition, and still
    // swaps the two back. Its own enable state replaces the false left by the arrow button.
    report(L"CallButton", true, L"Call");
    EXPECT_TRUE(shows(res::kIdDetailCall));
    EXPECT_TRUE(action(res::kIdDetailCall).enabled);
    EXPECT_FALSE(shows(res::kIdDetailSplitCall));
}

TEST_F(DetailActionsTest, AnUnknownButtonChangesNoFlagButReappliesThem) {
    selectAda();
    report(L"CallButton", true);
    // Someone else changes the controls; the next report of any button puts them back.
    lumEnableWindow(detail(res::kIdDetailCall), FALSE);
    // Chat was never reported, so its flag says hidden and the next report must undo this.
    lumShowWindow(detail(res::kIdDetailChat), TRUE);
    // The name matches none of the view's buttons, so its false must not leak into the call
    // button, which is enabled again below.
    report(L"VideoButton", false, L"Video");
    EXPECT_TRUE(Session::hasLog(5, "buttonType: [VideoButton] isEnabled: [0] tooltipText: [Video]"));
    EXPECT_TRUE(shows(res::kIdDetailCall));
    EXPECT_TRUE(action(res::kIdDetailCall).enabled);
    EXPECT_FALSE(shows(res::kIdDetailChat));
    EXPECT_FALSE(shows(res::kIdDetailAddContact));
    EXPECT_FALSE(shows(res::kIdDetailSplitCall));
}

TEST_F(DetailActionsTest, RemovedButtonsHideAndRemovingTheCallButtonHidesBoth) {
    selectAda();
    // The arrow button comes last on purpose, so that the split button is the one showing when
    // `CallButton` is taken away.
    for (const wchar_t* name : {L"AddContactButton", L"ChatButton", L"CallButton", L"CallArrowButton"}) report(name);
    ASSERT_TRUE(shows(res::kIdDetailSplitCall));
    // The arrow button is still on the client's toolbar, yet the split button goes too: the loss
    // of `CallButton` clears the whole call place.
    removeButton(L"CallButton");
    EXPECT_FALSE(shows(res::kIdDetailCall));
    EXPECT_FALSE(shows(res::kIdDetailSplitCall));
    EXPECT_TRUE(shows(res::kIdDetailChat));

    const std::pair<const wchar_t*, unsigned> kOthers[] = {{L"ChatButton", res::kIdDetailChat},
                                                           {L"AddContactButton", res::kIdDetailAddContact}};
    for (const auto& [name, control] : kOthers) {
        SCOPED_TRACE(control);
        removeButton(name);
        EXPECT_FALSE(shows(control));
        // Removal clears the enable flag along with the visible one, although the button was
        // reported enabled.
        EXPECT_FALSE(action(control).enabled);
    }
}

TEST_F(DetailActionsTest, RemovingTheArrowButtonHidesItOnlyWhileItIsTheOneShown) {
    selectAda();
    report(L"CallArrowButton");
    report(L"CallButton");
    // The arrow button was replaced by the plain one before it is removed, so its removal has
    // nothing to hide.
    removeButton(L"CallArrowButton");
    EXPECT_TRUE(shows(res::kIdDetailCall)) << "the plain call button stays";

    // Added anew, it takes the call place again, which sets up the opposite case.
    report(L"CallArrowButton");
    ASSERT_TRUE(shows(res::kIdDetailSplitCall));
    removeButton(L"CallArrowButton");
    EXPECT_FALSE(shows(res::kIdDetailSplitCall));
    // The plain button does not step back in, even though the client still has it: showing it
    // would take a new report.
    EXPECT_FALSE(shows(res::kIdDetailCall));
}

TEST_F(DetailActionsTest, TheEnableSinkReachesTheCallButtonsAndLasts) {
    selectAda();
    report(L"ChatButton", true);
    report(L"CallButton", true);
    // This path carries an enable state without a report, so it must alter the stored flag and not
    // just the control; the chat report below would otherwise enable the button again.
    ASSERT_TRUE(toolbar().enableButton(kDetailToolbar, L"CallButton", false));
    client().pump();
    EXPECT_FALSE(action(res::kIdDetailCall).enabled);
    // A later report of another button re-applies the flags: the call button stays disabled.
    report(L"ChatButton", true, L"Chat");
    EXPECT_FALSE(action(res::kIdDetailCall).enabled);

    // Chat and add contact take their enable state from reports only.
    ASSERT_TRUE(toolbar().enableButton(kDetailToolbar, L"ChatButton", false));
    client().pump();
    // The client's toolbar now has chat disabled, but the view keeps the true from the last
    // report.
    EXPECT_TRUE(action(res::kIdDetailChat).enabled);

    // Starts disabled, so the check after the enable call proves that the sink can turn a button
    // on as well as off.
    report(L"CallArrowButton", false);
    ASSERT_TRUE(toolbar().enableButton(kDetailToolbar, L"CallArrowButton", true));
    client().pump();
    EXPECT_TRUE(action(res::kIdDetailSplitCall).enabled);
}

TEST_F(DetailActionsTest, ClicksReachTheClientWithTheRectangleWindowAndSelection) {
    selectAda();
    // The split button differs from the others in its owner, the detail window instead of the tab,
    // while it opens the same "call" menu as the plain button.
    const struct {
        const wchar_t* name;
        unsigned control;
        const char* owner;  // the native window the client's menu belongs to
        const char* menu;
        const char* trace;
    } kCases[] = {
        {L"AddContactButton", res::kIdDetailAddContact, "tab", "contact", "Add  contact button clicked. "},
        {L"ChatButton", res::kIdDetailChat, "tab", "chat", "Chat button clicked. "},
        {L"CallButton", res::kIdDetailCall, "tab", "call", "Call button clicked. "},
        {L"CallArrowButton", res::kIdDetailSplitCall, "detail", "call", "Call split button clicked. "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.trace);
        // Reporting in each round also brings the right call button to the front: the arrow case
        // replaces the plain button shown just before.
        report(c.name, true, L"tip");
        Session::clearTranscript();
        // Taken before the click, so the rectangles below are compared with where the button stood
        // when it was hit.
        const auto info = action(c.control);
        ASSERT_TRUE(info.visible);
        // The click returns the window it reached; anything else would mean that another control
        // covers the button.
        ASSERT_EQ(client::lum::click(detail(c.control)), detail(c.control));
        client().pump();

        const auto clicks = Session::events("toolbar.click");
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].field("button"), std::to_string(buttonId(c.name)));
        // The click must name the toolbar by the id that the plug-in gave it, not by its text
        // name.
        EXPECT_EQ(clicks[0].field("toolbar"), std::to_string(identifiers()[1]));
        EXPECT_EQ(clicks[0].field("rect"), pixels(info.screenRect));
        EXPECT_EQ(clicks[0].field("owner"), c.owner);
        EXPECT_EQ(clicks[0].field("value"), "0");
        const std::string items = clicks[0].field("items");
        // Compares the start of the text alone, since more fields may follow the URI.
        EXPECT_EQ(items.rfind("{;line=0;text1=Ada Park;text2=sip:ada@example.org", 0), 0u)
            << "the selected row, as the panel describes it: " << items;

        // The client answers the click by opening a menu, which must get the same rectangle and
        // owner that the click carried.
        const auto menus = Session::events("menu.client");
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].field("name"), c.menu);
        EXPECT_EQ(menus[0].field("rect"), pixels(info.screenRect));
        EXPECT_EQ(menus[0].field("owner"), c.owner);
        // Comparing the whole list also rules out a second trace for the same click.
        EXPECT_EQ(detailTraces(), std::vector<std::string>{traceOf(c.control, c.trace)});
    }
}

TEST_F(DetailActionsTest, TheClickRectangleIsTheButtonOnTheScreenAtAnyDpi) {
    selectAda();
    report(L"ChatButton");
    // The baseline for the width check; the scale below takes it as measured at 96 dpi.
    const RECTF at96 = action(res::kIdDetailChat).screenRect;
    for (UINT dpi : {120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        client::lum::setDpi(hub(), dpi);
        // Lets the panel lay itself out for the new dpi before the button is clicked.
        client().pump();
        Session::clearTranscript();
        ASSERT_NE(client::lum::click(detail(res::kIdDetailChat)), nullptr);
        client().pump();
        const auto clicks = Session::events("toolbar.click");
        ASSERT_EQ(clicks.size(), 1u);
        const RECTF now = action(res::kIdDetailChat).screenRect;
        EXPECT_EQ(clicks[0].field("rect"), pixels(now));
        const float scale = static_cast<float>(dpi) / 96.0f;
        // At 144 dpi the scale is 1.5, so a button 40 pixels wide must measure 60. The one pixel
        // of slack absorbs rounding in the layout.
        EXPECT_NEAR(now.right - now.left, (at96.right - at96.left) * scale, 1.0f) << "pixels, not units";
    }
}

TEST_F(DetailActionsTest, AChoiceInTheClientsMenuIsCarriedOut) {
    selectAda();
    report(L"CallArrowButton");
    // Queued before the click because the menu asks for its choice while the click is being
    // handled.
    client::queuePopupMenuChoice(std::wstring(L"Orlim Call sip:ada@example.org"));
    ASSERT_NE(client::lum::click(detail(res::kIdDetailSplitCall)), nullptr);
    client().pump();
    const auto calls = Session::events("client.call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].field("uri"), "sip:ada@example.org");
    EXPECT_EQ(calls[0].field("line"), "0") << "the record's line, as the selection names it";
}

TEST_F(DetailActionsTest, AClickForAButtonTheClientDoesNotHaveOnlyTraces) {
    selectAda();
    // None of these has been reported, so there is no id to click; the trace is written before
    // that matters.
    const std::pair<unsigned, const char*> kButtons[] = {
        {res::kIdDetailAddContact, "Add  contact button clicked. "},
        {res::kIdDetailChat, "Chat button clicked. "},
        {res::kIdDetailCall, "Call button clicked. "},
        {res::kIdDetailSplitCall, "Call split button clicked. "},
    };
    Session::clearTranscript();
    std::vector<std::string> expected;
    for (const auto& [control, trace] : kButtons) {
        command(control);
        expected.push_back(traceOf(control, trace));
    }
    EXPECT_TRUE(Session::events("toolbar.click").empty());
    // The order counts too: one trace for each command, in the order they were sent.
    EXPECT_EQ(detailTraces(), expected);

    // A button the client took away is no longer clicked either.
    report(L"ChatButton");
    removeButton(L"ChatButton");
    Session::clearTranscript();
    // The hidden control cannot be clicked, so the command is sent directly to reach the handler.
    command(res::kIdDetailChat);
    EXPECT_TRUE(Session::events("toolbar.click").empty());
    EXPECT_EQ(detailTraces().size(), 1u);
}

TEST_F(DetailActionsTest, AButtonTheClientPutsBackIsClickedUnderItsNewId) {
    selectAda();
    report(L"ChatButton");
    const LONG first = buttonId(L"ChatButton");
    removeButton(L"ChatButton");
    report(L"ChatButton");
    const LONG second = buttonId(L"ChatButton");
    // If both ids were equal, the check at the end could not tell a fresh id from a remembered
    // one.
    ASSERT_NE(first, second);
    Session::clearTranscript();
    ASSERT_NE(client::lum::click(detail(res::kIdDetailChat)), nullptr);
    client().pump();
    const auto clicks = Session::events("toolbar.click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].field("button"), std::to_string(second));
}

TEST_F(DetailActionsTest, ReportsForTheListToolbarLeaveTheActionsAlone) {
    selectAda();
    client::ToolbarHost::Button call;
    call.name = L"CallButton";
    // Added directly because `report` writes to the detail toolbar. The name is one the view
    // knows, so the toolbar alone decides that it is ignored.
    toolbar().addButton(kListToolbar, call);
    client().pump();
    for (unsigned id : {res::kIdDetailCall, res::kIdDetailSplitCall}) EXPECT_FALSE(shows(id)) << id;
}

TEST_F(DetailActionsTest, VistrelRunsViewVistrelForTheShownContact) {
    selectAda();
    Session::clearTranscript();
    // Sent as a command because this button's visibility follows the contact and not the client's
    // toolbar, and nothing here has made it show.
    command(res::kIdDetailVistrel);
    const auto run = Session::events("command.run");
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].field("name"), "ViewVistrel");
    EXPECT_EQ(run[0].field("reset"), "0");
    // "command.run" is the request and "command.client" what the client carried out, where the
    // shown contact arrives as its URI.
    const auto ran = Session::events("command.client");
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].field("contacts"), "sip:ada@example.org");
    EXPECT_TRUE(detailTraces().empty()) << "no trace";
    EXPECT_TRUE(Session::events("toolbar.click").empty());
}

}  // namespace
}  // namespace chtest
