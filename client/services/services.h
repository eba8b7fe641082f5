// The stand-in service framework: every service the module asks the factory for, in memory, each
// steerable by tests and scripts (the methods below the contract's) and recorded in the transcript.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/services/historystore.h"
#include "client/services/historystorethread.h"
#include "client/services/notifierimpl.h"
#include "client/services/objects.h"
#include "varnel/config.h"
#include "varnel/history.h"
#include "varnel/presence.h"
#include "varnel/servicefactory.h"
#include "varnel/system.h"
#include "varnel/telemetry.h"
#include "varnel/telephony.h"

namespace client {

// ---- configuration ----------------------------------------------------------------------------

class ConfigValueImpl : public VarnelUnified::ConfigValue {
public:
    ConfigValueImpl(std::string key, std::string value) : m_key(std::move(key)), m_value(std::move(value)) {}
    std::string getKey() const override { return m_key; }
    std::string getValue() const override;
    void addObserver(const std::shared_ptr<VarnelUnified::ConfigValueObserver>& observer) override;
    void removeObserver(const std::shared_ptr<VarnelUnified::ConfigValueObserver>& observer) override;
    std::shared_ptr<VarnelUnified::PropertyNotifier> getChangedNotifier() override { return m_changed; }

    // Sets the text; observers and the notifier fire when it changed.
    void set(const std::string& value);
    std::size_t observerCount() const;
    std::size_t connectedCount() const { return m_changed->connectedCount(); }
    void dropObservers();

private:
    std::string m_key;
    mutable std::mutex m_mutex;
    std::string m_value;
    std::vector<std::shared_ptr<VarnelUnified::ConfigValueObserver>> m_observers;
    std::shared_ptr<NotifierImpl<>> m_changed = std::make_shared<NotifierImpl<>>();
};

class ConfigServiceImpl : public VarnelUnified::ConfigService {
public:
    std::shared_ptr<VarnelUnified::ConfigValue> getConfigValue(const std::string& key) override;
    void setConfigValue(const std::string& key, const std::string& value) override;  // the module's write

    void set(const std::string& key, const std::string& value);  // the client's (or user's) change
    void unset(const std::string& key);
    std::shared_ptr<ConfigValueImpl> value(const std::string& key) const;
    void dropObservers();
    // Off by default. On: keys are found ignoring ASCII case, as a registry-backed store finds them,
    // and a value keeps the spelling of the key it was first set under (its getKey).
    void setKeysIgnoreCase(bool on);

private:
    // The stored value for `key`, or end(). Caller holds m_mutex.
    std::map<std::string, std::shared_ptr<ConfigValueImpl>>::const_iterator find(const std::string& key) const;

    mutable std::mutex m_mutex;
    bool m_keysIgnoreCase = false;
    std::map<std::string, std::shared_ptr<ConfigValueImpl>> m_values;
};

// ---- system: feature sets ---------------------------------------------------------------------

class FeatureSetImpl : public VarnelUnified::FeatureSet {
public:
    explicit FeatureSetImpl(std::uint32_t id) : m_id(id) {}
    std::uint32_t getId() const override { return m_id; }
    std::int32_t getState() const override { return m_state; }
    std::shared_ptr<VarnelUnified::PropertyNotifier> getStateChangedNotifier() override { return m_notifier; }

    // Sets the state and notifies (also when it is the same state: the client repeats states).
    void setState(std::int32_t state);
    std::size_t connectedCount() const { return m_notifier->connectedCount(); }
    void dropConnections() { m_notifier->clear(); }

private:
    std::uint32_t m_id;
    std::atomic<std::int32_t> m_state{static_cast<std::int32_t>(VarnelUnified::FeatureSetState::Stopped)};
    std::shared_ptr<NotifierImpl<>> m_notifier = std::make_shared<NotifierImpl<>>();
};

class FeatureSetManagerImpl : public VarnelUnified::FeatureSetManager {
public:
    std::shared_ptr<VarnelUnified::FeatureSet> getFeatureSet(std::uint32_t id) override { return featureSet(id); }
    void startFeatureSets(const VarnelUnified::FeatureSetIds& ids,
                          const std::shared_ptr<FeatureSetLifecycleListener>& listener) override;
    void stopFeatureSets(const VarnelUnified::FeatureSetIds& ids,
                         const std::shared_ptr<FeatureSetLifecycleListener>& listener) override;

    std::shared_ptr<FeatureSetImpl> featureSet(std::uint32_t id);
    // When on (the default), a start reports Started and a stop Stopped on the UI thread afterwards.
    void setAutoProgress(bool on) { m_autoProgress = on; }
    void dropConnections();

private:
    std::mutex m_mutex;
    std::map<std::uint32_t, std::shared_ptr<FeatureSetImpl>> m_sets;
    bool m_autoProgress = true;
};

class SystemServiceImpl : public VarnelUnified::SystemService {
public:
    std::shared_ptr<VarnelUnified::FeatureSetManager> getFeatureSetManager() override { return m_manager; }
    bool isNewPresenceStyle() override { return m_newPresenceStyle; }

    std::shared_ptr<FeatureSetManagerImpl> manager() const { return m_manager; }
    void setNewPresenceStyle(bool on) { m_newPresenceStyle = on; }

private:
    std::shared_ptr<FeatureSetManagerImpl> m_manager = std::make_shared<FeatureSetManagerImpl>();
    bool m_newPresenceStyle = false;
};

// ---- telephony --------------------------------------------------------------------------------

class TelephonyServiceImpl : public VarnelUnified::TelephonyService {
public:
    TelephonyServiceImpl();
    ~TelephonyServiceImpl() override;

    bool isTelephonyEnabled() const override { return m_enabled; }
    std::int32_t getConnectionStatus() const override { return m_status; }
    std::shared_ptr<VarnelUnified::PropertyNotifier> getConnectionStatusNotifier() override { return m_statusNotifier; }
    std::shared_ptr<VarnelUnified::ConversationsNotifier> getConversationsNotifier() override {
        return m_conversationsNotifier;
    }
    // Null until the client knows its lines (see setLines / forgetLines).
    VarnelUnified::Lines getLines() const override;
    bool isMultiline() const override { return m_multiline; }
    std::uint32_t getPrimaryLineId() const override { return m_primaryLine; }
    std::string normalizeNumber(const std::string& number) const override { return number; }
    void makeCall(const VarnelUnified::SecureString& number, bool startWithVideo) override;
    void makeCallOnLine(const VarnelUnified::SecureString& number, bool startWithVideo,
                        const std::shared_ptr<VarnelUnified::TelephonyLine>& line) override;
    void startConferenceCall(const std::vector<std::string>& numbers, const std::string& second,
                             bool startWithVideo) override;
    bool canCallContact(const std::shared_ptr<VarnelUnified::Contact>& contact) const override;
    void callContact(const std::string& uri, const std::string& presenceAddress, bool startWithVideo) override;

    void setEnabled(bool on) { m_enabled = on; }
    void setConnectionStatus(std::int32_t status);  // notifies
    void setMultiline(bool on) { m_multiline = on; }
    void setPrimaryLine(std::uint32_t id) { m_primaryLine = id; }
    // The client's lines in its order; an empty list is a known "no lines".
    void setLines(std::vector<std::shared_ptr<LineData>> lines);
    void forgetLines();  // back to "lines not known" (getLines gives null)
    std::shared_ptr<LineData> line(std::uint32_t id) const;

    // Raises the conversations notification on the calling thread.
    void endConversations(VarnelUnified::Conversations gone);
    // Raises it on the service's own telephony thread and returns at once; the future is ready once
    // every callback of that notification has returned.
    std::shared_future<void> endConversationsOnTelephonyThread(VarnelUnified::Conversations gone);
    // Waits until everything handed to the telephony thread has been delivered.
    void waitForTelephonyThread();
    bool isTelephonyThread() const;
    // Disconnects the module's registrations and waits until no callback into it is running.
    void dropConnections();

private:
    class TelephonyThread;

    std::atomic<bool> m_enabled{true};
    std::atomic<std::int32_t> m_status{static_cast<std::int32_t>(VarnelUnified::ConnectionStatus::Connected)};
    std::atomic<bool> m_multiline{false};
    std::atomic<std::uint32_t> m_primaryLine{1};
    mutable std::mutex m_mutex;
    std::optional<std::vector<std::shared_ptr<LineData>>> m_lines;
    std::unique_ptr<TelephonyThread> m_thread;  // made on first use, under m_mutex
    std::shared_ptr<NotifierImpl<>> m_statusNotifier = std::make_shared<NotifierImpl<>>();
    std::shared_ptr<NotifierImpl<bool, VarnelUnified::Conversations, VarnelUnified::Conversations>>
        m_conversationsNotifier =
            std::make_shared<NotifierImpl<bool, VarnelUnified::Conversations, VarnelUnified::Conversations>>();
};

// ---- communication history --------------------------------------------------------------------

// Keeps its records in a HistoryStore (in memory unless told to use a file), written on its store
// thread (HistoryStoreThread), and reports every change to its observers on the UI thread, once,
// when the database has it. A write the database refuses waits in the store's pending queue until
// it is stored; the transcript says so ("history.pending"). What the module asks of it is recorded
// in the transcript.
class CommunicationHistoryServiceImpl : public VarnelUnified::CommunicationHistoryService {
public:
    CommunicationHistoryServiceImpl();
    ~CommunicationHistoryServiceImpl() override;

    // Registering reports the stored records to the new observer as one added event, through the UI
    // thread's queue once the store thread has read them (nothing when there are none).
    void registerObserver(
        const std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>& observer) override;
    void unregisterObserver(
        const std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>& observer) override;
    // The module's writes. Each returns at once; the store thread stores it and the change is
    // reported later through the UI thread's queue ("history.saved" names a saved call's id).
    // Missed calls are saved unread, every other call read.
    void saveCallHistory(VarnelUnified::Contacts contacts, std::int64_t startTime, std::int64_t endTime,
                         std::int64_t duration, VarnelUnified::CommunicationHistoryCallType callType, bool conference,
                         const std::string& number, const std::string& forParty,
                         VarnelUnified::PhoneNumberType numberType,
                         VarnelUnified::CommunicationHistoryCallProtocolType protocol, std::uint32_t lineId) override;
    // Reported as removed events.
    void deleteEvents(VarnelUnified::HistoryIds ids) override;
    // The records that were unread are reported as added events with the same ids, now read.
    void markEventsRead(VarnelUnified::HistoryIds ids) override;
    void setLocalNumber(const std::string& number) override;

    // Switches to the store at `path` (a file, or HistoryStore::kInMemory for a fresh, empty one),
    // with the writes its pending journal still holds. Throws HistoryStoreError when the file (or
    // its journal) is refused; the current store is kept then. A file that cannot be opened yet
    // (another process holds it) is taken and tried again ("history.unavailable").
    void useDatabase(const std::string& path);
    std::string databasePath() const;

    // Steering (tests, scripts). Each waits for the store thread's try at it and reports at once
    // when called on the UI thread (after any earlier report still queued), else through its queue.
    // A write the database refuses waits in the pending queue and is reported once it is stored.
    // add: stores the records (id 0 gets the next free id, written into the record when stored) and
    // reports them as added; a record replacing a stored one of the same id reports that one as removed.
    void add(std::vector<std::shared_ptr<HistoryRecord>> records);
    // update: replaces stored records of the same ids and reports them as added only, the way the
    // service reports records that changed. Records with unknown ids are skipped. Returns how many
    // were replaced (0 while the write waits in the pending queue).
    std::size_t update(std::vector<std::shared_ptr<HistoryRecord>> records);
    void remove(const std::vector<std::int32_t>& ids);
    // One change of several records, reported as one event: the records of `removedIds` are deleted
    // and reported as removed, then `added` are stored (id 0 gets the next free id) and reported as
    // added, in their order. A stored record that an added one replaces is not reported as removed.
    void change(std::vector<std::shared_ptr<HistoryRecord>> added, const std::vector<std::int32_t>& removedIds);
    // Reports exactly these events, storing nothing (for events no store would produce).
    void deliver(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed);
    // The power-event notice, on the calling thread.
    void raisePowerEvent(std::int32_t event);

    // Read on the calling thread; throw HistoryStoreError while the database cannot be opened.
    std::vector<std::shared_ptr<HistoryRecord>> records() const;  // stored records, in id order
    std::shared_ptr<HistoryRecord> storedRecord(std::int32_t id) const;
    std::size_t observerCount() const;
    std::string localNumber() const;
    void dropObservers();

    // Sees every report an observer gets (first loads included), on the UI thread, just before the
    // observer does: a reference model of the list can follow exactly what the module was told.
    using ReportTap = std::function<void(const VarnelUnified::CommunicationHistoryServiceObserver* observer,
                                         const VarnelUnified::HistoryItems& added,
                                         const VarnelUnified::HistoryItems& removed)>;
    void setReportTap(ReportTap tap);
    // Sees every observer that registers, on the UI thread, before its first load is asked for.
    using RegisterTap = std::function<void(const VarnelUnified::CommunicationHistoryServiceObserver* observer)>;
    void setRegisterTap(RegisterTap tap);

    // The store: what waits to be written and why; trying again now; waiting until the store thread
    // has tried everything it has (what pumping the UI queue until idle does too).
    HistoryStoreThread::State storeState() const;
    void retryPendingWrites();
    void waitForStore();
    // How long a write waits for another connection's lock, and how long the store waits (on the
    // client's clock) before it tries refused writes again.
    void setStoreBusyTimeout(int milliseconds);
    void setStoreRetryInterval(std::int64_t micros);

private:
    enum class Delivery { Now, Queued };
    class Reporter;
    void notify(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed, Delivery delivery);
    std::shared_ptr<HistoryStoreThread> storeThread() const;
    std::shared_ptr<HistoryStore> openStore() const;  // throws while unavailable
    std::optional<HistoryStoreThread::Change> write(HistoryWrite write, Delivery delivery);

    using Observer = std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>;
    // Shared with the reports queued to the UI thread, which may run after the service is gone.
    class Observers {
    public:
        // The registration's serial (never 0), or 0 when the observer is registered already.
        std::uint64_t add(const Observer& observer);
        void remove(const Observer& observer);
        // The observer of a registration that still stands, or null. Work queued for later names
        // the registration by its serial: a weak pointer to the observer would reach into the
        // module's code when it goes, and the module may be unloaded by then.
        Observer registered(std::uint64_t serial) const;
        std::vector<Observer> snapshot() const;
        void clear();
        void setTap(ReportTap tap);
        // Tells one observer (and the tap) of a change.
        void report(const Observer& observer, const VarnelUnified::HistoryItems& added,
                    const VarnelUnified::HistoryItems& removed) const;
        void reportToAll(const VarnelUnified::HistoryItems& added, const VarnelUnified::HistoryItems& removed) const;

    private:
        struct Entry {
            std::uint64_t serial;
            Observer observer;
        };
        mutable std::mutex m_mutex;
        std::vector<Entry> m_list;
        std::uint64_t m_lastSerial = 0;
        ReportTap m_tap;
    };

    mutable std::mutex m_mutex;
    std::shared_ptr<Observers> m_observers = std::make_shared<Observers>();
    std::shared_ptr<Reporter> m_reporter;
    HistoryStoreThread::Options m_storeOptions;
    std::shared_ptr<HistoryStoreThread> m_thread;
    std::string m_localNumber;
    RegisterTap m_registerTap;
};

// ---- contacts, presence, telemetry ------------------------------------------------------------

// Contacts made on the module's request, and photo requests (the photos themselves are the
// contacts' own or the contact directory's, always at hand: nothing arrives later).
class ContactServiceImpl : public VarnelUnified::ContactService {
public:
    std::shared_ptr<VarnelUnified::Contact> createContact(const std::string& displayName, const std::string& uri,
                                                          const std::string& number) override;
    void requestContactPhoto(const std::shared_ptr<VarnelUnified::Contact>& contact,
                             const std::string& representation) override;

    struct PhotoRequest {
        std::string uri;
        std::string representation;
    };
    // Every photo request so far, oldest first.
    std::vector<PhotoRequest> photoRequests() const;

private:
    mutable std::mutex m_mutex;
    std::vector<PhotoRequest> m_photoRequests;
};

// Records every subscription request of the module.
class PresenceServiceImpl : public VarnelUnified::PresenceService {
public:
    void subscribeContact(const std::shared_ptr<VarnelUnified::Contact>& contact, std::int32_t flags) override;
    void unsubscribeContact(const std::shared_ptr<VarnelUnified::Contact>& contact, std::int32_t flags) override;
    void subscribeAddresses(const std::shared_ptr<std::vector<std::string>>& addresses) override;
    void unsubscribeAddresses(const std::shared_ptr<std::vector<std::string>>& addresses) override;
};

// An event's attributes in the order they were first set.
class TelemetryEventImpl : public VarnelUnified::TelemetryEvent {
public:
    void setAttribute(const std::string& name, const std::string& value) override;
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return m_attributes; }

private:
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

// Records every event sent as "telemetry name=... attributes=key=value;key=value".
class TelemetryServiceImpl : public VarnelUnified::TelemetryService {
public:
    std::shared_ptr<VarnelUnified::TelemetryEvent> createEvent() override;
    void sendEvent(const std::string& name, const std::shared_ptr<VarnelUnified::TelemetryEvent>& event) override;
};

// ---- the factory ------------------------------------------------------------------------------

class ServiceFactoryImpl : public VarnelUnified::ServiceFactory {
public:
    ServiceFactoryImpl();

    std::shared_ptr<VarnelUnified::TelephonyService> getTelephonyService() override { return telephony; }
    std::shared_ptr<VarnelUnified::CommunicationHistoryService> getCommunicationHistoryService() override {
        return history;
    }
    std::shared_ptr<VarnelUnified::ContactService> getContactService() override { return contacts; }
    std::shared_ptr<VarnelUnified::ConfigService> getConfigService() override { return config; }
    std::shared_ptr<VarnelUnified::PresenceService> getPresenceService() override { return presence; }
    std::shared_ptr<VarnelUnified::SystemService> getSystemService() override { return system; }
    std::shared_ptr<VarnelUnified::TelemetryService> getTelemetryService() override { return telemetry; }

    // Drops every registration and observer the module made (before the module is unloaded).
    void dropModuleReferences();

    // Any of these may be reset to simulate a missing service.
    std::shared_ptr<TelephonyServiceImpl> telephony;
    std::shared_ptr<CommunicationHistoryServiceImpl> history;
    std::shared_ptr<ContactServiceImpl> contacts;
    std::shared_ptr<ConfigServiceImpl> config;
    std::shared_ptr<PresenceServiceImpl> presence;
    std::shared_ptr<SystemServiceImpl> system;
    std::shared_ptr<TelemetryServiceImpl> telemetry;
};

}  // namespace client
