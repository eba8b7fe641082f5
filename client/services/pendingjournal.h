// The pending journal: writes the history database refused, kept in a file beside it
// ("<database>-pending") until the database has them, so that a restart finds them again. One line
// per write, each with its own checksum, appended only: a line cut short by a crash is skipped, the
// others stay readable. The database notes (in the transaction that stores a write) the journal's
// id and the write's number, so a write is stored once even when the process stopped before the
// journal was removed. Store thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/services/historywrite.h"

namespace client {

class PendingJournal {
public:
    struct Contents {
        std::string id;                   // the journal's own id
        std::vector<HistoryWrite> writes;  // in the order they were asked for
        std::size_t damagedLines = 0;      // skipped: cut short or changed
    };

    explicit PendingJournal(std::string path) : m_path(std::move(path)) {}

    // The journal beside a database file.
    static std::string pathFor(const std::string& database) { return database + "-pending"; }

    // What a journal's bytes hold. Throws HistoryStoreError (HistoryFault::Refused) when they are
    // not a journal of ours at all; damaged lines are counted and skipped.
    static Contents parse(std::string_view bytes);
    // One write as a journal line, and back (nothing for a line that is not one).
    static std::string encode(const HistoryWrite& write);
    static std::optional<HistoryWrite> decode(std::string_view line);

    // Reads the file: nothing when there is none. Throws HistoryStoreError when it is not ours or
    // cannot be read. Appends go on after what it read.
    std::optional<Contents> load();
    // Numbers the writes and appends them, synced to the disk. Throws HistoryStoreError (and adds
    // nothing) when the file cannot be written.
    void append(const std::vector<HistoryWrite*>& writes);
    // Removes the file once nothing is pending; the next append starts a new journal with a new id.
    // False when the file could not be removed.
    bool remove();

    const std::string& path() const { return m_path; }
    const std::string& id() const { return m_id; }  // empty until loaded or written
    bool exists() const { return !m_id.empty(); }

private:
    std::string m_path;
    std::string m_id;
    std::uint64_t m_lastSequence = 0;
};

}  // namespace client
