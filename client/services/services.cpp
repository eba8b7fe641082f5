#include "client/services/services.h"

#include <algorithm>

#include "client/record/transcript.h"
#include "client/win/messageloop.h"
#include "pluginutils/featuresetlifecyclelistener.h"

namespace client {
namespace {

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
    if (!observer) return;
    std::lock_guard lock(m_mutex);
    m_observers.push_back(observer);
}

void ConfigValueImpl::removeObserver(const std::shared_ptr<VarnelUnified::ConfigValueObserver>& observer) {
    std::lock_guard lock(m_mutex);
    std::erase(m_observers, observer);
}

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

void ConfigValueImpl::dropObservers() {
    {
        std::lock_guard lock(m_mutex);
        m_observers.clear();
    }
    m_changed->clear();
}

std::shared_ptr<VarnelUnified::ConfigValue> ConfigServiceImpl::getConfigValue(const std::string& key) {
    return value(key);
}

void ConfigServiceImpl::setConfigValue(const std::string& key, const std::string& value) {
    record("config.write", {{"key", key}, {"value", value}});
    set(key, value);
}

void ConfigServiceImpl::set(const std::string& key, const std::string& text) {
    std::shared_ptr<ConfigValueImpl> existing;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end()) {
            m_values.emplace(key, std::make_shared<ConfigValueImpl>(key, text));
            return;
        }
        existing = it->second;
    }
    existing->set(text);
}

void ConfigServiceImpl::unset(const std::string& key) {
    std::lock_guard lock(m_mutex);
    m_values.erase(key);
}

std::shared_ptr<ConfigValueImpl> ConfigServiceImpl::value(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : it->second;
}

void ConfigServiceImpl::dropObservers() {
    std::lock_guard lock(m_mutex);
    for (auto& [key, value] : m_values) value->dropObservers();
}

// ---- feature sets -----------------------------------------------------------------------------

void FeatureSetImpl::setState(std::int32_t state) {
    m_state = state;
    record("featureset.state", {{"id", std::to_string(m_id)}, {"state", std::to_string(state)}});
    m_notifier->raise();
}

std::shared_ptr<FeatureSetImpl> FeatureSetManagerImpl::featureSet(std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    auto& set = m_sets[id];
    if (!set) set = std::make_shared<FeatureSetImpl>(id);
    return set;
}

void FeatureSetManagerImpl::startFeatureSets(const VarnelUnified::FeatureSetIds& ids,
                                             const std::shared_ptr<FeatureSetLifecycleListener>& listener) {
    record("featureset.start", {{"ids", joinIds(ids)}, {"listener", listener ? listener->getName() : ""}});
    if (!ids || !m_autoProgress) return;
    for (auto id : *ids) {
        auto set = featureSet(id);
        MessageLoop::instance().post([set] { set->setState(static_cast<std::int32_t>(VarnelUnified::FeatureSetState::Started)); });
    }
}

void FeatureSetManagerImpl::stopFeatureSets(const VarnelUnified::FeatureSetIds& ids,
                                            const std::shared_ptr<FeatureSetLifecycleListener>& listener) {
    record("featureset.stop", {{"ids", joinIds(ids)}, {"listener", listener ? listener->getName() : ""}});
    if (!ids || !m_autoProgress) return;
    for (auto id : *ids) {
        auto set = featureSet(id);
        MessageLoop::instance().post([set] { set->setState(static_cast<std::int32_t>(VarnelUnified::FeatureSetState::Stopped)); });
    }
}

void FeatureSetManagerImpl::dropConnections() {
    std::lock_guard lock(m_mutex);
    for (auto& [id, set] : m_sets) set->dropConnections();
}

// ---- telephony --------------------------------------------------------------------------------

VarnelUnified::Lines TelephonyServiceImpl::getLines() const {
    auto lines = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyLine>>>();
    std::lock_guard lock(m_mutex);
    for (const auto& line : m_lines) lines->push_back(line);
    return lines;
}

void TelephonyServiceImpl::makeCall(const VarnelUnified::SecureString& number, bool startWithVideo) {
    record("telephony.call", {{"secure", number ? "1" : "0"}, {"video", startWithVideo ? "1" : "0"}});
}

void TelephonyServiceImpl::makeCallOnLine(const VarnelUnified::SecureString& number, bool startWithVideo,
                                          const std::shared_ptr<VarnelUnified::TelephonyLine>& line) {
    record("telephony.call", {{"secure", number ? "1" : "0"},
                              {"video", startWithVideo ? "1" : "0"},
                              {"line", line ? std::to_string(line->getId()) : ""}});
}

void TelephonyServiceImpl::startConferenceCall(const std::vector<std::string>& numbers, const std::string& second,
                                               bool startWithVideo) {
    std::string list;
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
    m_status = status;
    m_statusNotifier->raise();
}

void TelephonyServiceImpl::setLines(std::vector<std::shared_ptr<LineData>> lines) {
    std::lock_guard lock(m_mutex);
    m_lines = std::move(lines);
}

void TelephonyServiceImpl::endConversations(VarnelUnified::Conversations gone) {
    auto current = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>>>();
    m_conversationsNotifier->raise(false, current, std::move(gone));
}

void TelephonyServiceImpl::dropConnections() {
    m_statusNotifier->clear();
    m_conversationsNotifier->clear();
}

// ---- communication history --------------------------------------------------------------------

void CommunicationHistoryServiceImpl::registerObserver(
    const std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>& observer) {
    record("history.registerObserver", {});
    if (!observer) return;
    std::lock_guard lock(m_mutex);
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CommunicationHistoryServiceImpl::unregisterObserver(
    const std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>& observer) {
    record("history.unregisterObserver", {});
    std::lock_guard lock(m_mutex);
    std::erase(m_observers, observer);
}

void CommunicationHistoryServiceImpl::saveCallHistory(
    VarnelUnified::Contacts contacts, std::int64_t startTime, std::int64_t endTime, std::int64_t duration,
    VarnelUnified::CommunicationHistoryCallType callType, bool conference, const std::string& number,
    const std::string& forParty, VarnelUnified::PhoneNumberType numberType,
    VarnelUnified::CommunicationHistoryCallProtocolType protocol, std::uint32_t lineId) {
    auto rec = std::make_shared<HistoryRecord>();
    rec->contacts = contacts ? contacts : std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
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
    rec->read = callType != VarnelUnified::CommunicationHistoryCallType::Missed;
    {
        std::lock_guard lock(m_mutex);
        rec->id = m_nextId++;
    }
    record("history.save", {{"id", std::to_string(rec->id)},
                            {"contacts", std::to_string(rec->contacts->size())},
                            {"start", std::to_string(startTime)},
                            {"end", std::to_string(endTime)},
                            {"duration", std::to_string(duration)},
                            {"type", std::to_string(static_cast<int>(callType))},
                            {"conference", conference ? "1" : "0"},
                            {"number", number},
                            {"for", forParty},
                            {"numberType", std::to_string(static_cast<int>(numberType))},
                            {"protocol", std::to_string(static_cast<int>(protocol))},
                            {"line", std::to_string(lineId)}});
    add({rec});
}

void CommunicationHistoryServiceImpl::deleteEvents(VarnelUnified::HistoryIds ids) {
    std::vector<std::int32_t> list = ids ? *ids : std::vector<std::int32_t>{};
    record("history.delete", {{"ids", joinIds(list)}});
    remove(list);
}

void CommunicationHistoryServiceImpl::markEventsRead(VarnelUnified::HistoryIds ids) {
    std::vector<std::int32_t> list = ids ? *ids : std::vector<std::int32_t>{};
    record("history.markRead", {{"ids", joinIds(list)}});
    auto added = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    auto removed = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    {
        std::lock_guard lock(m_mutex);
        for (auto& rec : m_records) {
            if (rec->read || std::find(list.begin(), list.end(), rec->id) == list.end()) continue;
            // Records are immutable once handed out: the read one replaces the old one.
            auto updated = std::make_shared<HistoryRecord>(*rec);
            updated->read = true;
            removed->push_back(rec);
            added->push_back(updated);
            rec = updated;
        }
    }
    if (!added->empty()) notify(added, removed);
}

void CommunicationHistoryServiceImpl::setLocalNumber(const std::string& number) {
    record("history.localNumber", {{"number", number}});
    std::lock_guard lock(m_mutex);
    m_localNumber = number;
}

void CommunicationHistoryServiceImpl::add(std::vector<std::shared_ptr<HistoryRecord>> records) {
    auto added = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    auto removed = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    {
        std::lock_guard lock(m_mutex);
        for (auto& rec : records) {
            if (rec->id == 0) rec->id = m_nextId++;
            m_nextId = std::max(m_nextId, rec->id + 1);
            auto same = std::find_if(m_records.begin(), m_records.end(), [&](const auto& r) { return r->id == rec->id; });
            if (same != m_records.end()) {
                removed->push_back(*same);
                *same = rec;
            } else {
                m_records.push_back(rec);
            }
            added->push_back(rec);
        }
    }
    notify(added, removed);
}

void CommunicationHistoryServiceImpl::remove(const std::vector<std::int32_t>& ids) {
    auto removed = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>();
    {
        std::lock_guard lock(m_mutex);
        for (auto id : ids) {
            auto it = std::find_if(m_records.begin(), m_records.end(), [&](const auto& r) { return r->id == id; });
            if (it == m_records.end()) continue;
            removed->push_back(*it);
            m_records.erase(it);
        }
    }
    if (!removed->empty())
        notify(std::make_shared<std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>>(), removed);
}

void CommunicationHistoryServiceImpl::notify(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) {
    // Observers hear about changes on the UI thread only.
    auto deliver = [this, added, removed] {
        std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryServiceObserver>> observers;
        {
            std::lock_guard lock(m_mutex);
            observers = m_observers;
        }
        for (const auto& o : observers) o->OnCallEventsChanged(added, removed);
    };
    if (MessageLoop::instance().isUiThread())
        deliver();
    else
        MessageLoop::instance().post(deliver);
}

std::vector<std::shared_ptr<HistoryRecord>> CommunicationHistoryServiceImpl::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::size_t CommunicationHistoryServiceImpl::observerCount() const {
    std::lock_guard lock(m_mutex);
    return m_observers.size();
}

std::string CommunicationHistoryServiceImpl::localNumber() const {
    std::lock_guard lock(m_mutex);
    return m_localNumber;
}

void CommunicationHistoryServiceImpl::dropObservers() {
    std::lock_guard lock(m_mutex);
    m_observers.clear();
}

// ---- contacts, telemetry ----------------------------------------------------------------------

std::shared_ptr<VarnelUnified::Contact> ContactServiceImpl::createContact(const std::string& displayName,
                                                                          const std::string& uri,
                                                                          const std::string& number) {
    record("contacts.create", {{"name", displayName}, {"uri", uri}, {"number", number}});
    auto contact = std::make_shared<ContactData>();
    contact->displayName = displayName;
    contact->uri = uri;
    contact->preferredNumber = number;
    return contact;
}

void TelemetryServiceImpl::sendEvent(const std::string& name, const std::map<std::string, std::string>& properties) {
    std::vector<std::pair<std::string, std::string>> fields{{"name", name}};
    for (const auto& p : properties) fields.push_back(p);
    record("telemetry", std::move(fields));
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

void ServiceFactoryImpl::dropModuleReferences() {
    if (telephony) telephony->dropConnections();
    if (history) history->dropObservers();
    if (config) config->dropObservers();
    if (system) system->manager()->dropConnections();
}

}  // namespace client
