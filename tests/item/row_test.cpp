// What one row of the Recents list shows for its record: name, second line, time, call kind, line,
// colours, and the traces of its creation and end.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "lum/skincolorutils.h"
#include "pluginutils/phonenumbertypesstrings.h"
#include "pluginutils/timelocalisation.h"
#include "tests/item/rowfixture.h"

namespace chtest {
namespace {

class RowTest : public RowFixture {};

TEST_F(RowTest, CreationAndEndAreTraced) {
    // The transcript is empty at this point, so the single creation trace can be put down to this
    // record.
    add(makeRecord(7, makeContact("Alice")));
    remove(7);
    EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryItem::Init"},
                                        {"msg", "[Orlim]-[UI_DISPLAY]-[WINDOW_ON]-[50108]-[Call history item created]"}}),
              1u);
    EXPECT_EQ(Session::count("log.ui", {{"func", "OrlimCallHistoryItem::OnDestroy"},
                                        {"msg", "[Orlim]-[UI_DISPLAY]-[WINDOW_OFF]-[50108]-[Call history item destroyed]"}}),
              1u);
    EXPECT_TRUE(rows().empty());
}

// One case of the second line. The change is applied to a fresh record and its contact before the
// row exists, and shown is the complete expected text, not a part of it.
struct SecondLineCase {
    const char* name;
    std::function<void(HistoryRecord&, ContactData&)> change;
    std::wstring shown;
};

// Expected type names come from PhoneNumberTypesStrings, so the cases check which type is chosen
// and not how it is worded.
std::wstring typeText(PhoneNumberType type) { return PhoneNumberTypesStrings::GetPhoneTypeString(type); }

TEST_F(RowTest, SecondLineShowsDurationAndNumberDetail) {
    const std::wstring generic = typeText(PhoneNumberType::Other);
    // makeRecord gives each case 65 seconds, hence 0:01:05. The durations at the end of the table
    // are in microseconds: 359,999 seconds are 99 hours, 59 minutes and 59 seconds, the longest
    // time shown as it is. From 360,000 seconds, a full hundred hours, the text stays at 99:99:99.
    // 3,599,999,999 microseconds are cut to 3,599 seconds and not rounded up to an hour.
    const SecondLineCase kCases[] = {
        {"no matching number", [](HistoryRecord& r, ContactData&) { r.remoteNumber = "+4930111"; },
         L"0:01:05, " + generic},
        {"matching number gives its type",
         [](HistoryRecord& r, ContactData& c) {
             r.remoteNumber = "+4930111";
             // The type comes from the contact's entry whose number equals the recorded one;
             // without such an entry the generic type is shown.
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Mobile, "+4930111"));
         },
         L"0:01:05, " + typeText(PhoneNumberType::Mobile)},
        {"first match wins",
         [](HistoryRecord& r, ContactData& c) {
             r.remoteNumber = "+4930111";
             // This entry does not match and is passed over. Work and Mobile both match, and Work
             // wins by standing earlier in the list.
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Home, "+4930999"));
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Work, "+4930111"));
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Mobile, "+4930111"));
         },
         L"0:01:05, " + typeText(PhoneNumberType::Work)},
        {"address equal ignoring case",
         [](HistoryRecord& r, ContactData& c) {
             // The recorded address and the contact's differ in case alone, so an exact comparison
             // would fall back to the generic type.
             r.remoteNumber = "SIP:Bob@Example.COM";
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Home, "sip:bob@example.com"));
         },
         L"0:01:05, " + typeText(PhoneNumberType::Home)},
        {"for-party without match", [](HistoryRecord& r, ContactData&) { r.forParty = "Reception"; },
         L"0:01:05, For Reception"},
        {"for-party and matching type",
         [](HistoryRecord& r, ContactData& c) {
             // With both parts known, the party stands before the number type.
             r.forParty = "Reception";
             r.remoteNumber = "+4930111";
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Work, "+4930111"));
         },
         L"0:01:05, For Reception, " + typeText(PhoneNumberType::Work)},
        {"for-party and matching generic type",
         [](HistoryRecord& r, ContactData& c) {
             r.forParty = "Reception";
             r.remoteNumber = "+4930111";
             // The number matches, but its type is the generic one, which adds nothing beside a
             // party. Without a party the same text is shown as the fallback.
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Other, "+4930111"));
         },
         L"0:01:05, For Reception"},
        {"empty remote number never matches",
         [](HistoryRecord& r, ContactData& c) {
             // Two empty strings are equal, so a plain comparison would wrongly report Mobile. An
             // empty recorded number has to be ruled out before the search.
             r.remoteNumber = "";
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Mobile, ""));
         },
         L"0:01:05, " + generic},
        {"client-to-client call",
         [](HistoryRecord& r, ContactData& c) {
             // The protocol type outranks the rest: party and matching number are both set here,
             // and neither appears.
             r.protocolType = 1;
             r.forParty = "Reception";
             r.remoteNumber = "+4930111";
             c.phoneNumbers.push_back(std::make_shared<PhoneNumberData>(PhoneNumberType::Mobile, "+4930111"));
         },
         L"0:01:05, Orlim Call"},
        {"zero duration", [](HistoryRecord& r, ContactData&) { r.duration = 0; }, L"0:00:00, " + generic},
        {"just under a hundred hours", [](HistoryRecord& r, ContactData&) { r.duration = 359'999 * kSecond; },
         L"99:59:59, " + generic},
        {"a hundred hours", [](HistoryRecord& r, ContactData&) { r.duration = 360'000 * kSecond; },
         L"99:99:99, " + generic},
        {"sub-second rest is dropped", [](HistoryRecord& r, ContactData&) { r.duration = 3'599'999'999; },
         L"0:59:59, " + generic},
    };
    // Rows of earlier cases stay in the list, so each record gets an id of its own, beginning with
    // 101.
    std::int32_t id = 100;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto contact = makeContact("Alice");
        auto record = makeRecord(++id, contact);
        // The record already holds this contact by shared pointer, so changes to either reach the
        // row, provided they are made before the record is added.
        c.change(*record, *contact);
        add(record);
        // front() on an empty vector is undefined, so the case must stop here if no row came up.
        ASSERT_FALSE(rows().empty());
        EXPECT_EQ(text(rows().front(), res::kIdRowSecondLine), c.shown);
    }
}

TEST_F(RowTest, PlaceholderContactIsNamedByTheRecordedNumber) {
    auto record = makeRecord(5, nullptr);  // empty contact list: the panel makes a placeholder contact
    // The party is set as well to show that it goes to the second line and is not taken for the
    // name. The placeholder has no matching number, so no type follows it.
    record->forParty = "Sales";
    record->remoteNumber = "+4930999";
    add(record);
    HWND row = onlyRow();
    EXPECT_EQ(text(row, res::kIdRowSecondLine), L"0:01:05, For Sales");
    EXPECT_EQ(text(row, res::kIdRowName), L"+4930999");
}

TEST_F(RowTest, NameLineShowsTheContactFromTheStart) {
    // There is no refreshRows() here: the name has to be right as soon as the row is created.
    add(makeRecord(3, makeContact("Alice Example")));
    EXPECT_EQ(text(onlyRow(), res::kIdRowName), L"Alice Example") << "never the layout's sample name";
}

TEST_F(RowTest, RowWithoutContactShowsTheGenericTypeAsName) {
    auto record = makeRecord(3, nullptr);
    // The list is not empty now, so no placeholder steps in as in the test above, and the name
    // falls back to the generic type's text.
    record->contacts->push_back(nullptr);
    add(record);
    EXPECT_EQ(text(onlyRow(), res::kIdRowName), PhoneNumberTypesStrings::GetPhoneTypeString(PhoneNumberType::Other));
}

TEST_F(RowTest, TimeTextIsTheClientsFormOfTheStartTime) {
    // The clock is read once, so the four starts of a minute, a day, three days and forty days ago
    // share one base.
    const std::int64_t now = client::Clock::instance().nowSeconds();
    const std::int64_t kStarts[] = {now - 60, now - 86'400, now - 3 * 86'400, now - 40 * 86'400};
    std::int32_t id = 0;
    for (std::int64_t start : kStarts) {
        SCOPED_TRACE(start);
        auto record = makeRecord(++id, makeContact("Alice"));
        // The record counts in microseconds and the conversion in seconds. The extra 123,456
        // microseconds check that the row drops the part below a second.
        record->startTime = start * kSecond + 123'456;
        add(record);
        bool ignored = false;
        // Each start lies further back than the one before, yet the new row is read from the top.
        // The test thus relies on the list putting the latest added record first, whatever its
        // start time.
        EXPECT_EQ(text(rows().front(), res::kIdRowTime), TimeLocalisation::ConvertDateTimeToWString(start, &ignored, false));
    }
}

TEST_F(RowTest, MissedCallsAreNamedInTheMissedColour) {
    // Call type 1 is the missed call. The others, 0 included, share the normal name colour.
    const struct {
        std::int32_t callType;
        int themeColor;
    } kCases[] = {{1, 26}, {2, 13}, {3, 13}, {0, 13}};
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.callType);
        add(makeRecord(++id, makeContact("Alice"), c.callType));
        EXPECT_EQ(element(rows().front(), res::kIdRowName).textColor, SkinColorUtils::GetThemeSkinColor(c.themeColor));
    }
}

TEST_F(RowTest, OnlyOutgoingCallsGetTheCallKindPicture) {
    // A picture of 0 means none. Type 4 lies beyond the types used elsewhere in these tests and
    // must not be given the outgoing picture.
    const struct {
        std::int32_t callType;
        UINT picture;
    } kCases[] = {{2, static_cast<UINT>(res::kPicCallOutgoing)}, {1, 0}, {3, 0}, {0, 0}, {4, 0}};
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.callType);
        add(makeRecord(++id, makeContact("Alice"), c.callType));
        EXPECT_EQ(element(rows().front(), res::kIdRowKindIndicator).bkPic, c.picture);
    }
}

TEST_F(RowTest, SingleLineClientShowsNoLineIndicator) {
    auto record = makeRecord(1, makeContact("Alice"));
    // The line is set on purpose: without multiline mode it must not show, even though the record
    // carries it.
    record->lineId = 3;
    add(record);
    const auto line = element(onlyRow(), res::kIdRowLineIndicator);
    EXPECT_FALSE(line.ownVisible);
    EXPECT_EQ(line.bkPic, 0u);
}

TEST_F(RowTest, TheCallButtonStaysHiddenWhileNoClientButtonReplacesTheTime) {
    add(makeRecord(1, makeContact("Alice")));
    HWND row = onlyRow();
    // No call button has been reported, so the hover alone must not swap the time for an empty
    // button.
    client::lum::hover(row);
    client().pump();
    EXPECT_TRUE(element(row, res::kIdRowTimeBox).ownVisible);
    EXPECT_FALSE(element(row, res::kIdRowCallButton).ownVisible);
}

class MultilineRowTest : public RowFixture {
protected:
    // The base set-up calls this before it boots to the tab, so the panel finds multiline mode
    // already on when it is created.
    void beforeTab() override { services().telephony->setMultiline(true); }
};

TEST_F(MultilineRowTest, LineIndicatorShowsTheRecordsLine) {
    const struct {
        std::uint32_t line;
        int picture;
    } kCases[] = {
        {0, res::kPicLineUnknown},  {1, res::kPicLine1Normal}, {2, res::kPicLine2Normal}, {3, res::kPicLine3Normal},
        {4, res::kPicLine4Normal},  {5, res::kPicLine5Normal}, {6, res::kPicLine6Normal}, {7, res::kPicLine7Normal},
        {8, res::kPicLine8Normal},  {9, res::kPicLineUnknown}, {4'000'000'000u, res::kPicLineUnknown},
    };
    std::int32_t id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        auto record = makeRecord(++id, makeContact("Alice"));
        record->lineId = c.line;
        add(record);
        const auto indicator = element(rows().front(), res::kIdRowLineIndicator);
        EXPECT_EQ(indicator.bkPic, static_cast<UINT>(c.picture));
        // An unknown line still shows its indicator; it is not hidden like the one of a
        // single-line client.
        EXPECT_TRUE(indicator.ownVisible);
    }
}

TEST_F(MultilineRowTest, ClientToClientCallsNeverShowALine) {
    auto record = makeRecord(1, makeContact("Alice"));
    record->lineId = 2;
    // A valid line and multiline mode would normally bring up the indicator, but the protocol type
    // suppresses it.
    record->protocolType = 1;
    add(record);
    const auto indicator = element(onlyRow(), res::kIdRowLineIndicator);
    EXPECT_EQ(indicator.bkPic, 0u);
    EXPECT_FALSE(indicator.ownVisible);
}

// A refresh of the rows while the pointer stays where it is: the client's notice that its lines changed.
void linesChanged(client::StandInClient& client) {
    auto* events = client.query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
    // A failed ASSERT returns from this helper alone, and the calling test carries on.
    ASSERT_NE(events, nullptr);
    events->onLinesChanged();
    // The query hands over a reference that the caller has to release.
    events->Release();
    client.pump();
}

TEST_F(MultilineRowTest, ARefreshAfterTheCallButtonTookTheHoverSetsTheHoveredRowsLineIndicator) {
    auto record = makeRecord(1, makeContact("Alice"));
    record->lineId = 2;
    add(record);
    refreshRows();
    HWND row = onlyRow();
    // The order matters: the click gives the row the focus the button report needs, and the hover
    // begins while no button is known. The refresh must therefore apply the new button to a hover
    // already under way.
    client::lum::click(row);
    client::lum::hover(row);
    client().pump();
    // The line has to be visible first, or its absence after the refresh would prove nothing.
    ASSERT_TRUE(element(row, res::kIdRowLineIndicator).ownVisible);
    reportCallButton(1);  // from now on the client's button replaces the time while the row is hovered
    linesChanged(client());
    EXPECT_FALSE(element(row, res::kIdRowLineIndicator).ownVisible) << "the hovered row's line gives way to the button";
    client::lum::leave();
    client().pump();
    EXPECT_TRUE(element(row, res::kIdRowLineIndicator).ownVisible);
}

// Rows refreshed before the client's line mode changes take the new mode at the refresh that follows
// it, also those a filter hid meanwhile, when a later filter change shows them again.
class LineModeRowTest : public RowFixture {
protected:
    void setLineMode(bool multiline) {
        // The service is switched before the notice goes out, so that a listener asking it in
        // reply finds the new mode and lines.
        services().telephony->setMultiline(multiline);
        if (multiline) services().telephony->setLines({line(1), line(2)});
        auto* events = client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
        ASSERT_NE(events, nullptr);
        if (multiline) events->onMultilineAvailable();
        else events->onMultilineUnavailable();
        events->Release();
        client().pump();
    }
    static std::shared_ptr<client::LineData> line(std::uint32_t id) {
        auto l = std::make_shared<client::LineData>();
        l->id = id;
        l->label = "Line " + std::to_string(id);
        l->status = 1;
        return l;
    }
    // Per row by name: "hidden", or the line picture it shows ("line 0" for none).
    std::map<std::wstring, std::string> look() const {
        std::map<std::wstring, std::string> seen;
        // rows() also returns rows that a filter has hidden, which is why they can be reported as
        // hidden and not just be missing.
        for (HWND row : rows()) {
            const auto info = client::lum::inspect(row);
            const auto indicator = element(row, res::kIdRowLineIndicator);
            std::string what = "hidden";
            if (info && info->ownVisible) what = "line " + std::to_string(indicator.ownVisible ? indicator.bkPic : 0u);
            // The name is the key, so the records of a test need different names, or one row would
            // overwrite another.
            seen[text(row, res::kIdRowName)] = what;
        }
        return seen;
    }
};

TEST_F(LineModeRowTest, RowsTakeTheLineModeAtTheRefreshAfterItChangedEvenWhenAFilterHidThem) {
    auto record = [](std::int32_t id, const char* name, std::int32_t callType, std::uint32_t lineId) {
        auto r = makeRecord(id, makeContact(name), callType);
        r->lineId = lineId;
        return r;
    };
    add({record(1, "In One", 3, 1), record(2, "Missed Two", 1, 2), record(3, "In Two", 3, 2)});
    // This pass brings the rows up to date in single-line mode, so that they hold an outdated
    // state once the mode changes.
    refreshRows();
    const std::string one = "line " + std::to_string(res::kPicLine1Normal);
    const std::string two = "line " + std::to_string(res::kPicLine2Normal);
    struct Step {
        const char* what;
        std::function<void()> run;
        std::map<std::wstring, std::string> look;
    };
    // The steps build on each other, each starting from the filter and line mode the previous one
    // left, so they cannot be reordered or run singly.
    const Step kSteps[] = {
        {"refreshed on one line", [] {}, {{L"In One", "line 0"}, {L"Missed Two", "line 0"}, {L"In Two", "line 0"}}},
        {"missed calls only, then several lines",
         [this] {
             // The filter comes before the mode change, so both incoming rows are hidden when the
             // notice arrives. The next step shows whether they caught up.
             chooseKind(res::kIdKindItemMissed);
             setLineMode(true);
         },
         {{L"In One", "hidden"}, {L"Missed Two", two}, {L"In Two", "hidden"}}},
        {"every call again", [this] { chooseKind(res::kIdKindItemAll); },
         {{L"In One", one}, {L"Missed Two", two}, {L"In Two", two}}},
        {"missed calls only, then one line",
         [this] {
             // The same order in the other direction: the hidden rows now have to lose their
             // pictures when they come back.
             chooseKind(res::kIdKindItemMissed);
             setLineMode(false);
         },
         {{L"In One", "hidden"}, {L"Missed Two", "line 0"}, {L"In Two", "hidden"}}},
        {"every call again", [this] { chooseKind(res::kIdKindItemAll); },
         {{L"In One", "line 0"}, {L"Missed Two", "line 0"}, {L"In Two", "line 0"}}},
        {"several lines with every call shown", [this] { setLineMode(true); },
         {{L"In One", one}, {L"Missed Two", two}, {L"In Two", two}}},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.run();
        // Whole maps are compared, so a missing or surplus row fails the step just as a wrong
        // picture does.
        EXPECT_EQ(look(), step.look);
    }
}

}  // namespace
}  // namespace chtest
