// What the detail area shows for the list's selection: the blank picture, or the selected record's
// name, date, time, kind and duration; and the client's detail toolbar announced for it.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "client/win/clock.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "pluginutils/phonenumbertypesstrings.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Times here are microseconds since the Unix epoch. The Today, Yesterday and Friday expected below
// hold only for this instant, so moving it means working out those texts again.
constexpr std::int64_t kNow = 1'767'603'600'000'000;  // 2026-01-05 09:00 UTC, a Monday
// 3,600 seconds of 1,000,000 microseconds each, the same unit as kNow, so kNow - 24 * kHour is
// 09:00 on the day before.
constexpr std::int64_t kHour = 3'600'000'000;

class DetailViewTest : public PanelFixture {
protected:
    // Both settings are made in the constructor because GoogleTest calls SetUp() only afterwards,
    // so PanelFixture::SetUp() finds them in place.
    DetailViewTest() {
        m_withDetailArea = true;
        // Fixes the starting theme, so the theme test has a known "Default" to leave and come back
        // to.
        m_beforeBoot = [](Session& s) { s.services().config->set("ThemeSchema", "Default"); };
    }
    // The clock is set before the base set-up, so whatever that creates already sees the fixed
    // time. With an offset of 0 minutes, a record from 07:00 UTC is expected as 7:00 AM.
    void SetUp() override {
        client::Clock::instance().setUtcOffsetMinutes(0);
        client::Clock::instance().set(kNow);
        PanelFixture::SetUp();
    }

    HWND detail(unsigned id) const { return lumGetDlgItem(detailParent(), id); }
    // Gives an empty string for a control that cannot be inspected, just as for one without text.
    // Tests that need the colour or the accessible text inspect the control themselves and assert
    // that this worked.
    std::wstring detailText(unsigned id) const {
        auto info = client::lum::inspect(detail(id));
        return info ? info->text : std::wstring();
    }
    // Needs the blank pane visible and the content hidden, so a half-switched view does not pass.
    // A pane that cannot be inspected fails the test here as well as giving false.
    bool showsBlank() const {
        auto blank = client::lum::inspect(detail(res::kIdDetailBlankPane));
        auto content = client::lum::inspect(detail(res::kIdDetailContent));
        EXPECT_TRUE(blank && content);
        return blank && content && blank->visible && !content->visible;
    }
    // This is not the negation of showsBlank(): with both panes visible, or both hidden, each of
    // the two returns false. It records no failure itself, so the caller has to check the result.
    bool showsRecord() const {
        auto blank = client::lum::inspect(detail(res::kIdDetailBlankPane));
        auto content = client::lum::inspect(detail(res::kIdDetailContent));
        return blank && content && !blank->visible && content->visible;
    }
    // The click goes to the button inside the row, not to the row window. The pump lets the client
    // handle what the click queued before a test reads the detail view. Without modifiers the
    // click leaves this row as the only selected one; kCtrl adds it to the selection.
    void select(HWND row, unsigned modifiers = client::lum::kNone) {
        client::lum::click(lumGetDlgItem(row, res::kIdRowButton), modifiers);
        client().pump();
    }
};

TEST_F(DetailViewTest, StartsBlank) {
    ASSERT_NE(detail(res::kIdDetailContent), nullptr) << "the view is made in the client's detail area";
    EXPECT_TRUE(showsBlank());
    add({makeRecord({.id = 1, .name = "Ada Park"})});
    EXPECT_TRUE(showsBlank()) << "records alone select nothing";
}

// All records are added before the first click, so each later case also proves that the texts of
// the previously selected record are replaced.
TEST_F(DetailViewTest, SelectingOneRowShowsItsTexts) {
    struct Case {
        const char* label;
        RecordSpec spec;
        const wchar_t* name;
        const wchar_t* kind;
        const wchar_t* duration;
        const wchar_t* date;
        const wchar_t* time;
    };
    // Durations are microseconds too: 125,000,000 is 125 seconds, or 0:02:05, and 3,725,000,000 is
    // 3,725 seconds, or 1:02:05. Going back 72 hours from Monday 09:00 gives Friday 09:00, which
    // is shown by its weekday.
    const Case kCases[] = {
        {"missed today", {.id = 1, .name = "Ada Park", .callType = 1, .durationUs = 0, .startUs = kNow - 2 * kHour},
         L"Ada Park", L"Missed", L"0:00:00", L"Today", L"7:00 AM"},
        {"incoming yesterday",
         {.id = 2, .name = "Ben Ortiz", .callType = 3, .durationUs = 125'000'000, .startUs = kNow - 24 * kHour},
         L"Ben Ortiz", L"Incoming", L"0:02:05", L"Yesterday", L"9:00 AM"},
        {"outgoing on Friday",
         {.id = 3, .name = "Chloe Weber", .callType = 2, .durationUs = 3'725'000'000, .startUs = kNow - 72 * kHour},
         L"Chloe Weber", L"Outgoing", L"1:02:05", L"Friday", L"9:00 AM"},
    };
    for (const auto& c : kCases) add({makeRecord(c.spec)});
    // Asked from the skin rather than written as a number, so the expectation follows the theme's
    // own colour. One read is enough because this test does not change the theme.
    const std::uint32_t themeColor = SkinColorUtils::GetThemeSkinColor(13);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        HWND row = nullptr;
        // The row is looked up by its name, so the test does not depend on how the list orders the
        // records. The names must stay distinct, since the last match would win.
        for (HWND candidate : rows())
            if (text(candidate, res::kIdRowName) == c.name) row = candidate;
        ASSERT_NE(row, nullptr);
        select(row);
        EXPECT_TRUE(showsRecord());
        EXPECT_EQ(detailText(res::kIdDetailName), c.name);
        EXPECT_EQ(detailText(res::kIdDetailCallKind), c.kind);
        EXPECT_EQ(detailText(res::kIdDetailDuration), c.duration);
        EXPECT_EQ(detailText(res::kIdDetailDate), c.date);
        EXPECT_EQ(detailText(res::kIdDetailTime), c.time);
        auto kind = client::lum::inspect(detail(res::kIdDetailCallKind));
        ASSERT_TRUE(kind);
        // A missed call has a fixed colour of its own; incoming and outgoing calls take the theme
        // colour.
        EXPECT_EQ(kind->textColor, c.spec.callType == 1 ? 0xFFFF5C4Au : themeColor);
        auto call = client::lum::inspect(detail(res::kIdDetailCall));
        ASSERT_TRUE(call);
        EXPECT_EQ(call->accText, std::wstring(L"call with ") + c.name);
    }
}

// Only the text of the presence control is compared, not whether the control is visible.
TEST_F(DetailViewTest, PlaceholderPresenceLineIsNotShownAsAPresence) {
    add({makeRecord({.id = 1, .name = "Ada Park"})});
    select(rows()[0]);
    EXPECT_EQ(detailText(res::kIdDetailPresence), L"");
}

TEST_F(DetailViewTest, ContactWithoutNameOrNumberShowsTheGenericNumberType) {
    add({makeRecord({.id = 1, .name = "", .number = ""})});
    ASSERT_EQ(rows().size(), 1u);
    select(rows()[0]);
    const std::wstring generic = PhoneNumberTypesStrings::GetPhoneTypeString(VarnelUnified::PhoneNumberType::Other);
    // Without this check, two empty strings could match below and the test would pass without a
    // name being shown.
    ASSERT_FALSE(generic.empty());
    EXPECT_EQ(detailText(res::kIdDetailName), generic);
    // The accessible texts can be read whether or not the buttons are visible. The call and split
    // call buttons share the same text.
    const std::pair<unsigned, std::wstring> kButtons[] = {
        {res::kIdDetailAddContact, L"add " + generic + L" to contact"},
        {res::kIdDetailChat, L"chat with " + generic},
        {res::kIdDetailCall, L"call with " + generic},
        {res::kIdDetailSplitCall, L"call with " + generic},
    };
    for (const auto& [id, expected] : kButtons) {
        SCOPED_TRACE(id);
        auto info = client::lum::inspect(detail(id));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->accText, expected);
    }
}

// One case of what a caller is shown as: the row's name line, the detail view's name and the
// accessible texts of its buttons all show `shown`.
struct CallerCase {
    const char* label;
    // Name and number are std::string, not char pointers, so a case can carry an embedded NUL by
    // giving its length.
    std::string name;
    std::string number;
    std::wstring shown;
    bool withoutContact = false;  // the record's contact list is empty
};

// The cases walk the order of fallback: the contact name, then the recorded number, then the
// generic number type. "Private" with a number stays "Private", because a name is preferred even
// when it stands for a withheld caller.
TEST_F(DetailViewTest, CallerIsNamedAlikeInTheRowAndTheDetailView) {
    const std::wstring generic = PhoneNumberTypesStrings::GetPhoneTypeString(VarnelUnified::PhoneNumberType::Other);
    const CallerCase kCases[] = {
        {"contact name", "Ada Park", "+4930111", L"Ada Park"},
        {"no name: the recorded number", "", "+4930222", L"+4930222"},
        {"no name: an address as recorded", "", "sip:eve@example.org", L"sip:eve@example.org"},
        {"no name and no number", "", "", generic},
        {"record without contact: the recorded number", "", "+4930444", L"+4930444", true},
        {"record without contact or number", "", "", generic, true},
        {"withheld caller with a number", "Private", "+4930333", L"Private"},
        {"withheld caller without a number", "anonymous", "", L"anonymous"},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // Designated initializers are evaluated in order, so startUs already uses the raised id:
        // the first record starts at 08:00, the second at 07:00. The front row is then taken as
        // the record just added, so changing these times means checking that lookup too.
        auto record = makeRecord({.id = ++id, .name = c.name, .number = c.number, .startUs = kNow - id * kHour});
        // Cleared before the record is added, so the list never sees it with a contact.
        if (c.withoutContact) record->contacts->clear();
        add({record});
        ASSERT_FALSE(rows().empty());
        HWND row = rows().front();
        EXPECT_EQ(text(row, res::kIdRowName), c.shown);
        select(row);
        ASSERT_TRUE(showsRecord());
        EXPECT_EQ(detailText(res::kIdDetailName), c.shown);
        auto call = client::lum::inspect(detail(res::kIdDetailCall));
        ASSERT_TRUE(call);
        EXPECT_EQ(call->accText, L"call with " + c.shown);
    }
}

TEST_F(DetailViewTest, RemoteTextsAreCleanedAsTheRowCleansThem) {
    constexpr std::size_t kMegabyte = 1u << 20;
    // The expected cut keeps 512 characters and adds one ellipsis, 513 in all.
    const std::wstring cutAs = std::wstring(512, L'A') + L'\u2026';
    // The explicit lengths, 13 and 6, keep std::string from stopping at the NUL. Some literals are
    // split so that an escape does not swallow the digits after it, as "\0" would with "30". In
    // the invalid UTF-8 case, C3 lacks its continuation byte and FF is never valid, so each
    // becomes U+FFFD while 28 remains "(". An open U+202E is closed with U+202C.
    const CallerCase kCases[] = {
        {"embedded NUL in the name", std::string("Mallory\0Admin", 13), "+4930111", L"Mallory\uFFFDAdmin"},
        {"megabyte name", std::string(kMegabyte, 'A'), "+4930111", cutAs},
        {"unclosed right-to-left override in the name", "\xE2\x80\xAE" "gnp.exe", "", L"\u202Egnp.exe\u202C"},
        {"invalid UTF-8 in the name", "Eve\xC3\x28\xFF", "", L"Eve\uFFFD(\uFFFD"},
        {"embedded NUL in the number", "", std::string("+49\0" "30", 6), L"+49\uFFFD30"},
        {"megabyte number", "", std::string(kMegabyte, 'A'), cutAs},
        {"unclosed right-to-left override in the number", "", "\xE2\x80\xAE" "0394+", L"\u202E0394+\u202C"},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        add({makeRecord({.id = ++id, .name = c.name, .number = c.number, .startUs = kNow - id * kHour})});
        ASSERT_FALSE(rows().empty());
        HWND row = rows().front();
        select(row);
        ASSERT_TRUE(showsRecord());
        EXPECT_EQ(text(row, res::kIdRowName), c.shown);
        EXPECT_EQ(detailText(res::kIdDetailName), text(row, res::kIdRowName)) << "the same text in both places";
        auto call = client::lum::inspect(detail(res::kIdDetailCall));
        ASSERT_TRUE(call);
        EXPECT_EQ(call->accText, L"call with " + c.shown);
    }
}

TEST_F(DetailViewTest, TwoSelectedRowsBlankTheViewAndOneShowsItAgain) {
    add({makeRecord({.id = 1, .name = "Ada Park", .startUs = kNow - 2 * kHour}),
         makeRecord({.id = 2, .name = "Ben Ortiz", .startUs = kNow - kHour})});
    select(rows()[0]);
    ASSERT_TRUE(showsRecord());
    // Ctrl keeps the first row selected, so two rows are selected now; the plain click that
    // follows reduces the selection to one.
    select(rows()[1], client::lum::kCtrl);
    EXPECT_TRUE(showsBlank());
    select(rows()[1]);
    EXPECT_TRUE(showsRecord());
    EXPECT_EQ(detailText(res::kIdDetailName), text(rows()[1], res::kIdRowName));
}

TEST_F(DetailViewTest, RemovingTheSelectedRowBlanksTheView) {
    add({makeRecord({.id = 1, .name = "Ada Park", .startUs = kNow - 2 * kHour}),
         makeRecord({.id = 2, .name = "Ben Ortiz", .startUs = kNow - kHour})});
    select(rows()[0]);
    ASSERT_TRUE(showsRecord());
    const std::wstring shown = detailText(res::kIdDetailName);
    // The order of the rows is not assumed: the name on show tells which id was selected.
    const std::int32_t removed = shown == L"Ben Ortiz" ? 2 : 1;
    remove({removed});
    EXPECT_TRUE(showsBlank());
}

TEST_F(DetailViewTest, RemovingAnotherRowKeepsTheSelectedRecord) {
    add({makeRecord({.id = 1, .name = "Ada Park", .startUs = kNow - 2 * kHour}),
         makeRecord({.id = 2, .name = "Ben Ortiz", .startUs = kNow - kHour})});
    select(rows()[0]);
    const std::wstring shown = detailText(res::kIdDetailName);
    // Picks the id that is not on show, the reverse of the test above.
    remove({shown == L"Ben Ortiz" ? 1 : 2});
    EXPECT_TRUE(showsRecord());
    EXPECT_EQ(detailText(res::kIdDetailName), shown);
}

TEST_F(DetailViewTest, FirstSelectionAnnouncesTheDetailToolbarLaterOnesUpdateIt) {
    add({makeRecord({.id = 1, .name = "Ada Park", .startUs = kNow - 2 * kHour}),
         makeRecord({.id = 2, .name = "Ben Ortiz", .startUs = kNow - kHour})});
    // Drops the events of start-up and of adding the records, so only those caused by the click
    // are counted.
    Session::clearTranscript();
    select(rows()[0]);
    const auto created = Session::events("toolbar.create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].field("name"), "CallHistoryDetailViewToolbar");
    EXPECT_EQ(created[0].field("items"), "1");
    // Guards the index on the next line, where the toolbar's id is expected to be the second
    // identifier.
    ASSERT_GE(identifiers().size(), 2u);
    EXPECT_EQ(created[0].field("id"), std::to_string(identifiers()[1]));

    Session::clearTranscript();
    select(rows()[1]);
    EXPECT_TRUE(Session::events("toolbar.create").empty()) << "the toolbar is announced once";
    EXPECT_EQ(Session::count("toolbar.update", {{"name", "CallHistoryDetailViewToolbar"}, {"record", "1"}}), 1u);
}

TEST_F(DetailViewTest, AThemeChangeRecoloursTheShownKindAndKeepsABlankViewBlank) {
    // Both calls are incoming because a missed call keeps its fixed colour and would not show a
    // theme change.
    add({makeRecord({.id = 1, .name = "Ada Park", .callType = 3, .startUs = kNow - 2 * kHour}),
         makeRecord({.id = 2, .name = "Ben Ortiz", .callType = 3, .startUs = kNow - kHour})});
    select(rows()[0]);
    const std::uint32_t before = SkinColorUtils::GetThemeSkinColor(13);
    // The skin and the setting are both switched before the pump, and the new colour is read only
    // after it. The two colours must differ, or the check of the text colour would prove nothing.
    client::lum::setTheme(L"SKIN_DARK");
    services().config->set("ThemeSchema", "Dark");
    client().pump();
    const std::uint32_t after = SkinColorUtils::GetThemeSkinColor(13);
    ASSERT_NE(before, after);
    auto kind = client::lum::inspect(detail(res::kIdDetailCallKind));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->textColor, after);
    EXPECT_TRUE(showsRecord());

    // With two rows selected the view is blank, and the second theme change must not bring a
    // record back while it recolours.
    select(rows()[1], client::lum::kCtrl);
    ASSERT_TRUE(showsBlank());
    client::lum::setTheme(L"SKIN_DEFAULT");
    services().config->set("ThemeSchema", "Default");
    client().pump();
    EXPECT_TRUE(showsBlank()) << "two selected rows are not shown as one";
}

// Nothing in this test reports the actions, so selecting a record must not reveal the buttons by
// itself. Each one has to exist, or the check for hidden would have no control to look at.
TEST_F(DetailViewTest, ActionButtonsStayHiddenUntilTheClientReportsThem) {
    add({makeRecord({.id = 1, .name = "Ada Park"})});
    select(rows()[0]);
    for (unsigned id : {res::kIdDetailAddContact, res::kIdDetailChat, res::kIdDetailCall, res::kIdDetailSplitCall}) {
        SCOPED_TRACE(id);
        auto info = client::lum::inspect(detail(id));
        ASSERT_TRUE(info);
        EXPECT_FALSE(info->visible);
    }
}

}  // namespace
}  // namespace chtest
