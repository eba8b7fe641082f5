// Calling back from the history: the number and line the telephony service is asked for, the dialog
// for a line that is gone, conferences, and the client's call menu that the call button opens.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "client/lum/toolkit.h"
#include "client/utils/popupmenus.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Puts history records into the panel, acts on their rows by double click, Enter or the call
// button, and reads from the session transcript what was asked of the telephony service, the
// message box and the client's menu. Double click and Enter lead straight to a telephony request,
// while the call button opens a menu whose chosen item places the call. With multiline on, a
// single call whose line cannot be used first raises a dialog offering the primary line. Dialog
// answers and menu choices are queued before the action that consumes them. Event counts cover
// everything since the transcript was last cleared.
constexpr const char* kCancelled = "Cancel start call from call history to primary line.";
// Compared with the whole msg field of the log entry. The adjacent literals join without a
// separator, so the space before the closing quote is part of the text.
constexpr const char* kDialogTrace =
    "[Orlim]-[UI_DISPLAY]-[WINDOW_ON]-[MessageBox]-[Call history with invalid or unregistered LineID confirmation "
    "dialog]";

std::shared_ptr<client::LineData> line(std::uint32_t id, std::int32_t status = 1) {
    auto l = std::make_shared<client::LineData>();
    l->id = id;
    l->status = status;
    l->label = "Line " + std::to_string(id);
    return l;
}

class PlaceCallTest : public PanelFixture {
protected:
    // The client's lines, and its notification that several are in use now.
    void useLines(std::vector<std::shared_ptr<client::LineData>> lines, std::uint32_t primary) {
        // The flag, the lines and the primary id are set before the notification, so they are in
        // place for whatever the plug-in reads when it arrives. The pump then runs the work this
        // queued on the UI thread.
        services().telephony->setMultiline(true);
        services().telephony->setLines(std::move(lines));
        services().telephony->setPrimaryLine(primary);
        // The query hands out a counted reference, which the Release below gives back. A failing
        // ASSERT leaves this helper only, not the test that called it.
        auto* events = client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
        ASSERT_NE(events, nullptr);
        events->onMultilineAvailable();
        events->Release();
        client().pump();
    }
    HWND rowNamed(const std::wstring& name) const {
        for (HWND row : rows())
            if (text(row, res::kIdRowName) == name) return row;
        return nullptr;
    }
    // Clicks the button inside the row, not the row window. With kCtrl the row joins the existing
    // selection; without a modifier it becomes the selection.
    void select(HWND row, unsigned modifiers = client::lum::kNone) {
        client::lum::click(lumGetDlgItem(row, res::kIdRowButton), modifiers);
        client().pump();
    }
    // Enter in the list with the selection as it is.
    void pressEnterInList() {
        // Focus must be on the list container for Enter to act on the whole selection. With the
        // focus on a row, Enter takes the row's own path, which the client-to-client test covers
        // separately.
        client::lum::setFocus(control(res::kIdListContainer));
        client::lum::pressKey(VK_RETURN);
        client().pump();
    }
    void doubleClick(HWND row) {
        client::lum::doubleClick(lumGetDlgItem(row, res::kIdRowButton));
        client().pump();
    }
    // Sends the button's command straight to the row, with the control id in the low word and 0,
    // the click notification, in the high word. No mouse click happens, so a selection seen
    // afterwards comes from the command's handler.
    void clickCallButton(HWND row) {
        lumSendMessage(row, WM_COMMAND, MAKEWPARAM(res::kIdRowCallButton, 0), 0);
        client().pump();
    }
    // Holds calls to a single number. Conferences and calls to a contact are separate events, so
    // an empty result does not show that nothing was dialled.
    static std::vector<client::Event> calls() { return Session::events("telephony.call"); }
    static std::vector<client::Event> dialogs() { return Session::events("messagebox"); }
    // The client's call menus opened for the plug-in.
    static std::vector<client::Event> callMenus() { return Session::events("menu.client"); }
};

// Of the statuses 0 to 5, 2 and 3 let a call through. The others must leave a log line instead, so
// a refused double click is still traceable.
TEST_F(PlaceCallTest, NoCallUnlessThePhoneServiceIsConnected) {
    add({makeRecord({.id = 1, .name = "Alice", .number = "+4930111"})});
    const struct {
        std::int32_t status;
        bool calls;
    } kCases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.status);
        // The same row is used for each status. Without clearing, status 3 would find two calls,
        // its own and the one from status 2.
        Session::clearTranscript();
        services().telephony->setConnectionStatus(c.status);
        client().pump();
        doubleClick(rows()[0]);
        EXPECT_EQ(calls().size(), c.calls ? 1u : 0u);
        EXPECT_EQ(Session::hasLog(5, "Can't make a call when phone service is down"), !c.calls);
    }
}

TEST_F(PlaceCallTest, DoubleClickAndEnterEachPlaceOneCallWithTheNumber) {
    add({makeRecord({.id = 1, .name = "Alice", .number = "+4930111"})});
    HWND row = rows()[0];
    doubleClick(row);
    auto placed = calls();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].field("number"), "+4930111") << "the telephony side decrypts the number handed over";
    EXPECT_EQ(placed[0].field("secure"), "1");
    EXPECT_EQ(placed[0].field("line"), "") << "multiline off: the default line";
    EXPECT_TRUE(Session::hasLog(4, "Start call from call history when multiline is off"));

    // Drops the double click's call, so that the count of one below belongs to Enter alone.
    Session::clearTranscript();
    select(row);
    pressEnterInList();
    placed = calls();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].field("number"), "+4930111");
}

// Equal numbers are merged into one call instead of a conference of two, and the row furthest down
// the list supplies the line.
TEST_F(PlaceCallTest, SameNumberOnTwoLinesCallsOnceOnTheLaterRowsLine) {
    useLines({line(1), line(2)}, 1);
    add({makeRecord({.id = 1, .name = "first", .number = "+4930111", .lineId = 1}),
         makeRecord({.id = 2, .name = "second", .number = "+4930111", .lineId = 2})});
    const std::map<std::wstring, std::string> lineOf = {{L"first", "1"}, {L"second", "2"}};
    const auto order = names();
    ASSERT_EQ(order.size(), 2u);
    select(rows()[0]);
    select(rows()[1], client::lum::kCtrl);
    pressEnterInList();
    const auto placed = calls();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].field("number"), "+4930111");
    EXPECT_EQ(placed[0].field("line"), lineOf.at(order.back()));
    EXPECT_TRUE(Session::hasLog(4, "Start call from call history to [" + lineOf.at(order.back()) + "]"));
    EXPECT_TRUE(dialogs().empty());
}

// Two different numbers selected together go out as a single conference request, without the line
// check that a single call gets.
TEST_F(PlaceCallTest, DistinctNumbersStartOneConferenceWithoutLineChoice) {
    useLines({line(1), line(2)}, 1);
    // Line 0 would ask the user if it were one call.
    add({makeRecord({.id = 1, .name = "A", .number = "+4930111", .lineId = 0}),
         makeRecord({.id = 2, .name = "B", .number = "+4930222", .lineId = 2})});
    select(rows()[0]);
    select(rows()[1], client::lum::kCtrl);
    pressEnterInList();
    const auto conferences = Session::events("telephony.conference");
    ASSERT_EQ(conferences.size(), 1u);
    // The numbers are joined by a comma from the top row down, so the expected text depends on
    // which name the list shows first.
    const std::string expected = names().front() == L"A" ? "+4930111,+4930222" : "+4930222,+4930111";
    EXPECT_EQ(conferences[0].field("numbers"), expected) << "numbers in list order";
    EXPECT_EQ(conferences[0].field("second"), "");
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(PlaceCallTest, ALineThatCannotBeUsedAsksForThePrimaryLine) {
    const struct {
        const char* name;
        std::uint32_t recordLine;
        std::vector<std::shared_ptr<client::LineData>> lines;
        const char* heading;
    } kCases[] = {
        {"no line recorded", 0, {line(1), line(2)}, "Unknown line"},
        {"line 0 exists", 0, {line(0), line(1), line(2)}, "This line is not available"},
        {"line gone", 5, {line(1), line(2)}, "Unknown line"},
        {"line unusable", 3, {line(1), line(2), line(3, 7)}, "This line is not available"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Session::clearTranscript();
        useLines(c.lines, 2);
        // The cases share record id 1, so the previous case's row goes first. On the first pass
        // there is no such record yet, and the removal has to cope with that.
        remove({1});
        add({makeRecord({.id = 1, .name = "Alice", .number = "+4930111", .lineId = c.recordLine})});
        // The dialog is answered during the double click, so the answer has to be waiting. 1
        // accepts the primary line and 2 declines it.
        host().messageBox.queueResult(1);
        doubleClick(rows()[0]);

        const auto shown = dialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].field("caption"), "Orlim");
        EXPECT_EQ(shown[0].field("heading"), c.heading);
        EXPECT_EQ(shown[0].field("body"), "Do you want to call back using the current line: Line 2 ?")
            << "the body names the primary line, not the recorded one";
        EXPECT_EQ(shown[0].field("checkbox"), "");
        EXPECT_EQ(shown[0].field("checkboxShown"), "0");
        EXPECT_EQ(shown[0].field("values"), "1,1,1");
        EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryPanel::ShowLineUnavailableConfirmWindow"},
                                            {"msg", kDialogTrace}}),
                  1u);
        const auto placed = calls();
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].field("line"), "2");
        EXPECT_EQ(placed[0].field("number"), "+4930111");
    }
}

TEST_F(PlaceCallTest, DecliningTheDialogPlacesNoCall) {
    useLines({line(1), line(2)}, 1);
    add({makeRecord({.id = 1, .name = "Alice", .number = "+4930111", .lineId = 0})});
    host().messageBox.queueResult(2);
    doubleClick(rows()[0]);
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(Session::hasLog(5, kCancelled));
}

TEST_F(PlaceCallTest, MultilineOffNeverAsksAboutTheLine) {
    // Sets the lines directly, because useLines would switch multiline on. The records name a
    // missing line and one with status 7, both of which would raise the dialog under multiline.
    services().telephony->setLines({line(1), line(3, 7)});
    add({makeRecord({.id = 1, .name = "gone", .number = "+4930111", .lineId = 5}),
         makeRecord({.id = 2, .name = "unusable", .number = "+4930222", .lineId = 3})});
    for (HWND row : rows()) doubleClick(row);
    EXPECT_TRUE(dialogs().empty());
    const auto placed = calls();
    ASSERT_EQ(placed.size(), 2u);
    for (const auto& call : placed) EXPECT_EQ(call.field("line"), "");
}

// Protocol 1 with a URI sends the call to the contact, and the record's phone number goes unused.
// The transcript is not cleared in between, so the counts build up: double click and Enter on the
// row make 2, Enter in the list makes 3.
TEST_F(PlaceCallTest, ClientToClientRowsCallTheContactInstead) {
    add({makeRecord({.id = 1, .name = "Bob", .number = "+4930111", .protocol = 1, .uri = "sip:bob@example.com"})});
    HWND row = rows()[0];
    doubleClick(row);
    client::lum::setFocus(row);
    client::lum::pressKey(VK_RETURN);
    client().pump();
    EXPECT_EQ(Session::count("telephony.callContact", {{"uri", "sip:bob@example.com"}}), 2u);
    // Enter in the list (the row selected, the list focused) goes the same way.
    select(row);
    pressEnterInList();
    EXPECT_EQ(Session::count("telephony.callContact", {{"uri", "sip:bob@example.com"}}), 3u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(PlaceCallTest, CallButtonOpensTheClientsCallMenuWithTheChosenLine) {
    // A contact URI changes the menu item from "Call" with the number to "Orlim Call" with the
    // URI. A declined dialog must leave the menu unopened.
    const struct {
        const char* name;
        bool multiline;
        std::uint32_t recordLine;
        std::string uri;
        LONG dialogAnswer;    // 0: no dialog expected
        const char* items;    // what the menu offers; null: no menu
        const char* lineOf;   // the line the menu's selection names ("" none)
    } kCases[] = {
        {"multiline off", false, 2, "", 0, "1:Call +4930111", ""},
        {"by contact URI", false, 2, "sip:alice@example.com", 0, "1:Orlim Call sip:alice@example.com", ""},
        {"usable line", true, 2, "", 0, "1:Call +4930111", "2"},
        {"no line, accepted", true, 0, "", 1, "1:Call +4930111", "1"},
        {"line gone, declined", true, 5, "", 2, nullptr, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.multiline) useLines({line(1), line(2)}, 1);
        remove({1});
        add({makeRecord({.id = 1, .name = "Alice", .number = "+4930111", .lineId = c.recordLine, .uri = c.uri})});
        Session::clearTranscript();
        if (c.dialogAnswer) host().messageBox.queueResult(c.dialogAnswer);
        HWND row = rows()[0];
        clickCallButton(row);

        EXPECT_EQ(dialogs().size(), c.dialogAnswer ? 1u : 0u);
        // The EXPECT above does not stop the test, so the emptiness check keeps dialogs()[0] from
        // reading past an empty vector.
        if (c.dialogAnswer && !dialogs().empty()) {
            EXPECT_EQ(dialogs()[0].field("heading"), "Unknown line");
        }
        const auto menus = callMenus();
        if (c.items) {
            ASSERT_EQ(menus.size(), 1u);
            EXPECT_EQ(menus[0].field("name"), "call");
            EXPECT_EQ(menus[0].field("items"), c.items);
            const std::string selection = menus[0].field("selection");
            if (*c.lineOf)
                EXPECT_NE(selection.find(std::string(";line=") + c.lineOf + "}"), std::string::npos) << selection;
            else
                EXPECT_EQ(selection.find(";line="), std::string::npos) << selection;
            EXPECT_EQ(menus[0].field("owner"), "tab") << "the tab's own window owns the menu";
            EXPECT_EQ(menus[0].field("chosen"), "0");
        } else {
            EXPECT_TRUE(menus.empty());
        }
        EXPECT_TRUE(calls().empty()) << "the menu places the call, not the button";
        EXPECT_TRUE(Session::events("client.call").empty()) << "nothing was chosen";
        auto info = client::lum::inspect(row);
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->selected);
        EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryItem::OnCallButton"}}), 1u);
    }
}

TEST_F(PlaceCallTest, AChoiceInTheCallMenuPlacesTheCallOnTheChosenLine) {
    useLines({line(1), line(2)}, 1);
    add({makeRecord({.id = 1, .name = "Alice", .number = "+4930111", .lineId = 2})});
    // The choice is found by the item's text. The menu lists it as "1:Call +4930111", which is why
    // the menu event reports "1" as chosen. The call then shows up as a client.call event, not as
    // telephony.call.
    client::queuePopupMenuChoice(std::wstring(L"Call +4930111"));
    HWND row = rows()[0];
    clickCallButton(row);
    ASSERT_EQ(callMenus().size(), 1u);
    EXPECT_EQ(callMenus()[0].field("chosen"), "1");
    const auto placed = Session::events("client.call");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].field("number"), "+4930111");
    EXPECT_EQ(placed[0].field("line"), "2");
}

TEST_F(PlaceCallTest, TheCallMenuOpensUnderTheCallButtonOnTheScreen) {
    add({makeRecord({.id = 1, .name = "Alice", .number = "+4930111"})});
    HWND row = rows()[0];
    HWND button = lumGetDlgItem(row, res::kIdRowCallButton);
    auto info = client::lum::inspect(button);
    ASSERT_TRUE(info);
    clickCallButton(row);
    ASSERT_EQ(callMenus().size(), 1u);
    // The button's rectangle has fractional coordinates and was read before the click. Each edge
    // is rounded to the nearest whole number, so 10.6 becomes 11, to match the menu's
    // "left,top,right,bottom" text.
    const RECTF& r = info->screenRect;
    const std::string expected = std::to_string(std::lround(r.left)) + "," + std::to_string(std::lround(r.top)) + "," +
                                 std::to_string(std::lround(r.right)) + "," + std::to_string(std::lround(r.bottom));
    EXPECT_EQ(callMenus()[0].field("rect"), expected);
}

}  // namespace
}  // namespace chtest
