// Fuzzes the history file: the bytes as a database opened for reading only (refused or read, and
// never changed), as a database opened for writing (a refused file is left as it was; one that is
// opened can be read and written), and as the pending journal beside it (refused or read; every
// line it takes is written back the same way).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "client/services/historystore.h"
#include "client/services/pendingjournal.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, in memory where the system has one (the fuzzer writes a file
// per input).
const std::string& folder() {
    static const std::string dir = [] {
        std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/chhistoryfuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

void writeAll(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void clean(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", "-pending"}) {
        std::error_code ec;
        fs::remove(path + suffix, ec);
    }
}

// Reads every field, so a record made from damaged rows is walked through completely.
std::size_t walk(const std::vector<std::shared_ptr<client::HistoryRecord>>& records) {
    std::size_t n = 0;
    for (const auto& r : records) {
        n += r->remoteNumber.size() + r->forParty.size() + static_cast<std::size_t>(r->id & 1);
        if (!r->contacts) continue;
        for (const auto& c : *r->contacts) {
            if (!c) continue;
            n += c->getDisplayName().size();
            if (auto phones = c->getPhoneNumbers())
                for (const auto& p : *phones) n += p->getNumber().size();
            if (auto presence = c->getPresence()) n += presence->getOutOfOfficeText().size();
        }
    }
    return n;
}

void asDatabase(std::string_view bytes) {
    const std::string path = folder() + "/history.db";
    clean(path);
    writeAll(path, bytes);

    try {
        client::HistoryStore store(path, client::HistoryStore::Access::ReadOnly);
        (void)walk(store.all());
        (void)store.size();
        (void)store.find(1);
    } catch (const client::HistoryStoreError&) {
    }
    if (readAll(path) != bytes) {
        std::fprintf(stderr, "opening for reading changed the file\n");
        std::abort();
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (fs::exists(path + suffix)) {
            std::fprintf(stderr, "opening for reading made %s\n", suffix);
            std::abort();
        }

    bool opened = false;
    try {
        client::HistoryStore store(path, client::HistoryStore::Access::ReadWrite, 0);
        opened = true;
        (void)walk(store.all());
        auto record = std::make_shared<client::HistoryRecord>();
        record->remoteNumber = "+4930111";
        record->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
        store.put({record});
        store.markRead({record->id, 1});
        (void)walk(store.remove({1, 2}));
        (void)store.storedSequence("0123456789abcdef");
    } catch (const client::HistoryStoreError&) {
    }
    if (!opened && readAll(path) != bytes) {
        std::fprintf(stderr, "a refused file was changed\n");
        std::abort();
    }
    clean(path);
}

void asJournal(std::string_view bytes) {
    try {
        auto contents = client::PendingJournal::parse(bytes);
        for (const auto& write : contents.writes) (void)walk(write.records);
    } catch (const client::HistoryStoreError&) {
    }
    // Every line the journal takes comes back the same once written again.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
        start = stop == std::string_view::npos ? bytes.size() : stop + 1;
        auto write = client::PendingJournal::decode(line);
        if (!write) continue;
        const std::string again = client::PendingJournal::encode(*write);
        auto back = client::PendingJournal::decode(again);
        if (!back || client::PendingJournal::encode(*back) != again) {
            std::fprintf(stderr, "a journal line does not come back the same\n");
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    asDatabase(bytes);
    asJournal(bytes);
    return 0;
}
