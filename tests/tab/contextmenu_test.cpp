// The Recents context menu: when it opens, where, with which selection, and the "Delete" item the
// plug-in contributes to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "client/lum/toolkit.h"
#include "client/utils/popupmenus.h"
#include "client/win/winstate.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

class ContextMenuTest : public PanelFixture {
protected:
    // Queued menu choices and held keys are set through free functions, not through the test's
    // session. They are dropped before the base class tears down, so a choice queued for a menu
    // that did not open cannot be taken by a later test's menu.
    void TearDown() override {
        client::clearPopupMenuChoices();
        client::releaseAllKeys();
        PanelFixture::TearDown();
    }
    // The lookup goes through at(), so asking for a row the list does not have throws instead of
    // reading past the end.
    HWND rowButton(std::size_t index) { return lumGetDlgItem(rows().at(index), res::kIdRowButton); }
    // The context menu at the middle of `window`, as the client reports the right click.
    LRESULT rightClickOn(HWND window) {
        auto info = client::lum::inspect(window);
        EXPECT_TRUE(info);
        // WM_CONTEXTMENU carries a screen position, so the middle comes from screenRect and is cut
        // to whole pixels: edges at 10 and 41 give 25.
        const int x = static_cast<int>((info->screenRect.left + info->screenRect.right) / 2);
        const int y = static_cast<int>((info->screenRect.top + info->screenRect.bottom) / 2);
        // The send returns the handler's own answer, S_OK for an opened menu and E_FAIL for none.
        // The pump then runs what was queued, so the transcript is complete when the caller reads
        // it.
        const LRESULT result = lumSendMessage(panelWindow(), WM_CONTEXTMENU, 0, MAKELPARAM(x, y));
        client().pump();
        return result;
    }
    // Returns a copy of the events recorded since the last clear, so call it after the click it is
    // meant to show.
    std::vector<client::Event> popups() const { return Session::events("menu.popup"); }
};

TEST_F(ContextMenuTest, TheMenuIsAnnouncedOnceWhenTheTabIsMade) {
    // The fixture's registration happened before the transcript was cleared; register again.
    Session::clearTranscript();
    client().tabAreaRegistered(tabParent(), nullptr);
    auto created = Session::events("menu.created");
    // Stops the test here when nothing was recorded, since the next line indexes the first event.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].field("name"), "CallHistoryMenu");
}

TEST_F(ContextMenuTest, RightClickOnARowSelectsItAndOpensTheMenuWithDelete) {
    // Row 0 is Ben and row 1 is Ada, although Ada is added first. No row is clicked beforehand, so
    // "text1=Ada" in the selection has to come from the right click itself.
    add({makeRecord({.id = 1, .name = "Ada"}), makeRecord({.id = 2, .name = "Ben"})});
    EXPECT_EQ(rightClickOn(rowButton(1)), S_OK);
    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].field("name"), "CallHistoryMenu");
    // Items are written as id:text. The host hands out the id of Delete at run time, so only the
    // part from the colon on is matched.
    EXPECT_NE(shown[0].field("items").find(":Delete"), std::string::npos) << shown[0].field("items");
    EXPECT_NE(shown[0].field("selection").find("text1=Ada"), std::string::npos) << "the row under the pointer";
    auto commands = Session::events("menu.command");
    // No choice was queued, so the menu closes by itself, and the client must still be told
    // exactly once.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].field("command"), "0") << "closed without a choice";
    EXPECT_TRUE(Session::count("log.ui") > 0);
}

TEST_F(ContextMenuTest, RightClickOnEmptySpaceOpensNothing) {
    add({makeRecord({.id = 1})});
    // The point is in the panel but below its only row, so the pointer is over no record and the
    // panel answers E_FAIL.
    const LRESULT result = lumSendMessage(panelWindow(), WM_CONTEXTMENU, 0, MAKELPARAM(5, 630));
    client().pump();
    EXPECT_EQ(result, E_FAIL);
    EXPECT_TRUE(popups().empty());
}

TEST_F(ContextMenuTest, TheMenuKeysOpenItAtTheSelectedRowsCentre) {
    add({makeRecord({.id = 1, .name = "Ada"}), makeRecord({.id = 2, .name = "Ben"})});
    // Here no row is selected and no menu key is down. The same point (1, 1) gives S_OK in the
    // loop below, where a row is selected and VK_APPS is held.
    EXPECT_EQ(lumSendMessage(panelWindow(), WM_CONTEXTMENU, 0, MAKELPARAM(1, 1)), E_FAIL) << "nothing selected";
    // Selected once for all four passes, so the selection also has to survive each change of DPI.
    client::lum::click(rowButton(1));
    client().pump();
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        // The DPI is set on the hub, the outermost window, and the pump lets the change reach the
        // rows before one is measured.
        client::lum::setDpi(hub(), dpi);
        client().pump();
        Session::clearTranscript();
        // The key's state during the send is what marks this as a keyboard request; the message's
        // own point (1, 1) must not decide where the menu opens. The key is released straight
        // after the send.
        client::setKeyDown(VK_APPS, true);
        EXPECT_EQ(lumSendMessage(panelWindow(), WM_CONTEXTMENU, 0, MAKELPARAM(1, 1)), S_OK);
        client::setKeyDown(VK_APPS, false);
        auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        // The row's place on the screen, in the screen's pixels.
        auto row = client::lum::inspect(rows()[1]);
        ASSERT_TRUE(row);
        // The centre is cut to a whole pixel here, so 187.5 is expected as 187. The pointer test
        // below rounds with lround instead.
        EXPECT_EQ(shown[0].field("x"), std::to_string(static_cast<int>((row->screenRect.left + row->screenRect.right) / 2)));
        EXPECT_EQ(shown[0].field("y"), std::to_string(static_cast<int>((row->screenRect.top + row->screenRect.bottom) / 2)));
    }
}

// Screens of every DPI: the pointer's pixel over the third row reaches that row, and its Delete
// removes that row's record and no other.
TEST_F(ContextMenuTest, RightClickAndDeleteActOnTheRowUnderThePointerAtEveryDpi) {
    const LONG deleteItem = identifiers().back();
    const std::vector<std::string> kNames = {"Ada", "Ben", "Cy", "Di", "Eve"};
    // Ids run on through the passes, 1 to 5 at 96 DPI, 6 to 10 at 120 and so on, so a record of an
    // earlier pass cannot pass for one of this pass.
    std::int32_t nextId = 1;
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        std::vector<std::shared_ptr<client::HistoryRecord>> records;
        std::map<std::wstring, std::int32_t> idOf;
        for (const auto& name : kNames) {
            // Widens the name character by character, which is right only for plain ASCII names
            // like these.
            idOf[std::wstring(name.begin(), name.end())] = nextId;
            records.push_back(makeRecord({.id = nextId++, .name = name}));
        }
        add(records);
        client::lum::setDpi(hub(), dpi);
        client().pump();
        // Holds in later passes only because each pass ends by removing the records it left.
        ASSERT_EQ(rows().size(), kNames.size());
        HWND row = rows()[2];
        // Makes sure the new DPI has reached the row; otherwise the pass would test the old scale
        // again.
        ASSERT_EQ(lumGetDPI(row), dpi);
        // The record is found by the name the row shows, so the test does not depend on the order
        // in which the list sorts the records.
        const std::int32_t picked = idOf.at(text(row, res::kIdRowName));

        // The row's middle from its rectangle (units of its host's client area), as the pixel the
        // pointer is on.
        auto info = client::lum::inspect(row);
        ASSERT_TRUE(info);
        // One unit is one pixel at 96 DPI. At 144 the factor is 1.5, so a middle at 100 units is
        // pixel 150.
        const float pixelsPerUnit = static_cast<float>(dpi) / 96.0f;
        const POINTF pixel{(info->rect.left + info->rect.right) / 2 * pixelsPerUnit,
                           (info->rect.top + info->rect.bottom) / 2 * pixelsPerUnit};
        Session::clearTranscript();
        // Both answers are queued before the click, because the click opens the menu, and choosing
        // Delete leads on to the message box. Neither may be left waiting for an answer.
        host().messageBox.queueResult(1);
        client::queuePopupMenuChoice(deleteItem);
        EXPECT_NE(client::lum::rightClickAt(lumGetHWND(row), pixel), nullptr);
        client().pump();

        auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        const std::string selection = shown[0].field("selection");
        const std::string event = "HistoryEventID=" + std::to_string(picked);
        // The id must be followed by ';' or '}', because "HistoryEventID=1" alone is also found in
        // "HistoryEventID=10".
        EXPECT_TRUE(selection.find(event + ";") != std::string::npos || selection.find(event + "}") != std::string::npos)
            << selection;
        EXPECT_EQ(selection.find(" | "), std::string::npos) << "one row: " << selection;
        EXPECT_EQ(shown[0].field("x"), std::to_string(std::lround((info->screenRect.left + info->screenRect.right) / 2)))
            << "the menu opens at the pointer";
        EXPECT_EQ(shown[0].field("y"), std::to_string(std::lround((info->screenRect.top + info->screenRect.bottom) / 2)));
        auto deletes = Session::events("history.delete");
        ASSERT_EQ(deletes.size(), 1u);
        EXPECT_EQ(deletes[0].field("ids"), std::to_string(picked));
        // Collects the ids still stored after the delete: four of the five, without the picked
        // one. Checking both the count and the missing id shows that no other record went with it.
        std::vector<std::int32_t> left;
        for (const auto& record : services().history->records()) left.push_back(record->getId());
        EXPECT_EQ(left.size(), kNames.size() - 1);
        EXPECT_EQ(std::find(left.begin(), left.end(), picked), left.end());
        // Empties the list so that the next pass starts with its own five rows.
        remove(left);
    }
}

TEST_F(ContextMenuTest, ChoosingDeleteSendsTheDeleteCommandToThePanel) {
    add({makeRecord({.id = 1})});
    // The plug-in's own item id: the last identifier handed out at registration.
    const LONG deleteItem = identifiers().back();
    // The spy below is a plain function without captures, so it can only reach a static. That
    // outlives a single run of the test and has to be cleared first.
    static std::vector<UINT> commands;
    commands.clear();
    LumDelegate spy{nullptr, [](void*, HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) -> BOOL {
                        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
                        // FALSE reports the message as not handled, so the spy only listens and
                        // the panel still gets its command.
                        return FALSE;
                    }};
    lumSubclassWindow(panelWindow(), spy);
    client::queuePopupMenuChoice(deleteItem);
    rightClickOn(rowButton(0));
    lumUnsubclassWindow(panelWindow(), spy);
    EXPECT_EQ(Session::events("menu.popup").at(0).field("chosen"), std::to_string(deleteItem));
    // The menu returns the id the host handed out, but the panel must receive kCmdDelete.
    // Comparing whole vectors also rules out a second command.
    EXPECT_EQ(commands, std::vector<UINT>{res::kCmdDelete});
}

TEST_F(ContextMenuTest, ABatchOfTheClientsItemsJoinsTheMenuInItsGroup) {
    add({makeRecord({.id = 1, .name = "Ada"})});
    // This first opening only serves to learn the id of the plug-in's menu, which is compared with
    // that of the second opening.
    rightClickOn(rowButton(0));
    ASSERT_EQ(popups().size(), 1u);
    const LONG menuId = std::stol(popups()[0].field("menu"));

    // While the menu is built the client contributes a batch, once to the plug-in's menu and once
    // to a menu that is not the plug-in's.
    MenuItem video(9001, L"Video call", L"makeVideoCall");
    // The last argument makes the item disabled, which the transcript shows as "(disabled)" after
    // its text.
    MenuItem audio(9002, L"Audio call", L"makeCall", false);
    // The callback runs inside the next right click and uses both items by reference. It is unset
    // right after that click, while they are still alive.
    host().shellMenuEvents.setOnMenuBuilding([&](LONG id, const std::wstring&) {
        auto* sink = client().query<IOrlimShellMenu>(IID_IOrlimShellMenu);
        ASSERT_NE(sink, nullptr);
        sink->onMenuItemsAdded(id, 0, L"Call", L"ActionGroup", TRUE, FALSE, {&video, &audio}, nullptr, 0, 0, 0);
        // The id is 1000 off the plug-in's menu, so this batch must be dropped. Had it been taken,
        // the video item would appear a second time.
        sink->onMenuItemsAdded(id + 1000, 0, L"", L"", TRUE, FALSE, {&video}, nullptr, 0, 0, 0);
        sink->Release();
    });
    Session::clearTranscript();
    client::queuePopupMenuChoice(std::wstring(L"Call > Video call"));
    rightClickOn(rowButton(0));
    host().shellMenuEvents.setOnMenuBuilding({});
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].field("menu"), std::to_string(menuId));
    const std::string items = popups()[0].field("items");
    // rfind from position 0 tests for a prefix: the list must begin with the two items of the
    // batch, each with its group name "Call" in front.
    EXPECT_EQ(items.rfind("9001:Call > Video call,9002:Call > Audio call(disabled),", 0), 0u)
        << "the action group comes before Delete: " << items;
    EXPECT_NE(items.find(":Delete"), std::string::npos);
    EXPECT_EQ(popups()[0].field("chosen"), "9001");
    const auto commands = Session::events("menu.command");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].field("command"), "9001") << "the client hears of its item";
}

TEST_F(ContextMenuTest, NoDeleteWithoutTelephony) {
    add({makeRecord({.id = 1})});
    // Telephony goes off after the tab and its menu were made, so the Delete item has to be
    // decided on when the menu opens. The menu itself still opens.
    services().telephony->setEnabled(false);
    rightClickOn(rowButton(0));
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0].field("items").find(":Delete"), std::string::npos);
}

// What the client's menu items receive as the selection.
TEST_F(ContextMenuTest, SelectionContextItems) {
    // One record, the pieces of text its selection must contain and those it must not.
    struct Case {
        const char* name;
        RecordSpec spec;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // A number is passed on as PhoneNumber only for the contact without an address. It is left out
    // when there is an address, and for the anonymous caller although that record has a number.
    const Case kCases[] = {
        {"contact with an address",
         {.id = 1, .name = "Ada", .lineId = 2, .uri = "sip:ada@example.com", .email = "ada@example.com"},
         {"HistoryEventID=1", "line=2", "text1=Ada", "text2=sip:ada@example.com", "text3=sip:ada@example.com",
          "text4=ada@example.com", "text5=sip:ada@example.com"},
         {"PhoneNumber="}},
        {"contact without an address", {.id = 2, .name = "Ben", .number = "+4930222"}, {"PhoneNumber=+4930222"}, {}},
        {"anonymous caller", {.id = 3, .name = "Private", .number = "+4930333"}, {"text1=Private"}, {"PhoneNumber="}},
        {"client-to-client call", {.id = 4, .name = "Cy", .protocol = 1}, {"CallBackType=Orlim Call"}, {}},
        {"telephony call: its second line", {.id = 5, .name = "Di"}, {"CallBackType=0:01:05, "}, {"Orlim Call"}},
    };
    // Each record is alone in the list, so row 0 is its row. It is removed at the end, and the
    // transcript is cleared at the start, so exactly one popup belongs to each case.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Session::clearTranscript();
        add({makeRecord(c.spec)});
        rightClickOn(rowButton(0));
        ASSERT_EQ(popups().size(), 1u);
        const std::string selection = popups()[0].field("selection");
        for (const auto& text : c.present) EXPECT_NE(selection.find(text), std::string::npos) << text << " in " << selection;
        for (const auto& text : c.absent) EXPECT_EQ(selection.find(text), std::string::npos) << text << " in " << selection;
        remove({c.spec.id});
    }
}

TEST_F(ContextMenuTest, EverySelectedRowIsOneItemTheLastGivesTheCallProperties) {
    add({makeRecord({.id = 1, .name = "Ada", .callType = 1}), makeRecord({.id = 2, .name = "Ben", .callType = 2})});
    client::lum::click(rowButton(0));
    client::lum::click(rowButton(1), client::lum::kCtrl);
    client().pump();
    Session::clearTranscript();
    // The row is already part of the selection, so the right click has to keep both rows instead
    // of selecting only this one.
    rightClickOn(rowButton(1));
    ASSERT_EQ(popups().size(), 1u);
    const std::string selection = popups()[0].field("selection");
    EXPECT_NE(selection.find("text1=Ben"), std::string::npos) << selection;
    EXPECT_NE(selection.find(" | "), std::string::npos) << "two items: " << selection;
    EXPECT_NE(selection.find("text1=Ada"), std::string::npos) << selection;
}

TEST_F(ContextMenuTest, HiddenRowsAreNeverPartOfTheSelection) {
    add({makeRecord({.id = 1, .name = "missed", .callType = 1}), makeRecord({.id = 2, .name = "in", .callType = 3})});
    // Ctrl+A goes to the focused window, so the list gets the focus first. Both rows are selected
    // while both are visible; the filter then hides the missed call, which was selected until
    // then.
    client::lum::setFocus(control(res::kIdListContainer));
    client::lum::pressKey('A', client::lum::kCtrl);
    client::lum::click(control(res::kIdKindFilterButton));
    client::lum::choosePopupItem(res::kIdKindItemIncoming);
    client().pump();
    Session::clearTranscript();
    ASSERT_EQ(visibleRows().size(), 1u);
    // The row is taken from visibleRows(), because an index into rows() could land on the hidden
    // one.
    rightClickOn(lumGetDlgItem(visibleRows()[0], res::kIdRowButton));
    ASSERT_EQ(popups().size(), 1u);
    const std::string selection = popups()[0].field("selection");
    EXPECT_EQ(selection.find("text1=missed"), std::string::npos) << selection;
}

}  // namespace
}  // namespace chtest
