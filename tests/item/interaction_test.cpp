// How a row reacts to the pointer and the keyboard: calling back, hover, the contact card.
#include <gtest/gtest.h>

#include <optional>

#include "client/win/steered.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "tests/item/rowfixture.h"

namespace chtest {
namespace {

// These tests drive a row through the toolkit's pointer and key calls, pump the client so that
// pending work is done, and then read what the session recorded. The base fixture clears that
// transcript at the end of its set-up, so counts start at zero.
class RowInteractionTest : public RowFixture {
protected:
    // A client-to-client record: calling it back calls the contact directly.
    HWND addDirectRow(std::int32_t id = 1) {
        auto contact = makeContact("Bob");
        contact->uri = "sip:bob@example.com";
        contact->presenceAddress = "bob@presence";
        auto record = makeRecord(id, contact);
        // Protocol type 1 makes the call back go out as telephony.callContact, with the contact's
        // address and presence address, instead of telephony.call.
        record->protocolType = 1;
        add(record);
        // rows() is sorted from the top, so tests that add a row per round rely on the latest
        // record standing first.
        return rows().front();
    }
    static std::size_t directCalls() {
        // Both fields must match, so a call that carries the right address but the wrong presence
        // address is not counted.
        return Session::count("telephony.callContact", {{"uri", "sip:bob@example.com"}, {"address", "bob@presence"}});
    }
    // For a rectangle from (10, 20) to (50, 60) this gives (30, 40).
    static POINTF middleOf(const RECTF& r) { return POINTF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    HWND nativeOf(HWND window) const { return lumGetHWND(window); }
    static std::vector<client::Event> contactCards() {
        std::vector<client::Event> cards;
        // Other client commands share this event name, so the card openings are picked out by
        // their name field.
        for (auto& e : Session::events("command.client"))
            if (e.field("name") == "OpenContactCard") cards.push_back(e);
        return cards;
    }
};

TEST_F(RowInteractionTest, DoubleClickCallsAClientToClientRecordBackOnce) {
    HWND row = addDirectRow();
    client::lum::doubleClick(row);
    client().pump();
    EXPECT_EQ(directCalls(), 1u);
    EXPECT_EQ(Session::count("telephony.call"), 0u);
    EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryItem::OnLButtonDbClick"},
                                        {"msg", "[Orlim]-[UI_ACTION]-[UNKNOWN]-[50107]-[Call history item double "
                                                "click to call on [0]]"}}),
              1u);
}

TEST_F(RowInteractionTest, OneKeyPressCallsBackOnce) {
    const struct {
        const char* name;
        UINT key;
    } kCases[] = {{"enter", static_cast<UINT>(VK_RETURN)}, {"space", static_cast<UINT>(VK_SPACE)}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The second case would otherwise start with the two calls of the first and fail its count
        // of one.
        Session::clearTranscript();
        HWND row = addDirectRow();
        client::lum::click(row);
        client::lum::setFocus(row);
        client().pump();
        // In Windows a press of Enter or Space arrives as a key message and also as a character,
        // and the character alone calls back too (see the next test). The exact count of one shows
        // that the two together do not place two calls.
        client::lum::pressKey(c.key);
        client().pump();
        EXPECT_EQ(directCalls(), 1u);
        EXPECT_EQ(Session::count("telephony.call"), 0u);
        client::lum::pressKey(c.key);
        client().pump();
        // The transcript was not cleared between the presses, so two is the running total. A guard
        // against double calls that stayed set after the first press would leave it at one.
        EXPECT_EQ(directCalls(), 2u) << "the next press calls again";
    }
}

TEST_F(RowInteractionTest, CharacterAloneCallsBack) {
    HWND row = addDirectRow();
    client::lum::setFocus(row);
    // The carriage return is the character Enter produces; no key press goes before it here.
    client::lum::typeChar(L'\r');
    client().pump();
    EXPECT_EQ(directCalls(), 1u);
}

TEST_F(RowInteractionTest, RowWithoutContactIsNotCalledBack) {
    // With no contact makeRecord leaves the list empty. The null entry added next gives a list of
    // one without a usable contact, which is a different case from the empty list.
    auto record = makeRecord(1, nullptr);
    record->contacts->push_back(nullptr);  // a list whose first contact is missing
    record->protocolType = 1;
    add(record);
    HWND row = onlyRow();
    // The handle was taken before this filter pass and is used after it, so the row's window has
    // to outlive being hidden and shown again.
    refreshRows();
    client::lum::doubleClick(row);
    client::lum::setFocus(row);
    client::lum::pressKey(VK_RETURN);
    client().pump();
    EXPECT_EQ(Session::count("telephony.callContact"), 0u);
    // Enter runs through the same handler as the double click, so one of each leaves two traces,
    // although neither places a call.
    EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryItem::OnLButtonDbClick"}}), 2u)
        << "the double click and the key's double click are still traced";
}

TEST_F(RowInteractionTest, ClickIsTracedWithTheRecordsLine) {
    auto record = makeRecord(1, makeContact("Alice"));
    record->lineId = 4;
    add(record);
    client::lum::click(onlyRow());
    client().pump();
    EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryItem::OnLButtonUp"},
                                        {"msg", "[Orlim]-[UI_ACTION]-[UNKNOWN]-[50107]-[Call history item left "
                                                "button click on [4]]"}}),
              1u);
}

TEST_F(RowInteractionTest, PointerOverTheAvatarOpensTheContactCard) {
    HWND row = addDirectRow();
    // element() returns a copy of the window's state, so the rectangle is the one from before the
    // hover.
    const auto avatar = element(row, res::kIdRowAvatar);
    client::lum::hoverAt(nativeOf(row), middleOf(avatar.rect));
    client().pump();
    const auto cards = contactCards();
    // This has to be an ASSERT, because the checks below index the first card and would read past
    // the end of an empty list.
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].field("name"), "OpenContactCard");
    // The display name goes into text1 and the address into text2, text3 and text5. The presence
    // address appears nowhere in the items.
    EXPECT_EQ(cards[0].field("items"),
              "{;text1=Bob;text2=sip:bob@example.com;text3=sip:bob@example.com;text5=sip:bob@example.com}");
    const std::string properties = cards[0].field("properties");
    // Here it is enough that the four edges are present; the test at every DPI compares the value
    // of the bottom edge.
    for (const char* key : {"ContactRect.bottom=", "ContactRect.left=", "ContactRect.right=", "ContactRect.top="}) {
        SCOPED_TRACE(key);
        EXPECT_NE(properties.find(key), std::string::npos);
    }
}

// On a screen of any DPI the pointer over the avatar opens the card, which gets the row's place on
// the screen in the screen's pixels.
TEST_F(RowInteractionTest, PointerOverTheAvatarOpensTheContactCardAtEveryDpi) {
    HWND row = addDirectRow();
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        client::lum::setDpi(nativeOf(row), dpi);
        client().pump();
        // The row is reused in each round, so the hover of the previous round must end before the
        // next can count as a new one. The transcript is cleared after that, which drops what the
        // leaving recorded.
        client::lum::leave();
        Session::clearTranscript();
        // pointOver finds the host window and pixel for the avatar after the DPI change, where the
        // other tests take the middle of the element's rectangle.
        auto [host, pixel] = client::lum::pointOver(lumGetDlgItem(row, res::kIdRowAvatar));
        ASSERT_EQ(lumGetHWND(host), nativeOf(row));
        client::lum::hoverAt(host, pixel);
        client().pump();
        const auto cards = contactCards();
        ASSERT_EQ(cards.size(), 1u);
        auto info = client::lum::inspect(row);
        ASSERT_TRUE(info);
        // The cast drops the fraction, so 150.6 is looked for as 150. The closing semicolon makes
        // the whole number match: without it 15 would also be found in 150.
        const std::string bottom = "ContactRect.bottom=" + std::to_string(static_cast<long>(info->screenRect.bottom)) + ";";
        EXPECT_NE(cards[0].field("properties").find(bottom), std::string::npos) << cards[0].field("properties");
    }
}

TEST_F(RowInteractionTest, PointerElsewhereOnTheRowOpensNoCard) {
    HWND row = addDirectRow();
    // The second line belongs to the same row, so the row is hovered but the avatar is not.
    const auto second = element(row, res::kIdRowSecondLine);
    client::lum::hoverAt(nativeOf(row), middleOf(second.rect));
    client().pump();
    EXPECT_EQ(Session::count("command.client", {{"name", "OpenContactCard"}}), 0u);
}

TEST_F(RowInteractionTest, WithheldCallerCardCarriesOnlyTheName) {
    const char* kNames[] = {"Anonymous", "private", "Unknown"};
    std::int32_t id = 0;
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        Session::clearTranscript();
        auto contact = makeContact(name);
        // The contact has an address, yet the card must not pass it on: the expected items hold
        // text1 alone, for example {;text1=Anonymous}.
        contact->uri = "sip:someone@example.com";
        add(makeRecord(++id, contact));
        HWND row = rows().front();
        client::lum::hoverAt(nativeOf(row), middleOf(element(row, res::kIdRowAvatar).rect));
        client().pump();
        const auto cards = contactCards();
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].field("items"), std::string("{;text1=") + name + "}");
        // Ending the hover here lets the next round begin with a fresh one on its own row.
        client::lum::leave();
        client().pump();
    }
}

TEST_F(RowInteractionTest, CallerWithoutAddressCardCarriesTheNumber) {
    // These contacts have no address. The recorded number then fills the place before the first
    // semicolon, which is empty in the cards above, and a withheld name is treated like an
    // ordinary one.
    const struct {
        const char* name;
        const char* items;
    } kCases[] = {
        {"ANONYMOUS", "{PhoneNumber=+4930111;text1=ANONYMOUS}"},
        {"Carol", "{PhoneNumber=+4930111;text1=Carol}"},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Session::clearTranscript();
        auto record = makeRecord(++id, makeContact(c.name));
        record->remoteNumber = "+4930111";
        add(record);
        HWND row = rows().front();
        client::lum::hoverAt(nativeOf(row), middleOf(element(row, res::kIdRowAvatar).rect));
        client().pump();
        const auto cards = contactCards();
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].field("items"), c.items);
        client::lum::leave();
        client().pump();
    }
}

TEST_F(RowInteractionTest, LeavingTheRowHidesTheCard) {
    HWND row = addDirectRow();
    client::lum::hover(row);
    client().pump();
    client::lum::leave();
    client().pump();
    // Hiding is recorded under command.run, while opening is recorded under command.client, so
    // contactCards() would not see it.
    EXPECT_EQ(Session::count("command.run", {{"name", "HideContactCard"}}), 1u);
}

std::uint32_t opaque(COLORREF c) {
    // A COLORREF keeps red in its lowest byte, while the painted colour has alpha on top and blue
    // lowest. Red and blue change places and alpha becomes full: 0x00112233 turns into 0xFF332211.
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

TEST_F(RowInteractionTest, RowPaintsItsHoverAndSelectionBackground) {
    const struct {
        const char* name;
        bool highContrast;
        bool hovered;
        bool selected;
        std::optional<std::uint32_t> fill;  // none: nothing painted
    } kCases[] = {
        {"plain", false, false, false, std::nullopt},
        {"hovered", false, true, false, SkinColorUtils::GetThemeSkinColor(11)},
        {"selected, list without focus", false, false, true, SkinColorUtils::GetThemeSkinColor(11)},
        {"high contrast hovered", true, true, false, opaque(client::steered::getSysColor(13))},  // as the module reads it
        {"high contrast plain", true, false, false, std::nullopt},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        client::lum::setHighContrast(c.highContrast);
        HWND row = addDirectRow(++id);
        // The click selects the row, and taking the focus away afterwards leaves it selected in a
        // list without focus.
        if (c.selected) {
            client::lum::click(row);
            client::lum::setFocus(nullptr);
        }
        // The plain cases need an explicit leave, since the pointer may still be over a row from
        // an earlier step.
        if (c.hovered)
            client::lum::hover(row);
        else
            client::lum::leave();
        client().pump();
        const auto ops = client::lum::paint(row);
        // No fill means that nothing at all is painted. The continue keeps such a case from
        // reaching ops[0].
        if (!c.fill) {
            EXPECT_TRUE(ops.empty());
            continue;
        }
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops[0].kind, client::lum::PaintOp::Fill);
        EXPECT_EQ(ops[0].color, *c.fill);
    }
    // The last case leaves high contrast switched on.
    client::lum::setHighContrast(false);
}

TEST_F(RowInteractionTest, KeysOnARowMoveAndExtendTheListSelection) {
    add({makeRecord(1, makeContact("A")), makeRecord(2, makeContact("B")), makeRecord(3, makeContact("C"))});
    auto all = rows();
    ASSERT_EQ(all.size(), 3u);
    // The lambda reads the state afresh at each call, in the order of the handles taken above, so
    // the first value belongs to the top row.
    auto selected = [&] {
        std::vector<bool> s;
        for (HWND r : all) s.push_back(client::lum::inspect(r)->selected);
        return s;
    };
    client::lum::click(all[0]);
    client::lum::setFocus(all[0]);
    client().pump();
    client::lum::keyDown(VK_DOWN);
    client().pump();
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    // The first Up goes from the second row to the first; the other has no row above it and must
    // neither wrap round nor clear the selection.
    client::lum::keyDown(VK_UP);
    client::lum::keyDown(VK_UP);  // already on the first row
    client().pump();
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
    client::lum::keyDown('A', client::lum::kCtrl);
    client().pump();
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true}));
}

TEST_F(RowInteractionTest, HoverStartTellsTheRowToolbarOnce) {
    HWND row = addDirectRow();
    client::lum::hover(row);
    // The pointer moves within the row without leaving it, so this is still the same hover and
    // sends no second update.
    client::lum::hoverAt(nativeOf(row), middleOf(element(row, res::kIdRowAvatar).rect));
    client().pump();
    EXPECT_EQ(Session::count("toolbar.update"), 1u);
    client::lum::leave();
    client::lum::hover(row);
    client().pump();
    EXPECT_EQ(Session::count("toolbar.update"), 2u) << "a new hover starts over";
}

TEST_F(RowInteractionTest, ClientCallButtonReplacesTheTimeWhileHovered) {
    auto contact = makeContact("Alice");
    // The alert has to be set before the record is added, so that the row has a marker for the
    // button to displace.
    contact->presence = std::make_shared<client::PresenceData>();
    contact->presence->alert = true;
    add(makeRecord(1, contact));
    HWND row = onlyRow();
    // The click comes first because the client reports its call button for the focused row.
    client::lum::click(row);
    client().pump();
    reportCallButton(1);
    const auto button = element(row, res::kIdRowCallButton);
    EXPECT_EQ(button.tooltip, L"Call");
    EXPECT_EQ(button.forePic, static_cast<UINT>(res::kPicRowCallButton));
    EXPECT_EQ(button.picSize.cx, 32);
    EXPECT_EQ(button.picSize.cy, 32);

    client::lum::hover(row);
    client().pump();
    EXPECT_TRUE(element(row, res::kIdRowCallButton).ownVisible);
    EXPECT_FALSE(element(row, res::kIdRowTimeBox).ownVisible);
    EXPECT_FALSE(element(row, res::kIdRowAlertBox).ownVisible) << "the button takes the alert marker's place";

    client::lum::leave();
    client().pump();
    EXPECT_FALSE(element(row, res::kIdRowCallButton).ownVisible);
    EXPECT_TRUE(element(row, res::kIdRowTimeBox).ownVisible);
    EXPECT_TRUE(element(row, res::kIdRowAlertBox).ownVisible);
}

TEST_F(RowInteractionTest, OtherCallButtonModesKeepTheTime) {
    add(makeRecord(1, makeContact("Alice")));
    HWND row = onlyRow();
    client::lum::click(row);
    client().pump();
    // Mode 0 differs from the previous test's mode 1 and leaves the time in place even under the
    // pointer.
    reportCallButton(0);
    client::lum::hover(row);
    client().pump();
    EXPECT_FALSE(element(row, res::kIdRowCallButton).ownVisible);
    EXPECT_TRUE(element(row, res::kIdRowTimeBox).ownVisible);
}

TEST_F(RowInteractionTest, WithADisabledCallButtonLeavingForNoWindowKeepsTheHover) {
    add(makeRecord(1, makeContact("Alice")));
    HWND row = onlyRow();
    client::lum::click(row);
    client().pump();
    // The mode is again the one that replaces the time, but the button is disabled. Leaving then
    // neither hides the card nor takes the button away, unlike in the tests above.
    reportCallButton(1, FALSE);
    client::lum::hover(row);
    client::lum::leave();
    client().pump();
    EXPECT_EQ(Session::count("command.run", {{"name", "HideContactCard"}}), 0u);
    EXPECT_TRUE(element(row, res::kIdRowCallButton).ownVisible) << "still hovered";
}

}  // namespace
}  // namespace chtest
