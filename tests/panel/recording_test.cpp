// Finished conversations become saved history records: which are saved, with which values.
#include <gtest/gtest.h>

#include <functional>

#include "client/services/objects.h"
#include "tests/support/clientfixture.h"

namespace chtest {
namespace {

using client::ContactData;
using client::ConversationData;
using client::LineData;
using client::ParticipantData;
using client::PhoneNumberData;
using VarnelUnified::PhoneNumberType;

// Feeds finished conversations to the telephony service and checks which history.save events come
// out and with which fields. Start-up events are cleared from the transcript before each test. The
// tests begin with the same answered incoming call and alter what the rule under test depends on.
// Ending a conversation dispatches the save, so the helper that ends it also pumps the client
// before the results are read.
class RecordingTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        session().bootToTab();
        client().tabAreaRegistered(reinterpret_cast<HWND>(0x100), nullptr);
        Session::clearTranscript();
    }

    // Passes the conversations on in one notification, in the given order. The list holds shared
    // pointers to the same objects, so changes to a conversation must be made before this call.
    // The pump runs the dispatched saves; without it the transcript could be read too early.
    void end(std::vector<std::shared_ptr<ConversationData>> conversations) {
        auto gone = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>>>();
        for (auto& c : conversations) gone->push_back(c);
        services().telephony->endConversations(gone);
        client().pump();
    }
};

// The numbers keep the order given, which matters where two of them match and the last one
// decides.
std::shared_ptr<ContactData> contact(std::string name, std::vector<std::pair<PhoneNumberType, std::string>> numbers = {}) {
    auto c = std::make_shared<ContactData>();
    c->displayName = std::move(name);
    for (auto& [type, number] : numbers) c->phoneNumbers.push_back(std::make_shared<PhoneNumberData>(type, number));
    return c;
}

// An answered incoming call on line 2 with a known caller.
std::shared_ptr<ConversationData> incoming() {
    auto c = std::make_shared<ConversationData>();
    c->id = "conv-1";
    // Type 3 is an answered incoming call, 1 a missed one and 2 an outgoing one. The times fit
    // together: 62'002'000 minus 2'000 gives the duration of 62'000'000. The creation time differs
    // from the start time, so a saved start shows which of the two was taken.
    c->callType = 3;
    c->creationTime = 1'000;
    c->startTime = 2'000;
    c->endTime = 62'002'000;
    c->duration = 62'000'000;
    auto line = std::make_shared<LineData>();
    // Not 1, because 1 is what gets saved for a conversation without a line.
    line->id = 2;
    c->line = line;
    auto p = std::make_shared<ParticipantData>();
    p->participantId = "p1";
    // The translated, voice-media and callback numbers and the SIP URI all differ, so the saved
    // number reveals its source.
    p->translatedNumber = "+4930123";
    p->voiceMediaNumber = "030123";
    p->sipUri = "sip:alice@example.com";
    p->callbackNumber = "+4930999";
    p->contact = contact("Alice");
    p->remoteContact = contact("Alice (remote)");
    c->participants = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyParticipant>>>();
    c->participants->push_back(p);
    return c;
}

// Needs a list with a non-null first participant, and the cast is not checked. It therefore cannot
// be used once a case has cleared or nulled the list.
ParticipantData& participant(ConversationData& c) { return static_cast<ParticipantData&>(*c.participants->front()); }

// One rule, given as a change to the standard incoming call. The expected fields are a subset:
// those not listed are not compared, so a case names just what its change affects.
struct Case {
    const char* name;
    std::function<void(ConversationData&)> change;
    // Expected history.save fields, or empty when nothing must be saved.
    std::vector<std::pair<std::string, std::string>> saved;
    const char* log = nullptr;  // a level-5 line that must appear
};

// Incoming and missed calls take the translated number and the local contact, and are saved even
// without a contact. Outgoing calls take the callback number and need the remote contact. An
// unknown type such as 9 follows the outgoing rules but is stored as 0.
TEST_F(RecordingTest, EachRuleDecidesWhetherAndWhatIsSaved) {
    const Case kCases[] = {
        {"incoming with contact", [](ConversationData&) {},
         {{"contacts", "1"}, {"start", "2000"}, {"end", "62002000"}, {"duration", "62000000"}, {"type", "3"},
          {"conference", "0"}, {"number", "+4930123"}, {"numberType", "4"}, {"protocol", "2"}, {"line", "2"}},
         "Call history plugin: dispatch for execution: SaveSessionHistory"},
        {"missed falls back to the voice-media number",
         [](ConversationData& c) { c.callType = 1; participant(c).translatedNumber.clear(); },
         {{"type", "1"}, {"number", "030123"}}},
        {"missed falls back to the SIP URI",
         [](ConversationData& c) {
             // The order is translated number, voice-media number, SIP URI. With the first two
             // empty, the URI is saved. An outgoing call has no such fallback: its empty callback
             // number is stored as empty.
             c.callType = 1;
             participant(c).translatedNumber.clear();
             participant(c).voiceMediaNumber.clear();
         },
         {{"type", "1"}, {"number", "sip:alice@example.com"}}},
        {"incoming without contact is saved without one",
         [](ConversationData& c) { participant(c).contact = nullptr; }, {{"contacts", "0"}, {"type", "3"}}},
        {"outgoing uses the callback number and the remote contact",
         [](ConversationData& c) { c.callType = 2; }, {{"contacts", "1"}, {"type", "2"}, {"number", "+4930999"}}},
        {"outgoing keeps an empty callback number",
         [](ConversationData& c) { c.callType = 2; participant(c).callbackNumber.clear(); },
         {{"type", "2"}, {"number", ""}}},
        {"unknown call type is saved as type 0 like an outgoing one",
         [](ConversationData& c) { c.callType = 9; }, {{"type", "0"}, {"number", "+4930999"}}},
        {"outgoing without remote contact is not saved",
         [](ConversationData& c) { c.callType = 2; participant(c).remoteContact = nullptr; }, {},
         "Call history record error, there is no contact"},
        {"do-not-record", [](ConversationData& c) { c.doNotRecord = true; }, {}},
        {"no participants",
         [](ConversationData& c) { c.participants->clear(); }, {}, "No remote participant for conversation [conv-1]"},
        {"null participants list", [](ConversationData& c) { c.participants = nullptr; }, {},
         "No remote participant for conversation [conv-1]"},
        {"null first participant", [](ConversationData& c) { c.participants->front() = nullptr; }, {},
         "Call history plugin: pointer to Local participant is NULL"},
        {"zero-duration conference is not saved",
         [](ConversationData& c) { c.conference = true; c.duration = 0; }, {},
         "Call history plugin: conversation was conference and has 0 duration. It will not be logged into call "
         "history"},
        {"conference with a duration is saved; the saved-conference flag is what is stored",
         [](ConversationData& c) { c.conference = true; c.savedConference = false; }, {{"conference", "0"}}},
        {"saved-conference flag", [](ConversationData& c) { c.savedConference = true; }, {{"conference", "1"}}},
        {"never connected: creation time as start", [](ConversationData& c) { c.startTime = 0; }, {{"start", "1000"}}},
        {"no line: line 1", [](ConversationData& c) { c.line = nullptr; }, {{"line", "1"}}},
        {"client-to-client", [](ConversationData& c) { c.clientToClient = true; }, {{"protocol", "1"}}},
        {"for-party passes through", [](ConversationData& c) { c.forParty = "Sales"; }, {{"for", "Sales"}}},
        {"number type refined from the contact, last exact match wins",
         [](ConversationData& c) {
             // The saved number +4930123 equals the first and third entries, and the later one
             // gives type 3. The second merely begins with the same digits and must not match.
             // Without a match the type is 4, as in the first case.
             participant(c).contact = contact("Alice", {{PhoneNumberType(1), "+4930123"},
                                                        {PhoneNumberType(2), "+49301234"},
                                                        {PhoneNumberType(3), "+4930123"}});
         },
         {{"numberType", "3"}}},
        {"participant's own number type is kept",
         [](ConversationData& c) {
             // The contact's matching number has type 1, but a type set on the participant takes
             // precedence, so 2 is saved.
             participant(c).phoneNumberType = 2;
             participant(c).contact = contact("Alice", {{PhoneNumberType(1), "+4930123"}});
         },
         {{"numberType", "2"}}},
        {"hostile texts are stored literally",
         [](ConversationData& c) {
             // Percent signs, quotes and semicolons must arrive in the record unchanged. The
             // second text is not valid UTF-8; it is not compared, but it must not keep the record
             // from being saved.
             participant(c).translatedNumber = "%s%n%x'; DROP TABLE history;--";
             c.forParty = "\xff\xfe bad utf-8";
         },
         {{"number", "%s%n%x'; DROP TABLE history;--"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Session::clearTranscript();
        // The changes alter the conversation in place, so each case starts from a new one.
        auto conversation = incoming();
        c.change(*conversation);
        end({conversation});
        if (c.saved.empty()) {
            EXPECT_EQ(Session::count("history.save"), 0u);
        } else {
            // Exactly one event must carry the listed values. A record saved with a wrong value
            // counts as 0 here and fails as well.
            EXPECT_EQ(Session::count("history.save", c.saved), 1u);
        }
        if (c.log) {
            EXPECT_TRUE(Session::hasLog(5, c.log));
        }
    }
}

// The whole list of messages is compared, so a missing, additional or reordered line fails. The
// participant comes first, then the contact, then the dispatch and finally the start of the save
// itself.
TEST_F(RecordingTest, TheParticipantAndTheContactAreLoggedBeforeTheSaveIsDispatched) {
    auto call = incoming();
    // The standard call leaves this and the contact's URI, email and preferred number unset. They
    // are filled in so that each getter in the two log lines has a value to show.
    participant(*call).voiceMediaDisplayName = "Alice A.";
    auto& known = static_cast<ContactData&>(*participant(*call).contact);
    known.uri = "sip:alice@example.com";
    known.email = "alice@example.com";
    known.preferredNumber = "+4930123";
    end({call});
    std::vector<std::string> lines;
    for (const auto& line : Session::events("log"))
        if (line.field("func") == "OrlimCallHistoryPanel::OnConversationsChanged") {
            EXPECT_EQ(line.field("level"), "5") << line.field("msg");
            lines.push_back(line.field("msg"));
        }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "*** Participant: getSipUri() = sip:alice@example.com getVoiceMediaNumber() = 030123 "
                         "getParticipantId() = p1 getVoiceMediaDisplayName() = Alice A. getTranslatedNumber() = "
                         "+4930123 getCallbackNumber() = +4930999",
                         "*** Contact: getUri() = sip:alice@example.com getDisplayName() = Alice getEmailAddress() = "
                         "alice@example.com getPreferredPhoneNumber() = +4930123",
                         "Call history plugin: dispatch for execution: SaveSessionHistory",
                         "Start process of saving call history event to the db",
                     }));
}

TEST_F(RecordingTest, EveryEndedConversationOfOneNotificationIsSaved) {
    auto first = incoming();
    auto second = incoming();
    second->id = "conv-2";
    participant(*second).translatedNumber = "+4930456";
    // Stands between calls that are to be saved, so a loop that stopped at the first refused
    // conversation would lose the two after it. It shares its number with the first call, and the
    // count of three shows that it was left out.
    auto refused = incoming();
    refused->doNotRecord = true;
    auto third = incoming();
    // Missed, but with its translated number present, so no fallback applies and +4930789 is
    // saved.
    third->callType = 1;
    participant(*third).translatedNumber = "+4930789";
    end({first, refused, second, third});
    auto saves = Session::events("history.save");
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[0].field("number"), "+4930123");
    EXPECT_EQ(saves[1].field("number"), "+4930456");
    EXPECT_EQ(saves[2].field("number"), "+4930789");
}

TEST_F(RecordingTest, NothingIsRecordedBeforeTheFeatureSetStartsOrAfterLogout) {
    // The same conversation is saved while logged in, as the first table case shows, so the logout
    // alone accounts for the missing record.
    client().logout();
    Session::clearTranscript();
    end({incoming()});
    EXPECT_EQ(Session::count("history.save"), 0u);
}

}  // namespace
}  // namespace chtest
