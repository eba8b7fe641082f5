/*
 * Implements the services the client offers a module: configuration, feature sets, telephony, call
 * history, contacts, telemetry and presence. Many requests end as a line in the transcript,
 * written by record. History writes go on to a store thread, whose results a reporter queues for
 * the UI thread, where the registered observers hear them. Lists of observers are copied under a
 * mutex and called without it, so that a callback may come back into the service. Before the
 * module is unloaded, dropModuleReferences has to run, as it clears the observers and connections
 * held for it.
 */
#include "client/services/services.h"

#include <algorithm>

#include "client/record/transcript.h"
#include "client/services/securestring.h"
#include "client/win/messageloop.h"
#include "orlimutils/stringutils.h"
#include "pluginutils/featuresetlifecyclelistener.h"

namespace client {
namespace {

// Ids 3 and 7 give "3,7"; an empty list gives empty text.
std::string joinIds(const std::vector<std::int32_t>& ids) {
    std::string text;
    for (auto id : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

std::string joinIds(const VarnelUnified::FeatureSetIds& ids) {
    std::string text;
    // A null list reads the same as an empty one.
    if (!ids) return text;
    for (auto id : *ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

}  // namespace

// ---- configuration ----------------------------------------------------------------------------

std::string ConfigValueImpl::getValue() const {
    std::lock_guard lock(m_mutex);
    return m_value;
}

void ConfigValueImpl::addObserver(const std::shared_ptr<VarnelUnified::ConfigValueObserver>& observer) {
    // Null is turned away here, so set() can call each entry unchecked. Duplicates are kept: an
    // observer added twice hears each change twice.
    if (!observer) return;
    std::lock_guard lock(m_mutex);
    m_observers.push_back(observer);
}

void ConfigValueImpl::removeObserver(const std::shared_ptr<VarnelUnified::ConfigValueObserver>& observer) {
    std::lock_guard lock(m_mutex);
    // Compares pointers and takes out all registrations of this observer at once, however often it
    // was added.
    std::erase(m_observers, observer);
}

// Stores the value and tells the observers, unless the value is the one already held. They are
// called from a copy with the mutex released, because a callback may well call getValue or
// removeObserver, which lock it again. An observer removed while the round is under way can still
// get this one call.
void ConfigValueImpl::set(const std::string& value) {
    std::vector<std::shared_ptr<VarnelUnified::ConfigValueObserver>> observers;
    {
        std::lock_guard lock(m_mutex);
        if (m_value == value) return;
        m_value = value;
        observers = m_observers;
    }
    for (const auto& o : observers) o->onValueChanged();
    m_changed->raise();
}

std::size_t ConfigValueImpl::observerCount() const {
    std::lock_guard lock(m_mutex);
    return m_observers.size();
}

// Cuts both ways of hearing about a change, the observer list and the m_changed notifier. The
// value itself stays readable.
void ConfigValueImpl::dropObservers() {
    {
        std::lock_guard lock(m_mutex);
        m_observers.clear();
    }
    m_changed->clear();
}

std::shared_ptr<VarnelUnified::ConfigValue> ConfigServiceImpl::getConfigValue(const std::string& key) {
    // Null for a key that has not been set; no empty value is created for it.
    return value(key);
}

void ConfigServiceImpl::setConfigValue(const std::string& key, const std::string& value) {
    // This entry point leaves a transcript line; set() makes the same change without one.
    record("config.write", {{"key", key}, {"value", value}});
    set(key, value);
}

// Creates the value or changes the existing one. A new value is made with its text already in
// place, as nobody can be observing it yet. An existing one is changed after the service's mutex
// is released, so its observers may look up or set other keys from their callback.
void ConfigServiceImpl::set(const std::string& key, const std::string& text) {
    std::shared_ptr<ConfigValueImpl> existing;
    {
        std::lock_guard lock(m_mutex);
        auto it = find(key);
        if (it == m_values.end()) {
            m_values.emplace(key, std::make_shared<ConfigValueImpl>(key, text));
            return;
        }
        existing = it->second;
    }
    existing->set(text);
}

// Takes the value out of the map, but whoever holds the object keeps it. A later set() of the same
// key makes a new object, so observers of the old one hear nothing of it.
void ConfigServiceImpl::unset(const std::string& key) {
    std::lock_guard lock(m_mutex);
    if (auto it = find(key); it != m_values.end()) m_values.erase(it);
}

std::shared_ptr<ConfigValueImpl> ConfigServiceImpl::value(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto it = find(key);
    return it == m_values.end() ? nullptr : it->second;
}

void ConfigServiceImpl::setKeysIgnoreCase(bool on) {
    std::lock_guard lock(m_mutex);
    m_keysIgnoreCase = on;
}

// The caller holds m_mutex, and the iterator is good only while it does. An exact match wins; with
// case ignored, the first match in map order is taken: with "Port" and "port" stored, "PORT" finds
// "Port", since capitals sort first.
std::map<std::string, std::shared_ptr<ConfigValueImpl>>::const_iterator ConfigServiceImpl::find(
    const std::string& key) const {
    auto it = m_values.find(key);
    if (it != m_values.end() || !m_keysIgnoreCase) return it;
    return std::find_if(m_values.begin(), m_values.end(),
                        [&](const auto& entry) { return orlim::caseInsensitiveStringEquals(entry.first, key); });
}

void ConfigServiceImpl::dropObservers() {
    std::lock_guard lock(m_mutex);
    // Locks each value's mutex while holding the service's. set() lets go of the service's mutex
    // before it touches a value, so the two are not taken in the opposite order there.
    for (auto& [key, value] : m_values) value->dropObservers();
}

// ---- feature sets -----------------------------------------------------------------------------

void FeatureSetImpl::setState(std::int32_t state) {
    // Stored before the notifier is raised, so that a listener asking for the state gets the new
    // one.
    m_state = state;
    record("featureset.state", {{"id", std::to_string(m_id)}, {"state", std::to_string(state)}});
    m_notifier->raise();
}

// Returns the one object for this id and makes it on first request, so the result is not null and
// connections made through it stay with the set.
std::shared_ptr<FeatureSetImpl> FeatureSetManagerImpl::featureSet(std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    auto& set = m_sets[id];
    if (!set) set = std::make_shared<FeatureSetImpl>(id);
    return set;
}

// Notes the request and, with m_autoProgress on, moves each set to Started through the message
// loop. The change is posted rather than made here, so the caller is not called back from inside
// its own request. The listener serves for its name in the transcript and is not kept.
void FeatureSetManagerImpl::startFeatureSets(const VarnelUnified::FeatureSetIds& ids,
                                             const std::shared_ptr<FeatureSetLifecycleListener>& listener) {
    record("featureset.start", {{"ids", joinIds(ids)}, {"listener", listener ? listener->getName() : ""}});
    if (!ids || !m_autoProgress) return;
    for (auto id : *ids) {
        auto set = featureSet(id);
        // The task holds the set by shared pointer, so the set outlives the wait in the queue.
        MessageLoop::instance().post([set] { set->setState(static_cast<std::int32_t>(VarnelUnified::FeatureSetState::Started)); });
    }
}

// The counterpart of startFeatureSets, ending in Stopped. A stop asked for right after a start
// does not cancel it: both changes are queued, and the set passes through Started first.
void FeatureSetManagerImpl::stopFeatureSets(const VarnelUnified::FeatureSetIds& ids,
                                            const std::shared_ptr<FeatureSetLifecycleListener>& listener) {
    record("featureset.stop", {{"ids", joinIds(ids)}, {"listener", listener ? listener->getName() : ""}});
    if (!ids || !m_autoProgress) return;
    for (auto id : *ids) {
        auto set = featureSet(id);
        MessageLoop::instance().post([set] { set->setState(static_cast<std::int32_t>(VarnelUnified::FeatureSetState::Stopped)); });
    }
}

// Drops the listeners but keeps the sets and their states, so a later request for an id finds the
// same object.
void FeatureSetManagerImpl::dropConnections() {
    std::lock_guard lock(m_mutex);
    for (auto& [id, set] : m_sets) set->dropConnections();
}

// ---- telephony --------------------------------------------------------------------------------

// The telephony thread: conversation changes are raised here, off the UI thread, as the client's
// telephony stack does. One thread, tasks in order.
class TelephonyServiceImpl::TelephonyThread {
public:
    TelephonyThread() : m_thread([this] { run(); }) {}
    // Lets the thread finish its queue and then joins it. Must not run on the telephony thread
    // itself, since a thread cannot join itself.
    ~TelephonyThread() {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex, so the change cannot fall between the thread's check of its
            // condition and its going to sleep, where the wake-up would be lost.
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void post(std::function<void()> task) {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }

    // Blocks until the queue is empty and no task is running. The queue alone would not tell: a
    // task is taken off it before it runs, and m_busy covers that time. Tasks posted during the
    // wait are waited for as well.
    void waitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
    }

    // Lets callers avoid waiting for the thread from one of its own tasks.
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Wakes for a stop as well as for work, but a stop with tasks left still runs them;
            // the loop ends on an empty queue.
            m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            if (m_tasks.empty()) return;  // stopping, and nothing is left to deliver
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            m_busy = true;
            // Runs the task unlocked, so that it can post further tasks. A task has to keep its
            // exceptions to itself: one that escaped from here would leave the thread's function
            // and end the process.
            lock.unlock();
            task();
            lock.lock();
            m_busy = false;
            if (m_tasks.empty()) m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_tasks;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;  // last: starts once the rest exists
};

TelephonyServiceImpl::TelephonyServiceImpl() = default;

TelephonyServiceImpl::~TelephonyServiceImpl() {
    // The thread is moved out under the mutex and destroyed after it is released. Joining with the
    // mutex held could hang, as a queued callback may call isTelephonyThread, which needs the same
    // mutex.
    std::unique_ptr<TelephonyThread> thread;
    {
        std::lock_guard lock(m_mutex);
        thread = std::move(m_thread);
    }
    // Joins after delivering what is queued.
}

// Returns a new list that shares the line objects, so later changes to m_lines do not alter a list
// already handed out. Null means no lines have been set, which differs from an empty list.
VarnelUnified::Lines TelephonyServiceImpl::getLines() const {
    std::lock_guard lock(m_mutex);
    if (!m_lines) return nullptr;
    auto lines = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyLine>>>();
    for (const auto& line : *m_lines) lines->push_back(line);
    return lines;
}

// Null both when no lines are set and when none has this id; null entries in the list are passed
// over.
std::shared_ptr<LineData> TelephonyServiceImpl::line(std::uint32_t id) const {
    std::lock_guard lock(m_mutex);
    if (m_lines)
        for (const auto& line : *m_lines)
            if (line && line->id == id) return line;
    return nullptr;
}

namespace {

// What a call was asked for: the number as the telephony side decrypts it ("secure" 0 and no number
// when the holder gave none).
std::vector<std::pair<std::string, std::string>> dialledFields(const VarnelUnified::SecureString& number,
                                                               bool startWithVideo) {
    // A number that decrypts to empty text still gives "secure" 1, which tells it from one that
    // could not be decrypted.
    const std::optional<std::string> text = revealSecureString(number);
    return {{"number", text.value_or("")}, {"secure", text ? "1" : "0"}, {"video", startWithVideo ? "1" : "0"}};
}

}  // namespace

void TelephonyServiceImpl::makeCall(const VarnelUnified::SecureString& number, bool startWithVideo) {
    record("telephony.call", dialledFields(number, startWithVideo));
}

void TelephonyServiceImpl::makeCallOnLine(const VarnelUnified::SecureString& number, bool startWithVideo,
                                          const std::shared_ptr<VarnelUnified::TelephonyLine>& line) {
    auto fields = dialledFields(number, startWithVideo);
    // A call without a line gets the field too, with empty text, so it can be told from makeCall's
    // entry, which has no such field.
    fields.emplace_back("line", line ? std::to_string(line->getId()) : "");
    record("telephony.call", std::move(fields));
}

void TelephonyServiceImpl::startConferenceCall(const std::vector<std::string>& numbers, const std::string& second,
                                               bool startWithVideo) {
    std::string list;
    // Joined in the order given: "12" and "34" become "12,34".
    for (const auto& n : numbers) list += (list.empty() ? "" : ",") + n;
    record("telephony.conference", {{"numbers", list}, {"second", second}, {"video", startWithVideo ? "1" : "0"}});
}

bool TelephonyServiceImpl::canCallContact(const std::shared_ptr<VarnelUnified::Contact>& contact) const {
    return contact && !contact->getUri().empty();
}

void TelephonyServiceImpl::callContact(const std::string& uri, const std::string& presenceAddress,
                                       bool startWithVideo) {
    record("telephony.callContact",
           {{"uri", uri}, {"address", presenceAddress}, {"video", startWithVideo ? "1" : "0"}});
}

void TelephonyServiceImpl::setConnectionStatus(std::int32_t status) {
    // Stored before the notifier is raised, so that a listener reading the status sees the new
    // one.
    m_status = status;
    m_statusNotifier->raise();
}

void TelephonyServiceImpl::setLines(std::vector<std::shared_ptr<LineData>> lines) {
    std::lock_guard lock(m_mutex);
    m_lines = std::move(lines);
}

// Back to "no lines set": getLines returns null again, where setLines with an empty vector would
// make it return an empty list.
void TelephonyServiceImpl::forgetLines() {
    std::lock_guard lock(m_mutex);
    m_lines.reset();
}

// Reports the given conversations as gone, together with an empty list of current ones. It raises
// the notifier on the calling thread; endConversationsOnTelephonyThread is the way to have it
// raised on the other.
void TelephonyServiceImpl::endConversations(VarnelUnified::Conversations gone) {
    auto current = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>>>();
    m_conversationsNotifier->raise(false, current, std::move(gone));
}

// Queues endConversations on the telephony thread and returns a future that becomes ready once it
// has run. If it throws, the future carries the exception to whoever calls get().
std::shared_future<void> TelephonyServiceImpl::endConversationsOnTelephonyThread(VarnelUnified::Conversations gone) {
    // Shared because a std::function must be copyable and a promise is not.
    auto delivered = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = delivered->get_future().share();
    {
        std::lock_guard lock(m_mutex);
        // Made on first use, so a service that never ends conversations this way has no extra
        // thread.
        if (!m_thread) m_thread = std::make_unique<TelephonyThread>();
        // Capturing this is sound because the destructor joins the thread after its queued tasks
        // have run.
        m_thread->post([this, gone = std::move(gone), delivered]() mutable {
            try {
                // The conversations go before the waiter is told: nothing of them (their contacts)
                // outlives the wait.
                auto conversations = std::move(gone);
                endConversations(conversations);
                conversations.reset();
                delivered->set_value();
            } catch (...) {
                delivered->set_exception(std::current_exception());
            }
        });
    }
    return done;
}

// Returns when the telephony thread has nothing queued or running. The pointer is read under the
// mutex but the wait happens without it, as a running callback may need the mutex to finish.
void TelephonyServiceImpl::waitForTelephonyThread() {
    TelephonyThread* thread = nullptr;
    {
        std::lock_guard lock(m_mutex);
        thread = m_thread.get();
    }
    // The thread object lives until the service goes; waiting on it from itself would never end.
    if (thread && !thread->isCurrent()) thread->waitIdle();
}

// False as long as no telephony thread has been made.
bool TelephonyServiceImpl::isTelephonyThread() const {
    std::lock_guard lock(m_mutex);
    return m_thread && m_thread->isCurrent();
}

// The notifiers are cleared before the wait. In the other order, a task queued after the wait
// could still reach a listener.
void TelephonyServiceImpl::dropConnections() {
    m_statusNotifier->clear();
    m_conversationsNotifier->clear();
    // A callback already running on the telephony thread may still be inside the module.
    waitForTelephonyThread();
}

// ---- communication history --------------------------------------------------------------------

namespace {

using ItemList = std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>;

// Puts the records in a new list of the interface type. The records are shared, not copied, and
// the list is not null even when it is empty, which the reports rely on.
VarnelUnified::HistoryItems items(const std::vector<std::shared_ptr<HistoryRecord>>& records) {
    auto list = std::make_shared<ItemList>();
    list->reserve(records.size());
    for (const auto& r : records) list->push_back(r);
    return list;
}

// Turns a null list into an empty one, so that the callers need a single test.
std::vector<std::int32_t> idList(const VarnelUnified::HistoryIds& ids) {
    return ids ? *ids : std::vector<std::int32_t>{};
}

// The module's contacts, as objects of the client's own: a saved call may wait in the pending queue
// after the module is gone, and nothing the store keeps may need the module's code to be destroyed.
VarnelUnified::Contacts ownCopy(const VarnelUnified::Contacts& contacts) {
    auto list = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    // A missing list becomes an empty one; saveCallHistory uses the result without a null check.
    if (!contacts) return list;
    for (const auto& contact : *contacts) {
        if (!contact) {
            // A null contact keeps its place, so the count and the positions match what the caller
            // passed.
            list->push_back(nullptr);
            continue;
        }
        auto c = std::make_shared<ContactData>();
        c->displayName = contact->getDisplayName();
        c->uri = contact->getUri();
        c->email = contact->getEmailAddress();
        c->preferredNumber = contact->getPreferredPhoneNumber();
        c->presenceAddress = contact->getPresenceAddress();
        c->vistrelText = contact->getVistrelText();
        // The photo is taken over only from a contact that is already a ContactData; for others
        // the copy goes without one.
        if (auto own = std::dynamic_pointer_cast<ContactData>(contact)) c->photo = own->photo;
        if (auto phones = contact->getPhoneNumbers())
            for (const auto& phone : *phones)
                if (phone) c->phoneNumbers.push_back(std::make_shared<PhoneNumberData>(phone->getType(), phone->getNumber()));
        if (auto presence = contact->getPresence()) {
            // Presence is copied field by field into an object of the client's own, for the same
            // reason as the contact around it.
            auto p = std::make_shared<PresenceData>();
            p->state = presence->getState();
            p->inMeeting = presence->isInMeeting();
            p->inCalendarEvent = presence->isInCalendarEvent();
            p->presenting = presence->isPresenting();
            p->onCall = presence->isOnCall();
            p->alert = presence->hasAlert();
            p->outOfOfficeText = presence->getOutOfOfficeText();
            c->presence = std::move(p);
        }
        list->push_back(std::move(c));
    }
    return list;
}

// Counts a report while it waits in the UI thread's queue (until it ran or was dropped).
class Ticket {
public:
    // The count is shared, so a ticket still waiting in the queue can lower it after the Reporter
    // is gone. Copying is ruled out because each copy would lower it once more than it was raised.
    explicit Ticket(std::shared_ptr<std::atomic<int>> count) : m_count(std::move(count)) { ++*m_count; }
    ~Ticket() { --*m_count; }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

private:
    std::shared_ptr<std::atomic<int>> m_count;
};

}  // namespace

// The store thread's listener: hands what it hears to the UI thread's queue, in order, and counts
// the reports still queued there, so a report made at once never overtakes one queued earlier.
class CommunicationHistoryServiceImpl::Reporter : public HistoryStoreThread::Listener,
                                                  public std::enable_shared_from_this<Reporter> {
public:
    explicit Reporter(std::shared_ptr<Observers> observers) : m_observers(std::move(observers)) {}

    // Called by the store thread after a write went through. Posts one task that puts a save's id
    // in the transcript and then tells the observers. A write that added and removed nothing calls
    // no observer, though a save still gets its transcript line.
    void stored(const HistoryWrite& write, HistoryStoreThread::Change change) override {
        std::string saved;
        if (write.kind == HistoryWrite::Kind::Save && !write.records.empty() && write.records.front())
            saved = std::to_string(write.records.front()->id);
        // Holds the observer list rather than this Reporter, so a queued report does not need the
        // Reporter to be alive when it runs.
        post([observers = m_observers, saved, added = items(change.added), removed = items(change.removed)] {
            if (!saved.empty()) record("history.saved", {{"id", saved}});
            if (added->empty() && removed->empty()) return;
            observers->reportToAll(added, removed);
        });
    }

    // Not counted: it tells the transcript, not the observers.
    void stateChanged(const HistoryStoreThread::State& state) override {
        // The task keeps the Reporter alive until tell has run, as tell works on its members. This
        // needs the Reporter to be owned by a shared_ptr, which the service sees to.
        MessageLoop::instance().post([self = shared_from_this(), state] { self->tell(state); });
    }

    // Posts a report to the observers.
    void post(std::function<void()> task) {
        // Lives in the task, so the count falls when the task is destroyed, run or not. It is thus
        // still up while the report runs, and a change an observer makes from its callback is
        // queued behind instead of being reported in the middle.
        auto ticket = std::make_shared<Ticket>(m_queued);
        MessageLoop::instance().post([ticket, task = std::move(task)] { task(); });
    }
    bool anyQueued() const { return m_queued->load() > 0; }

private:
    // UI thread: what the user is told of the store, when it changes.
    void tell(const HistoryStoreThread::State& s) {
        // Compares with the state last told, so only a change is reported: available, unavailable,
        // unavailable, available gives one line of each kind.
        if (!s.available && m_available) record("history.unavailable", {{"message", s.detail + "; trying again"}});
        if (s.available && !m_available) record("history.available", {});
        m_available = s.available;
        // Told on the first failure with writes pending and again when the reason changes. A count
        // that grows from 1 to 4 for the same reason adds no line.
        if (s.failing && s.pending > 0 && (!m_pendingTold || s.fault != m_fault)) {
            record("history.pending", {{"count", std::to_string(s.pending)}, {"reason", faultText(s.fault)}});
            record("history.error", {{"message", s.detail + "; kept to be tried again"}});
            m_pendingTold = true;
            m_fault = s.fault;
        }
        // Closes an earlier pending report; if none was told, an empty queue is not worth a line.
        if (s.pending == 0 && m_pendingTold) {
            record("history.pending", {{"count", "0"}, {"reason", ""}});
            m_pendingTold = false;
        }
        // The same journal trouble is told once. Since the text is remembered even when it is
        // empty, trouble that goes away and returns is told again.
        if (!s.journalDetail.empty() && s.journalDetail != m_journalDetail)
            record("history.error", {{"message", s.journalDetail + "; the pending writes are kept in memory only"}});
        m_journalDetail = s.journalDetail;
    }

    std::shared_ptr<Observers> m_observers;
    std::shared_ptr<std::atomic<int>> m_queued = std::make_shared<std::atomic<int>>(0);
    // Starts as available, so a store that opens at once says nothing and one that does not is
    // reported.
    bool m_available = true;
    bool m_pendingTold = false;
    HistoryFault m_fault = HistoryFault::Other;
    std::string m_journalDetail;
};

// Starts with an in-memory store until useDatabase names a file. The initialisers read
// m_observers, m_storeOptions and m_reporter, and members are initialised in the order the class
// declares them, so these three have to be declared before whatever uses them.
CommunicationHistoryServiceImpl::CommunicationHistoryServiceImpl()
    : m_reporter(std::make_shared<Reporter>(m_observers)),
      m_thread(HistoryStoreThread::start(HistoryStore::kInMemory, m_reporter, m_storeOptions)) {}

CommunicationHistoryServiceImpl::~CommunicationHistoryServiceImpl() {
    // Swapped out under the mutex and released without it, so that the last try does not block
    // other users of the mutex.
    std::shared_ptr<HistoryStoreThread> thread;
    {
        std::lock_guard lock(m_mutex);
        thread.swap(m_thread);
    }
    thread.reset();  // the store thread's last try at what is pending
}

// Hands out a shared pointer, so a caller can finish its work on a thread that useDatabase has
// just replaced.
std::shared_ptr<HistoryStoreThread> CommunicationHistoryServiceImpl::storeThread() const {
    std::lock_guard lock(m_mutex);
    return m_thread;
}

// Throws when the database is not open, with the store's own detail if it has one. An empty result
// instead would look like an empty history.
std::shared_ptr<HistoryStore> CommunicationHistoryServiceImpl::openStore() const {
    auto thread = storeThread();
    auto s = thread->store();
    if (!s) {
        auto state = thread->state();
        throw HistoryStoreError(state.detail.empty() ? "history database \"" + thread->path() + "\" is not open"
                                                     : state.detail,
                                state.fault);
    }
    return s;
}

// Starts a thread for the new file, puts it in place and then stops the old one, in that order, so
// there is a store to write to throughout. What the old store could not write before stopping goes
// to the transcript as an error.
void CommunicationHistoryServiceImpl::useDatabase(const std::string& path) {
    HistoryStoreThread::Options options;
    {
        std::lock_guard lock(m_mutex);
        options = m_storeOptions;
    }
    auto opened = HistoryStoreThread::start(path, m_reporter, options);  // throws before anything changes
    std::shared_ptr<HistoryStoreThread> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_thread, opened);
    }
    if (!old) return;
    // Stopped outside the mutex, since its last writes may take a while and other calls need the
    // mutex to reach the new thread.
    const auto last = old->stop();
    if (last.pending > 0)
        record("history.error", {{"message", std::to_string(last.pending) + " writes for \"" + old->path() +
                                                 "\" were not stored" +
                                                 (last.journalled ? "; its pending journal keeps them" : "")}});
}

std::string CommunicationHistoryServiceImpl::databasePath() const { return storeThread()->path(); }

// Adds the observer and asks the store for the records it should start with. Registration comes
// first, so a change reported before the load is done reaches the observer too. Registering the
// same observer twice does not load again.
void CommunicationHistoryServiceImpl::registerObserver(
    const std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>& observer) {
    record("history.registerObserver", {});
    if (!observer) return;
    const std::uint64_t registration = m_observers->add(observer);
    if (registration == 0) return;
    RegisterTap tap;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the mutex and called without it, so the tap may call back into the service.
        tap = m_registerTap;
    }
    if (tap) tap(observer.get());
    // The first load arrives later, like every report of the service: what is stored when the store
    // thread reads it, and only while the observer is still registered. A file that cannot be
    // opened keeps the load waiting, perhaps past the module's unload: it holds nothing of the
    // observer's own.
    std::weak_ptr<Reporter> reporter = m_reporter;
    // Carries the registration's number in place of the observer. If an observer registered as 1
    // leaves and returns as 2, a late load for 1 finds nobody and is dropped, and the load asked
    // for with 2 serves it.
    storeThread()->load([observers = m_observers, registration, reporter](std::vector<std::shared_ptr<HistoryRecord>> records) {
        auto r = reporter.lock();
        if (!r || records.empty()) return;
        // Goes through the Reporter's queue, so the load arrives after the reports already waiting
        // there.
        r->post([observers, registration, added = items(records)] {
            auto target = observers->registered(registration);
            if (!target) return;
            observers->report(target, added, std::make_shared<ItemList>());
        });
    });
}

void CommunicationHistoryServiceImpl::unregisterObserver(
    const std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>& observer) {
    record("history.unregisterObserver", {});
    // Reports still queued look up the observers when they run, so they pass this one by; a round
    // already under way can still reach it.
    m_observers->remove(observer);
}

// Builds a history record from the call, notes it in the transcript and queues it for the store
// without waiting. The id under which it is stored appears later, in the "history.saved" line that
// Reporter::stored writes.
void CommunicationHistoryServiceImpl::saveCallHistory(
    VarnelUnified::Contacts contacts, std::int64_t startTime, std::int64_t endTime, std::int64_t duration,
    VarnelUnified::CommunicationHistoryCallType callType, bool conference, const std::string& number,
    const std::string& forParty, VarnelUnified::PhoneNumberType numberType,
    VarnelUnified::CommunicationHistoryCallProtocolType protocol, std::uint32_t lineId) {
    auto rec = std::make_shared<HistoryRecord>();
    rec->entryKind = conference ? VarnelUnified::kEntryKindConferenceCall : VarnelUnified::kEntryKindCall;
    rec->contacts = ownCopy(contacts);
    rec->startTime = startTime;
    rec->endTime = endTime;
    rec->duration = duration;
    rec->callType = static_cast<std::int32_t>(callType);
    rec->conference = conference;
    rec->remoteNumber = number;
    rec->forParty = forParty;
    rec->numberType = numberType;
    rec->protocolType = static_cast<std::int32_t>(protocol);
    rec->lineId = lineId;
    // Only a missed call starts out unread.
    rec->read = callType != VarnelUnified::CommunicationHistoryCallType::Missed;
    // May be null even when the list is not empty, as ownCopy keeps null entries; the transcript
    // then shows an empty name.
    const auto first = rec->contacts->empty() ? nullptr : rec->contacts->front();
    record("history.save", {{"contacts", std::to_string(rec->contacts->size())},
                            {"start", std::to_string(startTime)},
                            {"end", std::to_string(endTime)},
                            {"duration", std::to_string(duration)},
                            {"type", std::to_string(static_cast<int>(callType))},
                            {"conference", conference ? "1" : "0"},
                            {"number", number},
                            {"for", forParty},
                            {"numberType", std::to_string(static_cast<int>(numberType))},
                            {"protocol", std::to_string(static_cast<int>(protocol))},
                            {"line", std::to_string(lineId)},
                            {"contact", first ? first->getDisplayName() : ""}});
    HistoryWrite w;
    w.kind = HistoryWrite::Kind::Save;
    w.records = {rec};
    write(std::move(w), Delivery::Queued);
}

// Notes the request even when there is nothing to delete, but a null or empty list goes no
// further. The result reaches the observers through the Reporter once the store has done it.
void CommunicationHistoryServiceImpl::deleteEvents(VarnelUnified::HistoryIds ids) {
    auto list = idList(ids);
    record("history.delete", {{"ids", joinIds(list)}});
    if (list.empty()) return;
    HistoryWrite w;
    w.kind = HistoryWrite::Kind::Delete;
    w.ids = std::move(list);
    write(std::move(w), Delivery::Queued);
}

void CommunicationHistoryServiceImpl::markEventsRead(VarnelUnified::HistoryIds ids) {
    auto list = idList(ids);
    record("history.markRead", {{"ids", joinIds(list)}});
    // As in deleteEvents, an empty request is noted but not sent to the store.
    if (list.empty()) return;
    HistoryWrite w;
    w.kind = HistoryWrite::Kind::MarkRead;
    w.ids = std::move(list);
    write(std::move(w), Delivery::Queued);
}

void CommunicationHistoryServiceImpl::setLocalNumber(const std::string& number) {
    record("history.localNumber", {{"number", number}});
    std::lock_guard lock(m_mutex);
    m_localNumber = number;
}

// The way to the store for all changes but those of change(). Queued returns at once without a
// result, and Reporter::stored makes the report later. Now blocks until the store answers, reports
// the change from here and returns it; with no answer nothing is reported and the caller gets
// nothing.
std::optional<HistoryStoreThread::Change> CommunicationHistoryServiceImpl::write(HistoryWrite w, Delivery delivery) {
    auto thread = storeThread();
    if (delivery == Delivery::Queued) {
        thread->submit(std::move(w));
        return std::nullopt;
    }
    auto change = thread->submitAndWait(std::move(w));
    if (change && (!change->added.empty() || !change->removed.empty()))
        notify(items(change->added), items(change->removed), Delivery::Now);
    return change;
}

void CommunicationHistoryServiceImpl::add(std::vector<std::shared_ptr<HistoryRecord>> records) {
    // Null entries are dropped, and if nothing is left the store is not asked.
    std::erase(records, nullptr);
    if (records.empty()) return;
    HistoryWrite w;
    w.kind = HistoryWrite::Kind::Add;
    w.records = std::move(records);
    write(std::move(w), Delivery::Now);
}

// Returns how many records the store gave back as changed, 0 when there was no answer. Null
// records and those with id 0, which have not been stored, are left out: of the ids 5, 0 and 9,
// two go to the store.
std::size_t CommunicationHistoryServiceImpl::update(std::vector<std::shared_ptr<HistoryRecord>> records) {
    std::erase_if(records, [](const auto& r) { return !r || r->id == 0; });
    if (records.empty()) return 0;
    HistoryWrite w;
    w.kind = HistoryWrite::Kind::Update;
    w.records = std::move(records);
    auto change = write(std::move(w), Delivery::Now);
    return change ? change->added.size() : 0;
}

void CommunicationHistoryServiceImpl::remove(const std::vector<std::int32_t>& ids) {
    // Nothing to remove, so neither a wait for the store nor a report.
    if (ids.empty()) return;
    HistoryWrite w;
    w.kind = HistoryWrite::Kind::Remove;
    w.ids = ids;
    write(std::move(w), Delivery::Now);
}

// Uses submitAndWait directly, because write() would send a report for each of the two. If one
// write gives no result, the other's part is still reported.
void CommunicationHistoryServiceImpl::change(std::vector<std::shared_ptr<HistoryRecord>> added,
                                             const std::vector<std::int32_t>& removedIds) {
    std::erase(added, nullptr);
    // Stored as two writes, reported as one change: the removals and the additions together.
    auto thread = storeThread();
    // Taken from the store's answers and not from the arguments, so the report tells what was
    // really stored.
    decltype(HistoryStoreThread::Change::removed) removedRecords;
    decltype(HistoryStoreThread::Change::added) addedRecords;
    if (!removedIds.empty()) {
        HistoryWrite w;
        w.kind = HistoryWrite::Kind::Remove;
        w.ids = removedIds;
        if (auto stored = thread->submitAndWait(std::move(w))) removedRecords = std::move(stored->removed);
    }
    if (!added.empty()) {
        HistoryWrite w;
        w.kind = HistoryWrite::Kind::Add;
        w.records = std::move(added);
        if (auto stored = thread->submitAndWait(std::move(w))) addedRecords = std::move(stored->added);
    }
    if (!addedRecords.empty() || !removedRecords.empty())
        notify(items(addedRecords), items(removedRecords), Delivery::Now);
}

// Sends a report to the observers without touching the store; the lists may name items it does not
// hold.
void CommunicationHistoryServiceImpl::deliver(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) {
    notify(std::move(added), std::move(removed), Delivery::Now);
}

void CommunicationHistoryServiceImpl::raisePowerEvent(std::int32_t event) {
    // Calls the observers on the caller's thread, from a copy of the list.
    for (const auto& o : m_observers->snapshot()) o->OnPowerEventChanged(event);
}

void CommunicationHistoryServiceImpl::notify(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed,
                                             Delivery delivery) {
    // Observers hear about changes on the UI thread only; those registered when the report runs.
    auto deliver = [observers = m_observers, added, removed] { observers->reportToAll(added, removed); };
    // Calls the observers at once only on the UI thread and with no report waiting. If the report
    // of a queued save is still in the queue when add() runs, the report of add() lines up behind
    // it, so observers hear the two in the order they were made.
    if (delivery == Delivery::Now && MessageLoop::instance().isUiThread() && !m_reporter->anyQueued())
        deliver();
    else
        m_reporter->post(deliver);
}

std::vector<std::shared_ptr<HistoryRecord>> CommunicationHistoryServiceImpl::records() const {
    // Read straight from the store, so it throws HistoryStoreError while the database is not open.
    return openStore()->all();
}

std::shared_ptr<HistoryRecord> CommunicationHistoryServiceImpl::storedRecord(std::int32_t id) const {
    // Throws like records() when the database is not open.
    return openStore()->find(id);
}

std::size_t CommunicationHistoryServiceImpl::observerCount() const { return m_observers->snapshot().size(); }

std::string CommunicationHistoryServiceImpl::localNumber() const {
    std::lock_guard lock(m_mutex);
    return m_localNumber;
}

// Reports already queued still run, but find the list empty and call nobody.
void CommunicationHistoryServiceImpl::dropObservers() { m_observers->clear(); }

HistoryStoreThread::State CommunicationHistoryServiceImpl::storeState() const { return storeThread()->state(); }

void CommunicationHistoryServiceImpl::retryPendingWrites() { storeThread()->retryNow(); }

void CommunicationHistoryServiceImpl::waitForStore() { storeThread()->waitUntilIdle(); }

void CommunicationHistoryServiceImpl::setStoreBusyTimeout(int milliseconds) {
    {
        std::lock_guard lock(m_mutex);
        // Kept for the thread of the next useDatabase as well; the running thread is told
        // separately below.
        m_storeOptions.busyTimeoutMs = milliseconds;
    }
    // Called with the mutex released, because storeThread() locks it again.
    storeThread()->setBusyTimeout(milliseconds);
}

// Works like setStoreBusyTimeout, with the interval in microseconds: the options serve the next
// database, the call serves the present one.
void CommunicationHistoryServiceImpl::setStoreRetryInterval(std::int64_t micros) {
    {
        std::lock_guard lock(m_mutex);
        m_storeOptions.retryMicros = micros;
    }
    storeThread()->setRetryInterval(micros);
}

// Gives each registration a serial that is counted up and not used again, so it names one
// registration and not just one observer. Returns 0, and adds nothing, when the observer is
// already on the list.
std::uint64_t CommunicationHistoryServiceImpl::Observers::add(const Observer& observer) {
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_list)
        if (e.observer == observer) return 0;
    m_list.push_back({++m_lastSerial, observer});
    return m_lastSerial;
}

void CommunicationHistoryServiceImpl::Observers::remove(const Observer& observer) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_list, [&](const Entry& e) { return e.observer == observer; });
}

// Null once that registration was removed, even if the same observer has registered again under a
// new serial.
CommunicationHistoryServiceImpl::Observer CommunicationHistoryServiceImpl::Observers::registered(
    std::uint64_t serial) const {
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_list)
        if (e.serial == serial) return e.observer;
    return nullptr;
}

// A copy, so the observers can be called without the mutex and may register or unregister from
// their callback.
std::vector<CommunicationHistoryServiceImpl::Observer> CommunicationHistoryServiceImpl::Observers::snapshot() const {
    std::lock_guard lock(m_mutex);
    std::vector<Observer> out;
    out.reserve(m_list.size());
    for (const auto& e : m_list) out.push_back(e.observer);
    return out;
}

void CommunicationHistoryServiceImpl::Observers::clear() {
    std::lock_guard lock(m_mutex);
    m_list.clear();
}

void CommunicationHistoryServiceImpl::Observers::setTap(ReportTap tap) {
    std::lock_guard lock(m_mutex);
    m_tap = std::move(tap);
}

// Tells one observer, with the tap called first. Both calls happen without the mutex; holding it
// would hang an observer that unregisters from its callback. Neither the observer nor the lists
// may be null.
void CommunicationHistoryServiceImpl::Observers::report(const Observer& observer,
                                                        const VarnelUnified::HistoryItems& added,
                                                        const VarnelUnified::HistoryItems& removed) const {
    ReportTap tap;
    {
        std::lock_guard lock(m_mutex);
        tap = m_tap;
    }
    if (tap) tap(observer.get(), added, removed);
    observer->OnCallEventsChanged(added, removed);
}

void CommunicationHistoryServiceImpl::Observers::reportToAll(const VarnelUnified::HistoryItems& added,
                                                             const VarnelUnified::HistoryItems& removed) const {
    // Goes by the list as it was at the start of the round: an observer added during it waits for
    // the next report.
    for (const auto& o : snapshot()) report(o, added, removed);
}

void CommunicationHistoryServiceImpl::setReportTap(ReportTap tap) { m_observers->setTap(std::move(tap)); }

void CommunicationHistoryServiceImpl::setRegisterTap(RegisterTap tap) {
    // Same mutex under which registerObserver copies the tap, so it sees either the old or the new
    // one whole.
    std::lock_guard lock(m_mutex);
    m_registerTap = std::move(tap);
}

// ---- contacts, telemetry ----------------------------------------------------------------------

std::shared_ptr<VarnelUnified::Contact> ContactServiceImpl::createContact(const std::string& displayName,
                                                                          const std::string& uri,
                                                                          const std::string& number) {
    record("contacts.create", {{"name", displayName}, {"uri", uri}, {"number", number}});
    // The contact belongs to the caller; the service keeps no reference and does not look for an
    // existing one with the same uri.
    auto contact = std::make_shared<ContactData>();
    contact->displayName = displayName;
    contact->uri = uri;
    contact->preferredNumber = number;
    return contact;
}

// A name already present gets the new value and keeps its place, so attributes are sent in the
// order they were first set.
void TelemetryEventImpl::setAttribute(const std::string& name, const std::string& value) {
    for (auto& attribute : m_attributes)
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    m_attributes.emplace_back(name, value);
}

std::shared_ptr<VarnelUnified::TelemetryEvent> TelemetryServiceImpl::createEvent() {
    return std::make_shared<TelemetryEventImpl>();
}

void TelemetryServiceImpl::sendEvent(const std::string& name,
                                     const std::shared_ptr<VarnelUnified::TelemetryEvent>& event) {
    // Only events this service made can be sent.
    auto* ours = dynamic_cast<TelemetryEventImpl*>(event.get());
    // The cast gives null for a null event too, so both cases end here without a transcript line.
    if (!ours) return;
    std::string attributes;
    // Joined in the order they were set: a=1 and b=2 give "a=1;b=2".
    for (const auto& [key, value] : ours->attributes()) {
        if (!attributes.empty()) attributes += ';';
        attributes += key + '=' + value;
    }
    record("telemetry", {{"name", name}, {"attributes", attributes}});
}

// Notes the request and fetches no photo. Repeated requests are all kept, and a null contact is
// noted with an empty uri.
void ContactServiceImpl::requestContactPhoto(const std::shared_ptr<VarnelUnified::Contact>& contact,
                                             const std::string& representation) {
    std::lock_guard lock(m_mutex);
    m_photoRequests.push_back({contact ? contact->getUri() : std::string(), representation});
}

std::vector<ContactServiceImpl::PhotoRequest> ContactServiceImpl::photoRequests() const {
    // Returns a copy, so the caller can go through it while new requests come in.
    std::lock_guard lock(m_mutex);
    return m_photoRequests;
}

// ---- factory ----------------------------------------------------------------------------------

ServiceFactoryImpl::ServiceFactoryImpl()
    : telephony(std::make_shared<TelephonyServiceImpl>()),
      history(std::make_shared<CommunicationHistoryServiceImpl>()),
      contacts(std::make_shared<ContactServiceImpl>()),
      config(std::make_shared<ConfigServiceImpl>()),
      presence(std::make_shared<PresenceServiceImpl>()),
      system(std::make_shared<SystemServiceImpl>()),
      telemetry(std::make_shared<TelemetryServiceImpl>()) {}

// To be called before the module's code goes away. Telephony comes first, and its part waits for a
// callback still running on the telephony thread, so that callback has finished before the other
// services drop their observers.
void ServiceFactoryImpl::dropModuleReferences() {
    if (telephony) telephony->dropConnections();
    if (history) history->dropObservers();
    if (config) config->dropObservers();
    if (system) system->manager()->dropConnections();
}

// ---- presence --------------------------------------------------------------------------------

namespace {

std::string contactName(const std::shared_ptr<VarnelUnified::Contact>& contact) {
    // A missing contact shows as "(null)", which tells it from a contact with an empty name.
    return contact ? contact->getDisplayName() : std::string("(null)");
}

std::string joinAddresses(const std::shared_ptr<std::vector<std::string>>& addresses) {
    std::string text;
    // A null list and an empty one give the same empty text.
    if (!addresses) return text;
    for (const auto& a : *addresses) {
        if (!text.empty()) text += ',';
        text += a;
    }
    return text;
}

}  // namespace

// Leaves a transcript line and nothing else: no subscription is kept, so unsubscribing needs no
// earlier subscribe. The number passed along is ignored.
void PresenceServiceImpl::subscribeContact(const std::shared_ptr<VarnelUnified::Contact>& contact, std::int32_t) {
    record("presence.subscribe", {{"contact", contactName(contact)}});
}

void PresenceServiceImpl::unsubscribeContact(const std::shared_ptr<VarnelUnified::Contact>& contact, std::int32_t) {
    record("presence.unsubscribe", {{"contact", contactName(contact)}});
}

void PresenceServiceImpl::subscribeAddresses(const std::shared_ptr<std::vector<std::string>>& addresses) {
    record("presence.subscribeAddresses", {{"addresses", joinAddresses(addresses)}});
}

void PresenceServiceImpl::unsubscribeAddresses(const std::shared_ptr<std::vector<std::string>>& addresses) {
    record("presence.unsubscribeAddresses", {{"addresses", joinAddresses(addresses)}});
}

}  // namespace client
