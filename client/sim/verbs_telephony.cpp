// The telephony service as the client's phone system drives it: connection status, lines,
// multiline, the primary line, and finished conversations (which the plug-in records).
#include "client/record/transcript.h"
#include "client/sim/party.h"
#include "client/sim/runner.h"
#include "client/win/clock.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"

namespace chsim {
namespace {

// Returns a shared pointer, so the service stays alive for as long as the handler holds it. It may
// be null; handlers test it and answer with noTelephony().
std::shared_ptr<client::TelephonyServiceImpl> telephony(Runner& runner) { return runner.services().telephony; }

Outcome noTelephony() { return Outcome::error("the client has no telephony service"); }

// Tells the plug-in through its multiline sink, when it answers it.
void tellMultiline(Runner& runner, HRESULT (STDMETHODCALLTYPE IOrlimMultilineEvents::*operation)(), const char* name) {
    // Recorded before the sink is looked up, so the transcript holds the event even when the
    // plug-in offers no multiline sink. In that case nothing is called and nothing is settled.
    client::record("client.multiline", {{"event", name}});
    auto* sink = runner.client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
    if (!sink) return;
    (sink->*operation)();
    // Gives back the reference that query() obtained; leaving this out would keep the plug-in
    // object alive. The sink's own HRESULT is not looked at, unlike the answers in the lifecycle
    // verbs.
    sink->Release();
    runner.settle();
}

Outcome doConnection(Runner& runner, const Step& step) {
    // The index is the status number: "idle" is 0, "connected" is 2, "connectionterminated" is 5.
    // The words are all lower case while the verb declares spellings such as connectedInKELBMode,
    // so a match depends on choice() handing back the lower-case form.
    static const char* const kNames[] = {"idle", "connecting", "connected", "connectedinkelbmode", "disconnected",
                                         "connectionterminated"};
    auto t = telephony(runner);
    if (!t) return noTelephony();
    std::string word = step.args.choice("STATUS");
    for (std::int32_t i = 0; i < 6; ++i)
        if (word == kNames[i]) {
            // Written before the status is set, so that the cause stands in the transcript ahead
            // of anything the change sets off.
            client::record("client.connection", {{"status", std::to_string(i)}});
            t->setConnectionStatus(i);
        }
    runner.settle();
    return Outcome::ok();
}

// Builds a new list for the caller to change and hand back through setLines. The list is a copy
// but the LineData objects in it are shared with the service, so callers swap or drop entries
// instead of editing them. A service without a list gives an empty result.
std::vector<std::shared_ptr<client::LineData>> currentLines(client::TelephonyServiceImpl& t) {
    std::vector<std::shared_ptr<client::LineData>> lines;
    if (auto known = t.getLines())
        for (const auto& line : *known)
            if (auto data = std::dynamic_pointer_cast<client::LineData>(line)) lines.push_back(data);
    return lines;
}

// With notify=off the client's lines change silently and the plug-in gets no event. Called after
// setLines, so a plug-in that reads the lines from inside the event finds the new ones.
void linesChanged(Runner& runner, const Step& step) {
    if (step.args.on("notify", true)) tellMultiline(runner, &IOrlimMultilineEvents::onLinesChanged, "linesChanged");
}

Outcome doLineAdd(Runner& runner, const Step& step) {
    auto t = telephony(runner);
    if (!t) return noTelephony();
    auto id = step.args.number("ID");
    // Zero is refused as well as anything beyond 32 bits, so the cast below cannot change the id.
    if (id <= 0 || id > 0xFFFFFFFFLL) return Outcome::error("line add: ID must be between 1 and 4294967295");
    auto lines = currentLines(*t);
    auto line = std::make_shared<client::LineData>();
    line->id = static_cast<std::uint32_t>(id);
    line->label = step.args.text("label");
    line->description = step.args.text("description", "Line " + std::to_string(id));
    line->number = step.args.text("number");
    line->status = static_cast<std::int32_t>(step.args.number("status", 0));
    // Remembers whether the loop found the id, so a known line is not added a second time at the
    // end.
    bool replaced = false;
    for (auto& existing : lines)
        if (existing->id == line->id) {
            existing = line;  // keeps its place in the client's order
            replaced = true;
        }
    if (!replaced) lines.push_back(line);
    client::record("client.line", {{"id", std::to_string(line->id)},
                                   {"label", line->label},
                                   {"description", line->description},
                                   {"number", line->number},
                                   {"status", std::to_string(line->status)}});
    // The local list is given away here. The new line was recorded from its own pointer, which
    // does not depend on the list.
    t->setLines(std::move(lines));
    linesChanged(runner, step);
    return Outcome::ok();
}

Outcome doLineRemove(Runner& runner, const Step& step) {
    auto t = telephony(runner);
    if (!t) return noTelephony();
    auto lines = currentLines(*t);
    auto id = static_cast<std::uint32_t>(step.args.number("ID"));
    // The size before the erase is the only sign of whether a line matched. If it has not changed,
    // the step fails before anything is recorded, set or announced.
    auto before = lines.size();
    std::erase_if(lines, [&](const auto& line) { return line->id == id; });
    if (lines.size() == before) return Outcome::error("line remove: the client has no line " + std::to_string(id));
    client::record("client.line", {{"id", std::to_string(id)}, {"removed", "1"}});
    t->setLines(std::move(lines));
    linesChanged(runner, step);
    return Outcome::ok();
}

// Only on and off change the service's mode, and they do so before the event goes out, so the
// plug-in sees the new mode if it asks during the call. The other two words send an event and
// leave the mode alone.
Outcome doMultiline(Runner& runner, const Step& step) {
    auto t = telephony(runner);
    if (!t) return noTelephony();
    std::string state = step.args.choice("STATE");
    if (state == "on") {
        t->setMultiline(true);
        tellMultiline(runner, &IOrlimMultilineEvents::onMultilineEnabled, "enabled");
    } else if (state == "off") {
        t->setMultiline(false);
        tellMultiline(runner, &IOrlimMultilineEvents::onMultilineDisabled, "disabled");
    } else if (state == "available") {
        tellMultiline(runner, &IOrlimMultilineEvents::onMultilineAvailable, "available");
    } else {
        tellMultiline(runner, &IOrlimMultilineEvents::onMultilineUnavailable, "unavailable");
    }
    return Outcome::ok();
}

// ---- finished conversations ---------------------------------------------------------------------

Outcome doCallEnded(Runner& runner, const Step& step) {
    // Works in three stages: it fills the conversation from the arguments, records what ended,
    // then either queues it in the open batch or reports it at once. Nothing is recorded or
    // reported until the arguments have been read in full, so a failing photo leaves no half-told
    // call behind.
    auto t = telephony(runner);
    if (!t) return noTelephony();
    const Args& a = step.args;
    auto& clock = client::Clock::instance();
    // Read once, so all times of this call are resolved against the same moment.
    const std::int64_t now = clock.nowMicros();
    const int offset = clock.utcOffsetMinutes();

    auto conversation = std::make_shared<client::ConversationData>();
    // The counter call is an ordinary argument, so it is made even when id= is given.
    conversation->id = a.text("id", "conversation-" + std::to_string(runner.next("conversation")));
    // Dereferenced without a test. This relies on the verb's type parameter being required and on
    // checkCall having refused words that do not parse; the number type below relies on the same
    // check.
    conversation->callType = *parseCallType(a.text("type"));
    // The end has to be known first, because a missing start is counted back from it: end=09:25
    // with a duration of 15 minutes gives a start of 09:10.
    std::int64_t end = a.has("end") ? a.time("end")->resolve(now, offset) : now;
    std::int64_t duration = a.number("duration", 0);
    // Held at the ends of the range: a conversation may carry any times, a script has no overflow.
    std::int64_t start = a.has("start") ? a.time("start")->resolve(now, offset) : saturatingSub(end, duration);
    // Fills in the duration only when a start was given without one: start=09:10 end=09:25 gives
    // 15 minutes, and a start after the end gives 0 instead of a negative value. A start of 0
    // means never answered, so the duration stays 0. When all three values are given, they are
    // kept as they are, even if they do not add up.
    if (a.has("start") && !a.has("duration") && start > 0) duration = std::max<std::int64_t>(0, saturatingSub(end, start));
    conversation->endTime = end;
    conversation->startTime = start;
    conversation->duration = duration;
    // A call that was never answered has no usable start, so its creation time falls back to the
    // end.
    conversation->creationTime = a.has("created") ? a.time("created")->resolve(now, offset) : (start > 0 ? start : end);
    conversation->conference = a.on("conference");
    conversation->savedConference = a.has("saved-conference") ? a.on("saved-conference") : conversation->conference;
    conversation->doNotRecord = a.on("do-not-record");
    conversation->clientToClient = a.on("c2c");
    conversation->forParty = a.text("for");

    std::string line = a.text("line");
    // "none" in any case leaves the conversation without a line. An absent line= means the primary
    // line, and otherwise the text is a number that checkCall has already tested.
    if (lower(line) != "none") {
        std::uint32_t id = line.empty() ? t->getPrimaryLineId() : static_cast<std::uint32_t>(*parseInteger(line));
        auto known = t->line(id);
        if (!known && !line.empty()) {
            known = std::make_shared<client::LineData>();
            known->id = id;
        }
        conversation->line = known;  // none when the client knows no primary line
    }

    auto participants = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyParticipant>>>();
    // Three shapes of list: "none" leaves it empty, "null" puts in one null entry, and "one"
    // builds a participant from the arguments. The list itself exists in all three cases.
    std::string who = a.choice("participant", "one");
    if (who == "null") participants->push_back(nullptr);
    if (who == "one") {
        auto p = std::make_shared<client::ParticipantData>();
        std::string number = a.text("number");
        p->participantId = a.text("participant-id", "participant-1");
        // number= is the default for this and the next two fields, and each can be overridden on
        // its own: "number=+4930111 callback=+4930222" changes only the callback number.
        p->translatedNumber = a.text("translated", number);
        p->voiceMediaNumber = a.text("voice-number", number);
        p->callbackNumber = a.text("callback", number);
        p->sipUri = a.text("sip", a.text("uri"));
        p->voiceMediaDisplayName = a.text("voice-name", a.text("name"));
        p->phoneNumberType = a.has("number-type") ? *parseNumberType(a.text("number-type"))
                                                  : static_cast<std::int32_t>(VarnelUnified::PhoneNumberType::Other);
        // Any contact value in the step switches the contact on, and the remote contact follows it
        // unless set separately. So "contact=off remote-contact=on" gives a participant with only
        // the remote one.
        bool contact = a.has("contact") ? a.on("contact") : hasContactValues(a);
        bool remote = a.has("remote-contact") ? a.on("remote-contact") : contact;
        if (contact || remote) {
            auto c = makeContact(a);
            std::string error;
            auto photo = readPhoto(runner, a, error);
            // Leaves before the id is set or an event is recorded, so a photo that cannot be read
            // ends the step without reporting a call.
            if (!error.empty()) return Outcome::error("call ended: " + error);
            introduce(c, photo);
            // Both fields point to the same contact object when both are wanted, so a change made
            // through one is seen through the other.
            if (contact) p->contact = c;
            if (remote) p->remoteContact = c;
        }
        participants->push_back(p);
    }
    conversation->participants = participants;

    // Built ahead of the batch test because both ways out need it: the batch stores the event for
    // later, the direct way records it now.
    client::Event ended{"client.conversationEnded", {{"id", conversation->id},
                                                     {"type", std::to_string(conversation->callType)},
                                                     {"number", a.text("number")},
                                                     {"start", std::to_string(start)},
                                                     {"end", std::to_string(end)},
                                                     {"duration", std::to_string(duration)}}};
    runner.setId("conversation", conversation->id);
    // With an open batch the step only queues. The conversation and its event are pushed together,
    // so the two lists stay in the same order. Recording, reporting and settling are left to
    // whoever runs the batch.
    if (auto* b = runner.batch()) {
        b->conversations.push_back(conversation);
        b->events.push_back(std::move(ended));
        return Outcome::ok();
    }
    // Comes before the conversation is handed over, so the transcript shows the ended call ahead
    // of the plug-in's reactions to it.
    client::record(ended.kind, ended.fields);
    auto gone = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>>>();
    gone->push_back(conversation);
    // The client's telephony thread reports it; the UI thread waits, so the order of what follows is fixed.
    t->endConversationsOnTelephonyThread(gone).wait();
    runner.settle();
    return Outcome::ok();
}

// Returns the first problem found, or an empty string when the arguments are good. doCallEnded
// dereferences the parsed type, number type and line without testing them, so a check removed here
// would make it read an empty optional.
std::string checkCall(const Args& a) {
    if (auto e = checkWord(a, "type", parseCallType, "missed, outgoing, incoming, none or a number"); !e.empty()) return e;
    if (auto e = checkWord(a, "number-type", parseNumberType, "work, mobile, home, other, fax, pager or unknown");
        !e.empty())
        return e;
    if (a.has("line") && lower(a.text("line")) != "none") {
        auto id = parseInteger(a.text("line"));
        // Zero is accepted here although "line add" refuses it, so a script can give a
        // conversation a line id that the client's own lines cannot have.
        if (!id || *id < 0 || *id > 0xFFFFFFFFLL) return "line: expected a line id or none, got '" + a.text("line") + "'";
    }
    return checkContact(a);
}

}  // namespace

void addTelephonyVerbs(std::vector<Verb>& verbs) {
    const std::string group = "telephony";
    verbs.push_back({"connection", group, "the telephony connection status changes",
                     "The client starts Connected. The dial pad's button is enabled only while Connected.",
                     "connection disconnected\nconnection connected",
                     {{"STATUS", ArgType::Choice, false, true, false,
                       {"idle", "connecting", "connected", "connectedInKELBMode", "disconnected",
                        "connectionTerminated"},
                       "the new status"}},
                     false, false, doConnection});
    // One parameter shared by "line add" and "line remove"; linesChanged reads it for both.
    Param notify{"notify", ArgType::Switch, true, false, false, {},
                 "tell the plug-in that the lines changed (default on)"};
    verbs.push_back({"line add", group, "the client gets a telephone line (or changes one)",
                     "Adds the line at the end of the client's lines, or replaces the line with the same id in its "
                     "place. Lists show a line's label, or its description when the label is empty. The client knows "
                     "no lines until the first one is added.",
                     "line add 1 label=Office number=+4930111\nline add 2 description=\"Team line\"",
                     {{"ID", ArgType::Integer, false, true, false, {}, "the line id"},
                      {"label", ArgType::Text, true, false, false, {}, "the label the user gave it (first text)"},
                      {"description", ArgType::Text, true, false, false, {}, "the line's description (second text; default \"Line ID\")"},
                      {"number", ArgType::Text, true, false, false, {}, "the line's own number"},
                      {"status", ArgType::Integer, true, false, false, {}, "the line's status (7: unusable; default 0)"},
                      notify},
                     false, false, doLineAdd});
    verbs.push_back({"line remove", group, "the client loses a telephone line", "", "line remove 2",
                     {{"ID", ArgType::Integer, false, true, false, {}, "the line id"}, notify}, false, false,
                     doLineRemove});
    verbs.push_back({"multiline", group, "multiline telephony changes (the plug-in's multiline events)",
                     "on and off switch the telephony service's multiline mode and tell the plug-in (enabled, "
                     "disabled); available and unavailable only tell it that multiline can or cannot be used.",
                     "multiline on",
                     {{"STATE", ArgType::Choice, false, true, false, {"on", "off", "available", "unavailable"},
                       "what changed"}},
                     false, false, doMultiline});
    verbs.push_back({"primary-line", group, "the client's primary line", "The client starts with line 1.",
                     "primary-line 2", {{"ID", ArgType::Integer, false, true, false, {}, "the line id"}}, false, false,
                     [](Runner& r, const Step& s) {
                         // Tests the service before recording, so a client without one leaves no
                         // primary-line event. The new line is only stored: the plug-in is not
                         // told, and the value matters when a later "call ended" comes without
                         // line=.
                         if (!telephony(r)) return noTelephony();
                         client::record("client.primaryLine", {{"id", s.args.text("ID")}});
                         telephony(r)->setPrimaryLine(static_cast<std::uint32_t>(s.args.number("ID")));
                         return Outcome::ok();
                     }});
    std::vector<Param> call = {
        {"type", ArgType::Text, true, true, false, {}, "missed, incoming, outgoing, none, or the telephony number"},
        {"number", ArgType::Text, true, false, false, {},
         "the remote number: sets translated, voice-number and callback at once"},
        {"translated", ArgType::Text, true, false, false, {}, "the participant's translated number"},
        {"voice-number", ArgType::Text, true, false, false, {}, "the participant's voice-media number"},
        {"voice-name", ArgType::Text, true, false, false, {}, "the participant's voice-media display name (default name)"},
        {"callback", ArgType::Text, true, false, false, {}, "the participant's callback number"},
        {"sip", ArgType::Text, true, false, false, {}, "the participant's SIP URI (default uri)"},
        {"participant-id", ArgType::Text, true, false, false, {}, "the participant's id"},
        {"number-type", ArgType::Text, true, false, false, {}, "the participant's number type (default other)"},
        {"participant", ArgType::Choice, true, false, false, {"one", "none", "null"},
         "one remote participant (default), none, or a null one"},
        {"contact", ArgType::Switch, true, false, false, {}, "the participant has a contact (default: when a contact value is given)"},
        {"remote-contact", ArgType::Switch, true, false, false, {},
         "the participant's second contact, its remote contact, is there (default: as contact)"},
        {"start", ArgType::Time, true, false, false, {}, "when the call was answered (default end - duration; @0: never)"},
        {"end", ArgType::Time, true, false, false, {}, "when it ended (default now)"},
        {"created", ArgType::Time, true, false, false, {}, "when the conversation was made (default start)"},
        {"duration", ArgType::Duration, true, false, false, {}, "how long it lasted (default end - start, else 0)"},
        {"line", ArgType::Text, true, false, false, {}, "the line id, or none (default the primary line)"},
        {"conference", ArgType::Switch, true, false, false, {}, "a conference"},
        {"saved-conference", ArgType::Switch, true, false, false, {}, "saved as a conference (default: conference)"},
        {"do-not-record", ArgType::Switch, true, false, false, {}, "the call must not be recorded"},
        {"c2c", ArgType::Switch, true, false, false, {}, "a client-to-client call"},
        {"for", ArgType::Text, true, false, false, {}, "the party the call was for"},
        {"id", ArgType::Text, true, false, false, {}, "the conversation id"},
    };
    // Adds the contact parameters used across verbs, so "call ended" accepts the values that
    // makeContact, readPhoto and checkContact look for.
    for (auto& p : contactParams()) call.push_back(p);
    verbs.push_back({"call ended", group, "a telephony conversation ends; the plug-in records it",
                     "The telephony service reports the conversation as gone, on its own telephony thread. The "
                     "plug-in builds the history record from it and saves it; the history service then reports the "
                     "new record and the list shows it at the top.",
                     "call ended type=incoming name=\"Ada Park\" number=+4930111 duration=4m12s\n"
                     "call ended type=missed number=+49170222 line=2\n"
                     "call ended type=outgoing name=Ben number=+4940333 start=09:10 end=09:25",
                     call, false, false, doCallEnded, checkCall});
}

void declareTelephonyVerbs(Declarations& d) {
    // None of these verbs needs the plug-in, since they act on the client's telephony service.
    // Lines and connection status can be set up before init.
    for (const char* verb : {"connection", "line add", "line remove", "multiline", "primary-line"}) d.add(verb, {});
    // The only verb here that may run inside a batch, and the only handler here that asks for one.
    // The id name matches the one doCallEnded stores with setId.
    d.add("call ended", {.ids = {"conversation"}, .batchable = true});
}

}  // namespace chsim
