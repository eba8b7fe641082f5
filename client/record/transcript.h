// The one record of what the module did: every call the module makes into the stand-in client
// becomes one event here. Tests assert on it; the simulator prints it line by line.
// Thread-safe: events arrive from the UI thread, the telephony thread and timer pool threads.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client {

struct Event {
    std::string kind;                                         // "log", "trace", "tab.add", ...
    std::vector<std::pair<std::string, std::string>> fields;  // fixed order per kind

    // The field's value, or empty when the event has no such field.
    std::string field(std::string_view name) const;
    bool has(std::string_view name, std::string_view value) const;
    // "kind key=value key=\"quoted value\"": stable, one line, escapes control characters.
    std::string toLine() const;
};

class Transcript {
public:
    static Transcript& instance();

    void record(Event event);
    void record(std::string kind, std::vector<std::pair<std::string, std::string>> fields);

    std::vector<Event> events() const;
    std::vector<Event> events(std::string_view kind) const;
    std::size_t count(std::string_view kind) const;
    // Events of `kind` whose every given field matches.
    std::size_t count(std::string_view kind, const std::vector<std::pair<std::string, std::string>>& match) const;
    std::vector<std::string> lines() const;
    void clear();

    // Called for every event as it is recorded (the simulator prints live). Runs under no lock.
    using Listener = std::function<void(const Event&)>;
    void setListener(Listener listener);

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    Listener m_listener;
};

// Shorthand used by every stand-in piece.
inline void record(std::string kind, std::vector<std::pair<std::string, std::string>> fields) {
    Transcript::instance().record(std::move(kind), std::move(fields));
}

// Quote a value for a transcript line: plain when it is a simple token, else in double quotes with
// \", \\, \n, \r, \t and \u{XXXX} escapes.
std::string quoteValue(std::string_view value);

}  // namespace client
