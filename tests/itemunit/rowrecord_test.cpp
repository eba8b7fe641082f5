// The row's record handling and the text it gives screen readers, on a row object of its own
// (no window): what the list would show and announce for it.
#include <gtest/gtest.h>

#include "client/services/objects.h"
#include "client/services/services.h"
#include "client/utils/processutils.h"
#include "item/orlimcallhistoryitem.h"
#include "plugin/globals.h"
#include "pluginutils/timelocalisation.h"
#include "tests/support/clientfixture.h"

namespace chtest {
namespace {

using client::ContactData;
using client::HistoryRecord;

// Records hold their start time in microseconds; this is one second in that unit.
constexpr std::int64_t kSecond = 1'000'000;
// Closes the announced text in each check below, followed by one more space. It has to match the
// row's wording letter for letter.
constexpr const wchar_t* kHint =
    L"Press Enter to call, use Shift + F10 for more option, to move the items use arrow key";

std::shared_ptr<HistoryRecord> record(VarnelUnified::Contacts contacts) {
    auto r = std::make_shared<HistoryRecord>();
    r->id = 9;
    r->callType = 1;
    r->startTime = 1'700'000'000 * kSecond;
    r->lineId = 3;
    r->contacts = std::move(contacts);
    return r;
}

// An empty argument gives a valid pointer to an empty list, which is a different case from a null
// list.
VarnelUnified::Contacts contactList(std::vector<std::shared_ptr<VarnelUnified::Contact>> contacts) {
    return std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>(std::move(contacts));
}

// Makes a new contact on each call, so a test may change its copy or compare it by identity.
std::shared_ptr<ContactData> alice() {
    auto c = std::make_shared<ContactData>();
    c->displayName = "Alice";
    c->preferredNumber = "+4930123";
    return c;
}

// The row reads the module's strings and the client's services through the module globals.
class RowObjectTest : public ClientFixture {
protected:
    void SetUp() override {
        // The base sets up first because client() and services() are used right after it.
        ClientFixture::SetUp();
        g_resourceInstance = client().module().instance();
        g_serviceFactory = &services();
    }
    void TearDown() override {
        // The screen reader flag is set through a free function and would otherwise carry over
        // into the next test. The globals are cleared before the base tears down, so they do not
        // outlive the objects they point to.
        client::setScreenReaderRunning(false);
        g_serviceFactory = nullptr;
        g_resourceInstance = nullptr;
        ClientFixture::TearDown();
    }
};

TEST_F(RowObjectTest, RecordWithoutContactsIsRefused) {
    const struct {
        const char* name;
        std::shared_ptr<HistoryRecord> refused;
    } kCases[] = {
        {"no record", nullptr},
        {"null contact list", record(nullptr)},
        {"empty contact list", record(contactList({}))},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        OrlimCallHistoryItem row;
        // A refused record leaves the row as if none had been set, which the calls below rely on.
        EXPECT_FALSE(row.SetRecord(c.refused));
        EXPECT_FALSE(row.HasRecord());
        EXPECT_FALSE(row.HasContact());
        // Nothing the panel may still call reads a record that is not there.
        row.UpdateNameText();
        row.UpdateSecondLine(L"0:00:01");
        row.UpdateTimeText();
        row.UpdateLineIcon();
        row.RefreshVisualState();
        EXPECT_EQ(row.GetStartTime(), 0);
        EXPECT_EQ(row.GetTimeText(), L"");
        std::wstring announced;
        row.GetAccessibleText(announced);
        // With nothing to say, the separators remain: one space after the name, one before the
        // time and one before the hint.
        EXPECT_EQ(announced, std::wstring(L"   ") + kHint + L" ");
    }
}

TEST_F(RowObjectTest, RecordKeepsItsFirstContact) {
    auto first = alice();
    auto second = std::make_shared<ContactData>();
    OrlimCallHistoryItem row;
    ASSERT_TRUE(row.SetRecord(record(contactList({first, second}))));
    // Comparing the shared pointers checks that the row holds the very same contact object, not an
    // equal one.
    EXPECT_EQ(row.GetContact(), first);

    OrlimCallHistoryItem missing;
    // Only a missing or empty list is refused; a list whose first entry is null is accepted and
    // yields a row without a contact.
    ASSERT_TRUE(missing.SetRecord(record(contactList({nullptr, second}))));
    EXPECT_FALSE(missing.HasContact()) << "a missing first contact is not replaced by a later one";
}

TEST_F(RowObjectTest, StartTimeIsInSecondsAndNeverNegative) {
    const struct {
        std::int64_t micros;
        std::int64_t seconds;
    } kCases[] = {{0, 0}, {1'500'000, 1}, {1'700'000'000 * kSecond + 999'999, 1'700'000'000}, {-1, 0}, {-90 * kSecond, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.micros);
        auto r = record(contactList({alice()}));
        r->startTime = c.micros;
        OrlimCallHistoryItem row;
        ASSERT_TRUE(row.SetRecord(r));
        EXPECT_EQ(row.GetStartTime(), c.seconds);
    }
}

TEST_F(RowObjectTest, CallTypeWordsAreTheModulesStrings) {
    const struct {
        std::int32_t callType;
        const wchar_t* word;
    } kCases[] = {{1, L"Missed"}, {2, L"Outgoing"}, {3, L"Incoming"}, {0, L"None"}, {4, L"None"}, {-1, L"None"}};
    // The row has no record here: the word depends on the argument alone. The values 0, 4 and -1
    // lie just outside the known kinds 1 to 3 and give "None".
    OrlimCallHistoryItem row;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.callType);
        EXPECT_EQ(row.GetCallTypeText(c.callType), c.word);
    }
}

TEST_F(RowObjectTest, AccessibleTextNamesTheCallForScreenReaders) {
    bool ignored = false;
    // Built with the module's own conversion, from seconds, so the expectation follows whatever
    // format and time zone that conversion uses.
    const std::wstring time = TimeLocalisation::ConvertDateTimeToWString(1'700'000'000, &ignored, false);
    const struct {
        const char* name;
        std::int32_t callType;
        bool multiline;
        bool screenReader;
        std::wstring announced;
    } kCases[] = {
        {"missed", 1, false, false, L"Alice +4930123 missed call  "},
        {"outgoing", 2, false, false, L"Alice +4930123 outgoing call  "},
        {"incoming", 3, false, false, L"Alice +4930123 incoming call  "},
        {"no kind", 0, false, false, L"Alice +4930123  "},
        {"unknown kind", 4, false, false, L"Alice +4930123  "},
        {"several lines", 1, true, false, L"Alice +4930123 missed call 3  "},
        {"screen reader", 3, false, true, L"Alice +4930123 incoming call " + time + L" "},
        {"both", 2, true, true, L"Alice +4930123 outgoing call 3 " + time + L" "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both switches are set in every case, also to false, so that none inherits the state of
        // the case before.
        services().telephony->setMultiline(c.multiline);
        client::setScreenReaderRunning(c.screenReader);
        auto r = record(contactList({alice()}));
        r->callType = c.callType;
        OrlimCallHistoryItem row;
        ASSERT_TRUE(row.SetRecord(r));
        row.UpdateNameText();
        std::wstring announced;
        row.GetAccessibleText(announced);
        EXPECT_EQ(announced, c.announced + kHint + L" ");
    }
}

TEST_F(RowObjectTest, AccessibleTextWithoutContactHasNoNameOrNumber) {
    OrlimCallHistoryItem row;
    ASSERT_TRUE(row.SetRecord(record(contactList({nullptr}))));
    row.UpdateNameText();
    std::wstring announced;
    row.GetAccessibleText(announced);
    // The call kind comes from the record and is still announced; the two leading blanks are the
    // separators around the empty name and number.
    EXPECT_EQ(announced, std::wstring(L"  missed call  ") + kHint + L" ");
}

TEST_F(RowObjectTest, AccessibleTextShowsRemoteTextsSafely) {
    auto contact = alice();
    // Length 4 covers "%", "s", the NUL and 0xFF; the last two each become U+FFFD.
    contact->displayName = std::string("%s\0\xFF", 4);
    contact->preferredNumber = "\xE2\x80\xAE" "321";
    OrlimCallHistoryItem row;
    ASSERT_TRUE(row.SetRecord(record(contactList({contact}))));
    row.UpdateNameText();
    std::wstring announced;
    row.GetAccessibleText(announced);
    // The override is closed right after the digits, so it does not spill into the words "missed
    // call" that follow.
    EXPECT_EQ(announced, std::wstring(L"%s\uFFFD\uFFFD \u202E321\u202C missed call  ") + kHint + L" ");
}

}  // namespace
}  // namespace chtest
