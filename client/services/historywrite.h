// One write the history service was asked for, as its store thread keeps it until the database has
// it: the module's saves, deletions and read marks, and the client's own changes (tests, scripts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/services/objects.h"

namespace client {

struct HistoryWrite {
    enum class Kind {
        Save,      // the module saved a finished call (one record, id 0)
        Delete,    // the module deleted records
        MarkRead,  // the module marked records read
        Add,       // the client stored records (id 0: the next free one)
        Update,    // the client changed stored records
        Remove,    // the client removed records
    };

    Kind kind = Kind::Save;
    std::vector<std::shared_ptr<HistoryRecord>> records;  // Save, Add, Update
    std::vector<std::int32_t> ids;                        // Delete, MarkRead, Remove
    std::uint64_t sequence = 0;                           // its number in the pending journal; 0 until it is in one

    // For the user: "missed call from +4930111 at 2026-01-05 09:00 UTC", "deletion of records 3, 4".
    std::string describe() const;
};

}  // namespace client
