/*
 * Keeps events in memory in the order they were appended and turns them into one-line text on
 * request. Writers append under the mutex and then call the listener with the mutex released.
 * Readers take the same mutex and return copies, so later records do not change a result already
 * handed out.
 */
#include "client/record/transcript.h"

#include <cstdio>

namespace client {

// The first match wins when a name occurs twice. An absent field and an empty value look the same
// here; has(name, "") tells them apart.
std::string Event::field(std::string_view name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return {};
}

// Checks every pair, so with a repeated name a later value can match too, unlike field().
bool Event::has(std::string_view name, std::string_view value) const {
    for (const auto& [key, v] : fields)
        if (key == name && v == value) return true;
    return false;
}

std::string quoteValue(std::string_view value) {
    bool plain = !value.empty();
    // Unsigned, so that UTF-8 bytes count as 0x80 and above: they force quotes but are not
    // escaped.
    for (unsigned char c : value)
        if (c <= ' ' || c == '"' || c == '\\' || c == '=' || c >= 0x7F) plain = false;
    if (plain) return std::string(value);
    std::string out = "\"";
    for (unsigned char c : value) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u{%X}", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);  // UTF-8 passes through
            }
        }
    }
    out += '"';
    return out;
}

std::string Event::toLine() const {
    std::string line = kind;
    for (const auto& [key, value] : fields) {
        line += ' ';
        line += key;
        line += '=';
        line += quoteValue(value);
    }
    return line;
}

Transcript& Transcript::instance() {
    static Transcript transcript;
    return transcript;
}

// The listener is copied under the lock and called after it, so it may call back into the
// transcript without deadlock. A listener just replaced may therefore still receive an event.
void Transcript::record(Event event) {
    Listener listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
        // Kept as it came unless a listener hears of it too.
        if (listener)
            m_events.push_back(event);
        else
            m_events.push_back(std::move(event));
    }
    if (listener) listener(event);
}

void Transcript::record(std::string kind, std::vector<std::pair<std::string, std::string>> fields) {
    record(Event{std::move(kind), std::move(fields)});
}

std::vector<Event> Transcript::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<Event> Transcript::events(std::string_view kind) const {
    std::lock_guard lock(m_mutex);
    std::vector<Event> result;
    for (const auto& e : m_events)
        if (e.kind == kind) result.push_back(e);
    return result;
}

std::size_t Transcript::count(std::string_view kind) const {
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const auto& e : m_events) n += e.kind == kind;
    return n;
}

// An empty `match` counts every event of the kind.
std::size_t Transcript::count(std::string_view kind,
                              const std::vector<std::pair<std::string, std::string>>& match) const {
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const auto& e : m_events) {
        if (e.kind != kind) continue;
        bool all = true;
        for (const auto& [key, value] : match) all = all && e.has(key, value);
        n += all;
    }
    return n;
}

std::vector<std::string> Transcript::lines() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    result.reserve(m_events.size());
    for (const auto& e : m_events) result.push_back(e.toLine());
    return result;
}

void Transcript::clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

void Transcript::setListener(Listener listener) {
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

}  // namespace client
