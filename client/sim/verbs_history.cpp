// The communication-history service's records as the client's history store holds them: added,
// changed and removed behind the plug-in's back (another device, the server), and the store's file.
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "client/record/transcript.h"
#include "client/services/historystore.h"
#include "client/services/storagefaults.h"
#include "client/sim/party.h"
#include "client/sim/runner.h"
#include "client/win/clock.h"

namespace chsim {
namespace {

// Asked for anew in each verb and tested for null there, with noHistory() as the common answer.
std::shared_ptr<client::CommunicationHistoryServiceImpl> history(Runner& runner) { return runner.services().history; }

Outcome noHistory() { return Outcome::error("the client has no communication history service"); }

// Writes the given values into a record; `fresh` fills the defaults of a new one. `photo` is the
// photo= file's bytes (null: none given).
void applyRecord(Runner& runner, const Args& a, client::HistoryRecord& r, bool fresh,
                 const std::shared_ptr<const std::vector<unsigned char>>& photo) {
    // One reading of the clock serves both times, so start=-2h and end=-1h are measured from the
    // same moment and lie exactly an hour apart.
    auto& clock = client::Clock::instance();
    const std::int64_t now = clock.nowMicros();
    const int offset = clock.utcOffsetMinutes();
    // The parsers give an empty optional for a word they do not know, and it is dereferenced here
    // without a test. That holds because checkRecord, the check of both verbs that come here, has
    // refused such words; the same goes for kind, number-type and protocol.
    if (a.has("type")) r.callType = *parseCallType(a.text("type"));
    if (a.has("kind")) r.entryKind = *parseEntryKind(a.text("kind"));
    if (a.has("number")) r.remoteNumber = a.text("number");
    if (a.has("for")) r.forParty = a.text("for");
    if (a.has("duration")) r.duration = a.number("duration");
    if (a.has("start")) r.startTime = a.time("start")->resolve(now, offset);
    if (a.has("end")) r.endTime = a.time("end")->resolve(now, offset);
    // Stands after the given times and the duration have been stored, because the missing times
    // are worked out from them. An update skips the block: a new start= there leaves the end and
    // the duration as they were.
    if (fresh) {
        // Held at the ends of the range: a record may carry any times, a script has no overflow.
        if (!a.has("start")) r.startTime = saturatingSub(a.has("end") ? r.endTime : now, r.duration);
        // Needs the start time settled by the line before. With duration=65s alone, the start
        // becomes now minus 65 s and the end comes out as now. With end= given, the start is that
        // end minus the duration and this line is skipped.
        if (!a.has("end")) r.endTime = saturatingAdd(r.startTime, r.duration);
        if (!a.has("read")) r.read = r.callType != static_cast<std::int32_t>(VarnelUnified::CommunicationHistoryCallType::Missed);
        // Without a telephony service there is no primary line to ask for, and the record keeps
        // its initial line id.
        if (!a.has("line") && runner.services().telephony) r.lineId = runner.services().telephony->getPrimaryLineId();
        if (!a.has("type")) r.callType = static_cast<std::int32_t>(VarnelUnified::CommunicationHistoryCallType::Incoming);
    }
    // checkRecord has limited the number to 0 through 0xFFFFFFFF, so the cast to 32 bits loses
    // nothing.
    if (a.has("line")) r.lineId = static_cast<std::uint32_t>(a.number("line"));
    if (a.has("protocol")) {
        std::string p = lower(a.text("protocol"));
        // c2c is stored as 1 and telephony as 2; other text is taken as the number itself, so
        // protocol=2 and protocol=telephony give the same record.
        r.protocolType = p == "c2c" ? 1 : p == "telephony" ? 2 : static_cast<std::int32_t>(*parseInteger(p));
    }
    if (a.has("number-type")) r.numberType = static_cast<VarnelUnified::PhoneNumberType>(*parseNumberType(a.text("number-type")));
    if (a.has("conference")) r.conference = a.on("conference");
    if (a.has("read")) r.read = a.on("read");
    if (a.has("hidden")) r.hidden = a.on("hidden");

    // A new record gets a contact even when nothing is said about one. For an update the fallback
    // is an empty word, which matches no branch by itself, so the contact list stays untouched
    // unless contacts= or a contact value is given.
    std::string contacts = a.choice("contacts", fresh ? "one" : "");
    using ContactList = std::vector<std::shared_ptr<VarnelUnified::Contact>>;
    // null and empty are tested first and so win over name= and the other contact values of the
    // same step, which then have no effect.
    if (contacts == "null") {
        r.contacts = nullptr;
    } else if (contacts == "empty") {
        r.contacts = std::make_shared<ContactList>();
    } else if (contacts == "one" || hasContactValues(a)) {
        // A changed record gets a changed copy of its contact: handed-out objects stay as they were.
        auto contact = std::make_shared<client::ContactData>();
        // The copy starts from the first contact when that is one of the client's own ContactData
        // objects. For another kind the cast gives null and the new contact starts blank, as it
        // does when there is no list or an empty one.
        if (r.contacts && !r.contacts->empty())
            if (auto old = std::dynamic_pointer_cast<client::ContactData>(r.contacts->front())) *contact = *old;
        // The given values go over the copied ones, and introduce gets the contact once it is
        // filled in. Values that were not given thus carry over from the old contact.
        applyContact(a, *contact);
        introduce(contact, photo);
        // A new list is built because the old one may be shared with records already handed out.
        // Just the first entry is replaced: of three contacts, the second and third go into the
        // new list as the same objects.
        auto list = std::make_shared<ContactList>();
        list->push_back(contact);
        if (r.contacts)
            for (std::size_t i = 1; i < r.contacts->size(); ++i) list->push_back((*r.contacts)[i]);
        r.contacts = list;
    }
}

// Declared ahead because recordStep uses it before its definition.
client::Event stepEvent(const char* what, const client::HistoryRecord& r);

void recordStep(const char* what, const client::HistoryRecord& r) {
    auto e = stepEvent(what, r);
    client::record(e.kind, e.fields);
}

// Builds the event without writing it, so a batch can keep it for later while recordStep writes it
// at once. The values are turned into text here, so a later change to the record does not reach an
// event already built.
client::Event stepEvent(const char* what, const client::HistoryRecord& r) {
    return {what, {{"id", std::to_string(r.id)},
                   {"type", std::to_string(r.callType)},
                   {"kind", std::to_string(r.entryKind)},
                   {"number", r.remoteNumber},
                   {"start", std::to_string(r.startTime)},
                   {"duration", std::to_string(r.duration)},
                   {"line", std::to_string(r.lineId)},
                   {"read", r.read ? "1" : "0"},
                   {"hidden", r.hidden ? "1" : "0"}}};
}

// The batch's added list holds changed records as well as new ones, since doRecordUpdate puts its
// copies there too. A match can therefore be either.
bool inBatch(const std::vector<std::shared_ptr<client::HistoryRecord>>& records, std::int32_t id) {
    for (const auto& r : records)
        if (r->id == id) return true;
    return false;
}

// Gives false when no batch is open, so callers can ask without testing for one.
bool removedInBatch(Runner& runner, std::int32_t id) {
    auto* b = runner.batch();
    return b && std::find(b->removed.begin(), b->removed.end(), id) != b->removed.end();
}

// The id the store would give a new record: one past every id stored or added in the open batch.
// Chosen here so that the client's own event names the record before the plug-in hears of it.
std::int32_t nextRecordId(Runner& runner, client::CommunicationHistoryServiceImpl& h) {
    // Starting from 0 makes the first id of an empty history 1. With 3 and 7 stored and 9 added in
    // the batch the result is 10: gaps are not filled. A record that the open batch removes still
    // counts, because it stays in the store while the batch is open.
    std::int32_t last = 0;
    for (const auto& r : h.records()) last = std::max(last, r->id);
    if (auto* b = runner.batch())
        for (const auto& r : b->added) last = std::max(last, r->id);
    return last + 1;
}

Outcome doRecordAdd(Runner& runner, const Step& step) {
    auto h = history(runner);
    if (!h) return noHistory();
    auto r = std::make_shared<client::HistoryRecord>();
    // 0 stands for no id given and is replaced below; the two tests for a taken id pass over it.
    r->id = static_cast<std::int32_t>(step.args.number("id", 0));
    // An id that the open batch removes is not held against the new record, so a batch may remove
    // stored record 3 and then add another record 3.
    if (r->id != 0 && h->storedRecord(r->id) && !removedInBatch(runner, r->id))
        return Outcome::error("record add: the history already has record " + std::to_string(r->id) +
                              " (use record update)");
    if (r->id != 0 && runner.batch() && inBatch(runner.batch()->added, r->id))
        return Outcome::error("record add: the batch adds record " + std::to_string(r->id) + " already");
    // The photo is read after this but before the record goes anywhere, so an unreadable photo
    // fails the step with neither the store nor the batch changed.
    if (r->id == 0) r->id = nextRecordId(runner, *h);
    std::string error;
    auto photo = readPhoto(runner, step.args, error);
    if (!error.empty()) return Outcome::error("record add: " + error);
    applyRecord(runner, step.args, *r, true, photo);
    // Set before the ways part, so later steps can refer to the record by its id whether it was
    // stored at once or waits in a batch.
    runner.setId("record", std::to_string(r->id));
    // In a batch the record and its event wait together: the transcript and the store are left
    // alone and nothing is settled.
    if (auto* b = runner.batch()) {
        b->added.push_back(r);
        b->events.push_back(stepEvent("client.recordAdded", *r));
        return Outcome::ok();
    }
    // The event is written ahead of the store's call and stays in the transcript if that call
    // throws; the step then fails with the store's message.
    recordStep("client.recordAdded", *r);
    try {
        h->add({r});
    } catch (const client::HistoryStoreError& e) {
        return Outcome::error(std::string("record add: ") + e.what());
    }
    runner.settle();
    return Outcome::ok();
}

Outcome doRecordUpdate(Runner& runner, const Step& step) {
    auto h = history(runner);
    if (!h) return noHistory();
    auto id = static_cast<std::int32_t>(step.args.number("id"));
    auto stored = h->storedRecord(id);
    // The search runs from the newest entry back. After read=on and then name= for record 3 in one
    // batch, the second update starts from the first one's copy, so both values survive; starting
    // from the stored record would lose read=on.
    if (auto* b = runner.batch()) {
        // A record the batch adds or changed already changes on from there.
        for (auto it = b->added.rbegin(); it != b->added.rend(); ++it)
            if ((*it)->id == id) {
                stored = *it;
                break;
            }
        if (removedInBatch(runner, id) && !inBatch(b->added, id)) stored = nullptr;
    }
    if (!stored) return Outcome::error("record update: the history has no record " + std::to_string(id));
    // Changes are made to a copy, so the stored record and those handed out keep their values
    // until update is called, and a photo that cannot be read leaves them as they were.
    auto r = std::make_shared<client::HistoryRecord>(*stored);
    std::string error;
    auto photo = readPhoto(runner, step.args, error);
    if (!error.empty()) return Outcome::error("record update: " + error);
    applyRecord(runner, step.args, *r, false, photo);
    if (auto* b = runner.batch()) {
        // A changed record joins the added list as a whole record. A second change to it puts a
        // further version behind the first instead of replacing it, which is why the order of this
        // list matters.
        b->added.push_back(r);
        b->events.push_back(stepEvent("client.recordUpdated", *r));
        return Outcome::ok();
    }
    recordStep("client.recordUpdated", *r);
    try {
        h->update({r});
    } catch (const client::HistoryStoreError& e) {
        return Outcome::error(std::string("record update: ") + e.what());
    }
    runner.settle();
    return Outcome::ok();
}

Outcome doRecordRemove(Runner& runner, const Step& step) {
    auto h = history(runner);
    if (!h) return noHistory();
    std::vector<std::int32_t> ids;
    std::string list;
    // The ids are checked before a removal begins: if 5 is unknown in record remove 4 5 6, record
    // 4 stays too. An id must be stored, so a record that the open batch has merely added is not
    // accepted.
    for (const auto& v : step.args.all("ID")) {
        auto id = static_cast<std::int32_t>(v.number);
        if (!h->storedRecord(id) || removedInBatch(runner, id))
            return Outcome::error("record remove: the history has no record " + v.text);
        ids.push_back(id);
        // Keeps the ids as typed, with commas between them, so the step above records 4,5,6 in one
        // event.
        list += (list.empty() ? "" : ",") + v.text;
    }
    if (auto* b = runner.batch()) {
        // The store is not touched yet. Until the batch ends, removedInBatch is how the other
        // record verbs learn of the removal.
        b->removed.insert(b->removed.end(), ids.begin(), ids.end());
        b->events.push_back({"client.recordRemoved", {{"ids", list}}});
        return Outcome::ok();
    }
    client::record("client.recordRemoved", {{"ids", list}});
    try {
        h->remove(ids);
    } catch (const client::HistoryStoreError& e) {
        return Outcome::error(std::string("record remove: ") + e.what());
    }
    runner.settle();
    return Outcome::ok();
}

Outcome doDatabase(Runner& runner, const Step& step) {
    auto h = history(runner);
    if (!h) return noHistory();
    std::string name = step.args.text("FILE");
    // The word memory is compared exactly and never becomes a path; other names go through
    // outputPath.
    std::string path = name == "memory" ? client::HistoryStore::kInMemory : runner.outputPath(name).string();
    // A relative name is in the output folder, which --out makes when missing, as for snapshots.
    if (name != "memory" && !std::filesystem::path(name).is_absolute() && runner.options().outputDirNamed) {
        std::error_code ec;
        // A folder that is already there is no error, so this can run for each relative name. With
        // ec a failure comes back as a value and becomes the step's error instead of an exception.
        std::filesystem::create_directories(runner.options().outputDir, ec);
        if (ec)
            return Outcome::error("history file: cannot make the output folder " + runner.options().outputDir.string() +
                                  ": " + ec.message());
    }
    try {
        h->useDatabase(path);
    } catch (const client::HistoryStoreError& e) {
        return Outcome::error(std::string("history file: ") + e.what());
    }
    // Written after the switch, unlike the events of the record verbs, so a refused file leaves no
    // event. The field holds the name as the script gave it, not the path worked out from it.
    client::record("client.historyFile", {{"path", name}});
    return Outcome::ok();
}

// Another program's connection that holds the write lock on the history file until let go.
class HeldLock {
public:
    // Opens a connection of its own and takes the lock in the constructor. A failure does not
    // throw: it is kept as text, and the caller has to look at error() before relying on the lock.
    explicit HeldLock(const std::string& path) {
        // Without the create flag SQLite does not make a missing file but reports an error. It may
        // hand back a handle even when opening fails; that handle supplies the message here and is
        // closed by the destructor.
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            return;
        }
        // Another connection may be writing just now, so SQLite keeps trying for up to two seconds
        // before it reports the file as busy.
        sqlite3_busy_timeout(m_db, 2000);
        char* error = nullptr;
        // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first statement
        // that needs a lock, and as none follows, nothing would be held.
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, &error) != SQLITE_OK) m_error = error ? error : "?";
        // SQLite allocates the message, so it is given back here after being copied. On success it
        // is null, which sqlite3_free accepts.
        sqlite3_free(error);
    }
    ~HeldLock() {
        if (!m_db) return;
        // Ends the transaction and with it the lock; nothing was written in it. If BEGIN failed
        // there is no transaction, and the error from this call is ignored.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    // The object owns its connection, so a copy would close the same handle twice.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    const std::string& error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    std::string m_error;
};

Outcome doFault(Runner& runner, const Step& step) {
    auto h = history(runner);
    if (!h) return noHistory();
    namespace faults = client::storagefaults;
    const std::string mode = step.args.choice("MODE");
    const std::string path = h->databasePath();
    // off passes even for a store in memory, since it just clears what an earlier step set.
    if (mode != "off" && path == client::HistoryStore::kInMemory)
        return Outcome::error("history fault: the history is in memory, where nothing fails; use --db FILE or "
                              "history file FILE first");
    // The old lock has to go before a new one is taken: with two locked steps in a row, the second
    // connection would otherwise wait for the first and fail as busy.
    runner.keep("history lock", nullptr);
    // Clears the earlier fault as well, so modes replace each other and do not add up. For off
    // these two lines are the whole work.
    faults::failWrites(faults::Fault::None);
    // The number of writes let through first: with after=2 two succeed and the third fails. locked
    // does not use it.
    const auto after = static_cast<std::uint64_t>(step.args.number("after", 0));
    if (mode == "io") faults::failWrites(faults::Fault::IoError, after);
    if (mode == "full") faults::failWrites(faults::Fault::DiskFull, after);
    if (mode == "locked") {
        auto lock = std::make_shared<HeldLock>(path);
        // On failure the lock object ends with this return and closes its connection, and nothing
        // is kept in the runner.
        if (!lock->error().empty()) return Outcome::error("history fault locked: " + lock->error());
        // The runner shares ownership, so the lock outlives this step until a later history fault
        // replaces or drops it under the same name.
        runner.keep("history lock", lock);
    }
    client::record("client.historyFault", {{"fault", mode}});
    runner.settle();
    return Outcome::ok();
}

Outcome doRetry(Runner& runner, const Step&) {
    auto h = history(runner);
    if (!h) return noHistory();
    // The count is taken before the retry, so the event says how many writes were waiting and not
    // how many are left.
    client::record("client.historyRetry", {{"pending", std::to_string(h->storeState().pending)}});
    h->retryPendingWrites();
    runner.settle();
    return Outcome::ok();
}

Outcome doBusyTimeout(Runner& runner, const Step& step) {
    auto h = history(runner);
    if (!h) return noHistory();
    // Durations come in microseconds: 100ms is 100000 and gives 100. A part below a millisecond is
    // cut off, so 900 microseconds give 0. The upper limit keeps the cast to int within range.
    const std::int64_t ms = std::min<std::int64_t>(step.args.number("DURATION") / 1000, INT_MAX);
    client::record("client.historyBusyTimeout", {{"ms", std::to_string(ms)}});
    h->setStoreBusyTimeout(static_cast<int>(ms));
    return Outcome::ok();
}

// Serves both record add and record update and returns the first error it finds. applyRecord
// relies on it: it dereferences parsed words and narrows numbers without tests of its own, so a
// new value there needs its check here.
std::string checkRecord(const Args& a) {
    if (auto e = checkWord(a, "type", parseCallType, "missed, outgoing, incoming, none or a number"); !e.empty()) return e;
    if (auto e = checkWord(a, "kind", parseEntryKind, "call, conference, chat or a number"); !e.empty()) return e;
    if (auto e = checkWord(a, "number-type", parseNumberType, "work, mobile, home, other, fax, pager or unknown");
        !e.empty())
        return e;
    // Accepts exactly what applyRecord can turn into a number: the two words in any case, or text
    // that parseInteger understands.
    if (a.has("protocol")) {
        std::string p = lower(a.text("protocol"));
        if (p != "c2c" && p != "telephony" && !parseInteger(p))
            return "protocol: expected c2c, telephony or a number, got '" + a.text("protocol") + "'";
    }
    if (a.has("line") && (a.number("line") < 0 || a.number("line") > 0xFFFFFFFFLL))
        return "line: expected a line id, got '" + a.text("line") + "'";
    // Record ids are 32-bit signed numbers. Without the upper limit, 4294967299 could be cast to 3
    // and name a different record.
    if (a.has("id") && (a.number("id") < 0 || a.number("id") > INT32_MAX))
        return "id: expected a record id from 1 to 2147483647, got '" + a.text("id") + "'";
    return checkContact(a);
}

// One list for both verbs; update alters the entry for id, which an update cannot do without,
// while a new record can have its id chosen by nextRecordId.
std::vector<Param> recordParams(bool update) {
    std::vector<Param> params = {
        {"id", ArgType::Integer, true, update, false, {},
         update ? "the record to change" : "the record id (default: the next free one)"},
        {"type", ArgType::Text, true, false, false, {}, "call type: missed, incoming (default), outgoing, none or a number"},
        {"kind", ArgType::Text, true, false, false, {}, "entry kind: call (default), conference, chat or a number"},
        {"number", ArgType::Text, true, false, false, {}, "the remote number (what a call back dials)"},
        {"for", ArgType::Text, true, false, false, {}, "the party the call was for"},
        {"start", ArgType::Time, true, false, false, {}, "when the call started (default now - duration)"},
        {"end", ArgType::Time, true, false, false, {}, "when it ended (default start + duration)"},
        {"duration", ArgType::Duration, true, false, false, {}, "how long it lasted (default 0)"},
        {"line", ArgType::Integer, true, false, false, {}, "the line id (default the primary line; 0: unknown)"},
        {"protocol", ArgType::Text, true, false, false, {}, "c2c, telephony (default) or a number"},
        {"number-type", ArgType::Text, true, false, false, {}, "the number's type (default other)"},
        {"conference", ArgType::Switch, true, false, false, {}, "a conference"},
        {"read", ArgType::Switch, true, false, false, {}, "already seen (default: on unless missed)"},
        {"hidden", ArgType::Switch, true, false, false, {}, "hidden by the history service (never shown)"},
        {"contacts", ArgType::Choice, true, false, false, {"one", "empty", "null"},
         "one contact (default), an empty contact list, or no list at all"},
    };
    // The contact values are the same as elsewhere because they come from the shared list, so a
    // parameter added there turns up in both record verbs.
    for (auto& p : contactParams()) params.push_back(p);
    return params;
}

}  // namespace

void addHistoryVerbs(std::vector<Verb>& verbs) {
    const std::string group = "history";
    verbs.push_back({"record add", group, "the history store gets a record (as if from another device)",
                     "Stores the record and reports it to the plug-in as added. The plug-in shows call entries "
                     "(kinds call and conference); a chat entry in a change makes it ignore the whole change.",
                     "record add type=missed name=\"Ada Park\" number=+4930111 start=-2h\n"
                     "record add id=40 type=outgoing number=+4940333 duration=65s line=2 read=on",
                     recordParams(false), false, false, doRecordAdd, checkRecord});
    verbs.push_back({"record update", group, "a stored record changes (read, hidden, contact, ...)",
                     "Only the values given change; the history service reports the changed record.",
                     "record update id=3 read=on\nrecord update id=3 name=\"Ada Park-Lee\"", recordParams(true), false,
                     false, doRecordUpdate, checkRecord});
    // Has no check function: whether an id is good depends on the store and the open batch, which
    // doRecordRemove asks itself.
    verbs.push_back({"record remove", group, "stored records are deleted (reported as removed)", "",
                     "record remove 3\nrecord remove 4 5 6",
                     {{"ID", ArgType::Integer, false, true, true, {}, "record ids"}}, false, false, doRecordRemove});
    verbs.push_back({"history file", group, "the SQLite file the history store uses",
                     "Switches the client's history store to FILE (made when missing; relative names are found from "
                     "the output folder, which --out makes when missing), or to a fresh in-memory store for the word memory. A file that is not a "
                     "history store of ours, or is damaged, is refused and left untouched. --db FILE does the same "
                     "before the first step. Use it before the plug-in starts its feature set.",
                     "history file calls.sqlite",
                     {{"FILE", ArgType::Text, false, true, false, {}, "the file, or memory"}}, false, false,
                     doDatabase});
    verbs.push_back({"history fault", group, "the history file starts (or stops) refusing writes",
                     "io and full make every write to the file fail as a failing or full disk does (after= lets "
                     "that many writes through first); locked holds the file's write lock as another program "
                     "would, so each try waits for the store's busy timeout; off ends the fault. Refused writes "
                     "wait in the store's pending queue (show says how many, and why) and are tried again on the "
                     "next write, after 5 s on the clock, with history retry, and at the next start; a run that "
                     "ends with writes still waiting exits with status 3. Needs a history file.",
                     "history file calls.sqlite\nhistory fault locked\nhistory fault io after=2\nhistory fault off",
                     {{"MODE", ArgType::Choice, false, true, false, {"off", "io", "full", "locked"},
                       "off, io, full or locked"},
                      {"after", ArgType::Integer, true, false, false, {}, "io, full: writes that still get through first"}},
                     false, false, doFault, [](const Args& a) -> std::string {
                         // doFault casts the number to an unsigned type, where -1 would become a
                         // huge count and the fault would in practice not set in.
                         if (a.has("after") && a.number("after") < 0)
                             return "after: expected a number of writes, got '" + a.text("after") + "'";
                         return {};
                     }});
    verbs.push_back({"history retry", group, "the history store tries its waiting writes now", "",
                     "history fault off\nhistory retry", {}, false, false, doRetry});
    verbs.push_back({"history busy-timeout", group, "how long a write waits for another program's lock",
                     "Each try at a locked file waits this long before it counts as refused (2 s at the start).",
                     "history busy-timeout 100ms",
                     {{"DURATION", ArgType::Duration, false, true, false, {}, "how long: 100ms, 2s"}}, false, false,
                     doBusyTimeout});
}

void declareHistoryVerbs(Declarations& d) {
    // The declared id is the one doRecordAdd sets under the name record; update and remove set
    // none. The three record verbs are batchable because their handlers have a branch for an open
    // batch.
    d.add("record add", {.ids = {"record"}, .batchable = true});
    d.add("record update", {.batchable = true});
    d.add("record remove", {.batchable = true});
    // Not batchable: doDatabase switches the store at once and does not look for a batch.
    d.add("history file", {});
    // The store's faults and retries are the client's own: no plug-in needed.
    for (const char* verb : {"history fault", "history retry", "history busy-timeout"}) d.add(verb, {});
}

}  // namespace chsim
