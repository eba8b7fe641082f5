// Names, numbers, addresses and for-party texts come from the network: rows show them as text,
// never as formats, and survive whatever bytes they hold.
#include <gtest/gtest.h>

#include <string>

#include "lum/lumwindow.h"
#include "tests/item/rowfixture.h"

namespace chtest {
namespace {

// A megabyte is far past the 512 characters a row shows, so these cases check the cut and also
// that a row copes with the full length.
constexpr std::size_t kMegabyte = 1u << 20;
constexpr std::size_t kShownChars = 512;  // what a row shows of one remote text
constexpr wchar_t kEllipsis = 0x2026;

// The ellipsis comes on top of the limit: 512 copies of the character plus one, so 513 wide
// characters.
std::wstring cut(wchar_t c) { return std::wstring(kShownChars, c) + kEllipsis; }

class UntrustedTextTest : public RowFixture {};

struct TextCase {
    const char* name;
    // Held as std::string so that a NUL can sit inside the text; the NUL case passes its length, 7
    // + 1 + 5 = 13, because a plain literal would end at "Mallory".
    std::string remote;
    std::wstring shown;
};

// In the invalid UTF-8 case 0xC3 wants a continuation byte and 0x28 is none, so 0xC3 alone becomes
// U+FFFD, "(" stays, and 0xFF gives the second U+FFFD.
const TextCase kTexts[] = {
    {"format directives", "%s%n%x%d%p%%", L"%s%n%x%d%p%%"},
    {"wide format directives", "%ls%S%hs", L"%ls%S%hs"},
    {"invalid UTF-8", "Eve\xC3\x28\xFF", L"Eve\uFFFD(\uFFFD"},
    {"embedded NUL", std::string("Mallory\0Admin", 13), L"Mallory\uFFFDAdmin"},
    {"unclosed right-to-left override", "\xE2\x80\xAE" "gnp.exe", L"\u202Egnp.exe\u202C"},
    {"stray isolate end", "Trent\xE2\x81\xA9", L"Trent"},
    {"markup", "<b>Bold</b>&amp;", L"<b>Bold</b>&amp;"},
    {"megabyte", std::string(kMegabyte, 'A'), cut(L'A')},
    {"megabyte of bad bytes", std::string(kMegabyte, '\xFF'), cut(L'\uFFFD')},
};

TEST_F(UntrustedTextTest, NameLineShowsTheNameAsText) {
    std::int32_t id = 0;
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.name);
        add(makeRecord(++id, makeContact(c.remote)));
        // Reads the first row after each add, so the record just added has to be at the top; the
        // rising ids keep the records distinct.
        EXPECT_EQ(text(rows().front(), res::kIdRowName), c.shown);
    }
}

TEST_F(UntrustedTextTest, SecondLineShowsTheForPartyAsText) {
    std::int32_t id = 0;
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.name);
        auto record = makeRecord(++id, makeContact("Alice"));
        record->forParty = c.remote;
        add(record);
        // The limit applies to the for-party text alone: the duration and "For " stand in front of
        // the 512 characters and do not count against them.
        EXPECT_EQ(text(rows().front(), res::kIdRowSecondLine), L"0:01:05, For " + c.shown);
    }
}

TEST_F(UntrustedTextTest, HugeNumbersStillMatchTheirContactNumber) {
    const std::string number = "+49" + std::string(kMegabyte, '5');
    auto record = makeRecord(1, makeContact("Alice", {{PhoneNumberType::Mobile, number}}));
    // The same 1,048,579 characters stand in contact and record, so the match must yield the label
    // "Mobile"; the number itself does not appear in the line.
    record->remoteNumber = number;
    add(record);
    EXPECT_EQ(text(onlyRow(), res::kIdRowSecondLine), L"0:01:05, Mobile");
}

TEST_F(UntrustedTextTest, HugeAddressesReachTheContactCardWhole) {
    auto contact = makeContact(std::string(kMegabyte, 'N'));
    contact->uri = "sip:" + std::string(kMegabyte, 'u');
    contact->email = std::string(kMegabyte, 'e') + "@example.com";
    add(makeRecord(1, contact));
    HWND row = onlyRow();
    const RECTF avatar = element(row, res::kIdRowAvatar).rect;
    // Hovering at the middle of the avatar is what asks for the contact card; the pump afterwards
    // lets the pending work run before the events are read.
    client::lum::hoverAt(lumGetHWND(row), POINTF{(avatar.left + avatar.right) / 2, (avatar.top + avatar.bottom) / 2});
    client().pump();
    std::size_t cards = 0;
    for (const auto& e : Session::events("command.client")) {
        if (e.field("name") != "OpenContactCard") continue;
        ++cards;
        // Finding the complete address shows that the row's display cut is not applied to what the
        // card receives.
        EXPECT_NE(e.field("items").find(contact->email), std::string::npos);
    }
    // Without this count the loop would also pass when no card was requested at all.
    EXPECT_EQ(cards, 1u);
}

}  // namespace
}  // namespace chtest
