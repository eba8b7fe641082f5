/*
 * Keeps call history writes in an append-only text file, so that they can be read back after a
 * restart. The file has a header line with a random journal id, then one line per write: checksum,
 * sequence number, kind, count and the records or ids. append() numbers and encodes writes through
 * Writer and syncs them to disk; load() reads the file back through parse(), decode() and Reader.
 * The id and last number that load() or append() leave in the object decide how the next append()
 * continues, so an existing journal has to be loaded before it is appended to.
 */
#include "client/services/pendingjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "client/services/historystore.h"

namespace client {
namespace {

// The few file calls the journal makes, on a descriptor opened for appending: POSIX here, the C
// runtime's low-level I/O on Windows. Errors are left in errno.
namespace file {
#if defined(_WIN32)
// The path is UTF-8. Going through u8string tells std::filesystem so; a plain char string would be
// read in the system's code page and non-ASCII names would go wrong.
std::wstring wide(const std::string& utf8) {
    const std::u8string text(utf8.begin(), utf8.end());
    return std::filesystem::path(text).wstring();
}
int openAppend(const std::string& path) {
    // Binary mode keeps "\n" as one byte. With text translation the sizes, the last byte and the
    // checksummed content would no longer agree with what was encoded.
    return ::_wopen(wide(path).c_str(), _O_RDWR | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
bool size(int fd, std::int64_t* out) {
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0) return false;
    *out = info.st_size;
    return true;
}
bool readByteAt(int fd, std::int64_t offset, char* out) {
    // This moves the file position, which does not matter for later writes: a descriptor opened
    // for appending goes to the end before each one.
    return ::_lseeki64(fd, offset, SEEK_SET) == offset && ::_read(fd, out, 1) == 1;
}
long long write(int fd, const char* bytes, std::size_t length) {
    // _write takes an unsigned count and returns an int, so one call is capped at 1 GiB; the loop
    // in append() writes the rest.
    return ::_write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(length, 1u << 30)));
}
bool sync(int fd) { return ::_commit(fd) == 0; }
bool truncate(int fd, std::int64_t length) { return ::_chsize_s(fd, length) == 0; }
void close(int fd) { ::_close(fd); }
int unlink(const std::string& path) { return ::_wunlink(wide(path).c_str()); }
bool exists(const std::string& path) { return ::_waccess(wide(path).c_str(), 0) == 0; }
#else
int openAppend(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644); }
bool size(int fd, std::int64_t* out) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    *out = info.st_size;
    return true;
}
bool readByteAt(int fd, std::int64_t offset, char* out) { return ::pread(fd, out, 1, static_cast<off_t>(offset)) == 1; }
long long write(int fd, const char* bytes, std::size_t length) { return ::write(fd, bytes, length); }
// fdatasync also flushes the new file size, which is needed to read the appended bytes back, but
// may skip details such as the modification time.
bool sync(int fd) { return ::fdatasync(fd) == 0; }
bool truncate(int fd, std::int64_t length) { return ::ftruncate(fd, static_cast<off_t>(length)) == 0; }
void close(int fd) { ::close(fd); }
int unlink(const std::string& path) { return ::unlink(path.c_str()); }
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
#endif
}  // namespace file


// parse() compares this text byte for byte, including the space before the id. Changing it makes
// existing journals be refused.
constexpr std::string_view kHeader = "call-history pending writes 1 ";

// The common reflected CRC-32, as in zlib: the register starts inverted and is inverted again at
// the end, and "123456789" gives cbf43926. The table is built once, on first use.
std::uint32_t crc32(std::string_view bytes) {
    static const auto kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return table;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Fills the digits from the right and keeps leading zeros, so 0x1A becomes "0000001a". decode()
// relies on the fixed width to find the body at offset 9.
std::string hex8(std::uint32_t value) {
    static const char kHex[] = "0123456789abcdef";
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHex[value & 15];
    return out;
}

// These words are part of the file format. decode() looks kinds up through this same function, so
// a changed word turns lines already on disk into damaged ones.
const char* kindWord(HistoryWrite::Kind kind) {
    switch (kind) {
    case HistoryWrite::Kind::Save: return "save";
    case HistoryWrite::Kind::Delete: return "delete";
    case HistoryWrite::Kind::MarkRead: return "read";
    case HistoryWrite::Kind::Add: return "add";
    case HistoryWrite::Kind::Update: return "update";
    case HistoryWrite::Kind::Remove: return "remove";
    }
    return "?";
}

// Decides for both encode() and decode() whether a line carries whole records or only ids; the two
// must agree.
bool usesRecords(HistoryWrite::Kind kind) {
    return kind == HistoryWrite::Kind::Save || kind == HistoryWrite::Kind::Add || kind == HistoryWrite::Kind::Update;
}

// ---- writing ---------------------------------------------------------------------------------

class Writer {
public:
    void integer(std::int64_t value) { token(std::to_string(value)); }
    // Texts are any bytes: "=" and the bytes, with spaces, controls, "%" and non-ASCII as %XX.
    void text(const std::string& value) {
        static const char kHex[] = "0123456789ABCDEF";
        // The "=" keeps an empty text from becoming an empty token, which Reader rejects, and
        // tells the text "-" (written "=-") from the marker for null. "A b%" becomes "=A%20b%25".
        std::string t = "=";
        for (unsigned char c : value) {
            if (c <= 0x20 || c >= 0x7F || c == '%') {
                t += '%';
                t += kHex[c >> 4];
                t += kHex[c & 15];
            } else {
                t += static_cast<char>(c);
            }
        }
        token(t);
    }
    void word(const char* w) { token(w); }
    const std::string& line() const { return m_line; }

    // The fields have no names in the file: readRecord() must read them in exactly this order, so
    // a change here needs the same change there.
    void record(const HistoryRecord& r) {
        integer(r.id);
        integer(r.entryKind);
        integer(r.callType);
        integer(r.startTime);
        integer(r.endTime);
        integer(r.duration);
        integer(r.conference ? 1 : 0);
        integer(r.protocolType);
        integer(r.lineId);
        integer(static_cast<std::int64_t>(r.numberType));
        integer(r.read ? 1 : 0);
        integer(r.hidden ? 1 : 0);
        text(r.remoteNumber);
        text(r.forParty);
        // A null contact list is written as "-" and an empty one as the count 0, so the difference
        // survives reading back.
        if (!r.contacts) {
            word("-");
            return;
        }
        integer(static_cast<std::int64_t>(r.contacts->size()));
        for (const auto& contact : *r.contacts) {
            // Null contacts keep their place, since the count above includes them.
            if (!contact) {
                word("-");
                continue;
            }
            word("c");
            text(contact->getDisplayName());
            text(contact->getUri());
            text(contact->getEmailAddress());
            text(contact->getPreferredPhoneNumber());
            text(contact->getPresenceAddress());
            // Null phone numbers are dropped, unlike null contacts. They are filtered out first
            // because the count goes before the entries and has to match them.
            std::vector<std::shared_ptr<VarnelUnified::PhoneNumber>> phones;
            if (auto list = contact->getPhoneNumbers())
                for (const auto& p : *list)
                    if (p) phones.push_back(p);
            integer(static_cast<std::int64_t>(phones.size()));
            for (const auto& p : phones) {
                integer(static_cast<std::int64_t>(p->getType()));
                text(p->getNumber());
            }
            auto presence = contact->getPresence();
            // Presence is the last part of a contact, so after "-" the next contact can begin.
            if (!presence) {
                word("-");
                continue;
            }
            word("p");
            integer(presence->getState());
            // Packs the five flags into one number: in a meeting and on a call gives 1 + 8 = 9.
            // readRecord() tests the same bits and accepts 0 to 31.
            integer((presence->isInMeeting() ? 1 : 0) | (presence->isInCalendarEvent() ? 2 : 0) |
                    (presence->isPresenting() ? 4 : 0) | (presence->isOnCall() ? 8 : 0) |
                    (presence->hasAlert() ? 16 : 0));
            text(presence->getOutOfOfficeText());
        }
    }

private:
    void token(const std::string& t) {
        // Exactly one space between tokens and none at the start: Reader would see an additional
        // space as an empty token and reject the line.
        if (!m_line.empty()) m_line += ' ';
        m_line += t;
    }
    std::string m_line;
};

// ---- reading ---------------------------------------------------------------------------------

// Tokens of one line; every read checks what is left, so no input makes it read past the end or
// reserve more than the line can hold.
class Reader {
public:
    // Cuts at each single space, so a doubled or trailing space leaves an empty token. The tokens
    // are views into the line, whose bytes must outlive the reader.
    explicit Reader(std::string_view line) {
        std::size_t start = 0;
        while (start <= line.size()) {
            std::size_t end = line.find(' ', start);
            if (end == std::string_view::npos) end = line.size();
            m_tokens.push_back(line.substr(start, end - start));
            start = end + 1;
        }
    }
    bool done() const { return m_next == m_tokens.size(); }
    std::size_t left() const { return m_tokens.size() - m_next; }

    std::optional<std::string_view> token() {
        // An empty token is not stepped over, so done() stays false and decode() rejects the line.
        if (m_next >= m_tokens.size() || m_tokens[m_next].empty()) return std::nullopt;
        return m_tokens[m_next++];
    }
    std::optional<std::int64_t> integer(std::int64_t low, std::int64_t high) {
        auto t = token();
        if (!t) return std::nullopt;
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), value);
        // The whole token has to be a number: "12x" stops early, and a value too large for 64 bits
        // sets ec. The range check is what makes the callers' narrowing casts keep the value.
        if (ec != std::errc() || end != t->data() + t->size() || value < low || value > high) return std::nullopt;
        return value;
    }
    std::optional<std::string> text() {
        auto t = token();
        if (!t || t->front() != '=') return std::nullopt;
        std::string out;
        for (std::size_t i = 1; i < t->size(); ++i) {
            char c = (*t)[i];
            if (c != '%') {
                out += c;
                continue;
            }
            // Both digits must lie inside the token: "=%4" has size 3, and with i at 1 the sum 3
            // is already past its last index.
            if (i + 2 >= t->size()) return std::nullopt;
            unsigned value = 0;
            auto [end, ec] = std::from_chars(t->data() + i + 1, t->data() + i + 3, value, 16);
            // A bad second digit, as in "%4g", is no error to from_chars, which just stops after
            // the "4"; the end pointer reveals it.
            if (ec != std::errc() || end != t->data() + i + 3) return std::nullopt;
            out += static_cast<char>(value);
            i += 2;
        }
        return out;
    }
    // "-", or the given word.
    std::optional<bool> marker(std::string_view present) {
        auto t = token();
        if (!t) return std::nullopt;
        if (*t == "-") return false;
        if (*t == present) return true;
        return std::nullopt;
    }
    // Looks without consuming, because what may stand here instead of "-" is a count, and
    // integer() would use up the token.
    bool peekDash() const { return m_next < m_tokens.size() && m_tokens[m_next] == "-"; }

private:
    std::vector<std::string_view> m_tokens;
    std::size_t m_next = 0;
};

constexpr std::int64_t kInt32Min = INT32_MIN;
constexpr std::int64_t kInt32Max = INT32_MAX;
constexpr std::int64_t kInt64Min = INT64_MIN;
constexpr std::int64_t kInt64Max = INT64_MAX;

// Reads what Writer::record() wrote and returns null on the first group of fields that does not
// fit. Reading on after a failed field does no harm, as each read checks the remaining tokens and
// the results are tested together before use.
std::shared_ptr<HistoryRecord> readRecord(Reader& in) {
    auto r = std::make_shared<HistoryRecord>();
    auto id = in.integer(kInt32Min, kInt32Max);
    auto entryKind = in.integer(kInt32Min, kInt32Max);
    auto callType = in.integer(kInt32Min, kInt32Max);
    auto start = in.integer(kInt64Min, kInt64Max);
    auto end = in.integer(kInt64Min, kInt64Max);
    auto duration = in.integer(kInt64Min, kInt64Max);
    auto conference = in.integer(0, 1);
    auto protocol = in.integer(kInt32Min, kInt32Max);
    auto line = in.integer(0, UINT32_MAX);
    auto numberType = in.integer(kInt32Min, kInt32Max);
    auto read = in.integer(0, 1);
    auto hidden = in.integer(0, 1);
    auto remote = in.text();
    auto forParty = in.text();
    if (!id || !entryKind || !callType || !start || !end || !duration || !conference || !protocol || !line ||
        !numberType || !read || !hidden || !remote || !forParty)
        return nullptr;
    r->id = static_cast<std::int32_t>(*id);
    r->entryKind = static_cast<std::int32_t>(*entryKind);
    r->callType = static_cast<std::int32_t>(*callType);
    r->startTime = *start;
    r->endTime = *end;
    r->duration = *duration;
    r->conference = *conference != 0;
    r->protocolType = static_cast<std::int32_t>(*protocol);
    r->lineId = static_cast<std::uint32_t>(*line);
    r->numberType = static_cast<VarnelUnified::PhoneNumberType>(static_cast<std::int32_t>(*numberType));
    r->read = *read != 0;
    r->hidden = *hidden != 0;
    r->remoteNumber = std::move(*remote);
    r->forParty = std::move(*forParty);
    if (in.peekDash()) {
        in.token();
        return r;
    }
    // A contact takes at least one token: no count can ask for more than the line holds.
    auto count = in.integer(0, static_cast<std::int64_t>(in.left()));
    if (!count) return nullptr;
    r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    for (std::int64_t i = 0; i < *count; ++i) {
        auto present = in.marker("c");
        if (!present) return nullptr;
        if (!*present) {
            r->contacts->push_back(nullptr);
            continue;
        }
        auto c = std::make_shared<ContactData>();
        // Declarators in one declaration are evaluated from left to right, so the texts are taken
        // in the order they were written.
        auto name = in.text(), uri = in.text(), email = in.text(), preferred = in.text(), address = in.text();
        if (!name || !uri || !email || !preferred || !address) return nullptr;
        c->displayName = std::move(*name);
        c->uri = std::move(*uri);
        c->email = std::move(*email);
        c->preferredNumber = std::move(*preferred);
        c->presenceAddress = std::move(*address);
        // A phone number takes two tokens, its type and its text, so at most half of what is left
        // can be phone numbers: with 9 tokens left, a count of 5 is refused.
        auto phones = in.integer(0, static_cast<std::int64_t>(in.left() / 2));
        if (!phones) return nullptr;
        for (std::int64_t k = 0; k < *phones; ++k) {
            auto type = in.integer(kInt32Min, kInt32Max);
            auto number = in.text();
            if (!type || !number) return nullptr;
            c->phoneNumbers.push_back(std::make_shared<PhoneNumberData>(
                static_cast<VarnelUnified::PhoneNumberType>(static_cast<std::int32_t>(*type)), std::move(*number)));
        }
        auto hasPresence = in.marker("p");
        if (!hasPresence) return nullptr;
        if (*hasPresence) {
            auto state = in.integer(kInt32Min, kInt32Max);
            auto flags = in.integer(0, 31);
            auto ooo = in.text();
            if (!state || !flags || !ooo) return nullptr;
            auto p = std::make_shared<PresenceData>();
            p->state = static_cast<std::int32_t>(*state);
            // Converting to bool turns any nonzero result into true, so 9 sets inMeeting and
            // onCall and leaves the other three false.
            p->inMeeting = *flags & 1;
            p->inCalendarEvent = *flags & 2;
            p->presenting = *flags & 4;
            p->onCall = *flags & 8;
            p->alert = *flags & 16;
            p->outOfOfficeText = std::move(*ooo);
            c->presence = std::move(p);
        }
        r->contacts->push_back(std::move(c));
    }
    return r;
}

// Sorts errno values into the faults a HistoryStoreError carries; whatever is not listed counts as
// a general I/O error.
HistoryFault faultOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return HistoryFault::ReadOnly;
    case ENOSPC:
    case EFBIG:
#if defined(EDQUOT)
    case EDQUOT:
#endif
        return HistoryFault::DiskFull;
    default: return HistoryFault::IoError;
    }
}

// The error number is a parameter because callers clean up first, and closing or removing the file
// can overwrite errno.
[[noreturn]] void failFile(const std::string& path, const std::string& what, int error) {
    throw HistoryStoreError("pending journal \"" + path + "\": " + what + ": " + std::strerror(error), faultOf(error));
}

// Sixteen lowercase hex digits from 64 random bits. parse() accepts only these characters in an
// id, and at most 64 of them.
std::string newId() {
    std::random_device random;
    std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    std::string id;
    for (int i = 0; i < 16; ++i, value >>= 4) id += "0123456789abcdef"[value & 15];
    return id;
}

}  // namespace

std::string PendingJournal::encode(const HistoryWrite& write) {
    Writer out;
    out.integer(static_cast<std::int64_t>(write.sequence));
    out.word(kindWord(write.kind));
    if (usesRecords(write.kind)) {
        // Null records are left out before counting, so that the count equals the number of
        // records that follow.
        std::vector<const HistoryRecord*> list;
        for (const auto& r : write.records)
            if (r) list.push_back(r.get());
        out.integer(static_cast<std::int64_t>(list.size()));
        for (const auto* r : list) out.record(*r);
    } else {
        out.integer(static_cast<std::int64_t>(write.ids.size()));
        for (auto id : write.ids) out.integer(id);
    }
    // The checksum covers everything after the first space. Deleting ids 5 and 7 as write 3 has
    // the body "3 delete 2 5 7", with eight hex digits and a space before it.
    return hex8(crc32(out.line())) + " " + out.line();
}

std::optional<HistoryWrite> PendingJournal::decode(std::string_view line) {
    // Eight checksum digits, a space and at least one byte of body make ten; this also keeps the
    // fixed offsets below within the line.
    if (line.size() < 10 || line[8] != ' ') return std::nullopt;
    std::string_view body = line.substr(9);
    if (hex8(crc32(body)) != line.substr(0, 8)) return std::nullopt;
    Reader in(body);
    HistoryWrite write;
    // Numbers start at 1. That leaves 0 free as the "nothing yet" value in parse() and append().
    auto sequence = in.integer(1, INT64_MAX);
    auto kind = in.token();
    if (!sequence || !kind) return std::nullopt;
    write.sequence = static_cast<std::uint64_t>(*sequence);
    const HistoryWrite::Kind kKinds[] = {HistoryWrite::Kind::Save,   HistoryWrite::Kind::Delete,
                                         HistoryWrite::Kind::MarkRead, HistoryWrite::Kind::Add,
                                         HistoryWrite::Kind::Update, HistoryWrite::Kind::Remove};
    bool known = false;
    for (auto k : kKinds)
        if (*kind == kindWord(k)) {
            write.kind = k;
            known = true;
        }
    if (!known) return std::nullopt;
    // Each id or record takes at least one token, so a count above the tokens left is refused
    // before the loop starts.
    auto count = in.integer(0, static_cast<std::int64_t>(in.left()));
    if (!count) return std::nullopt;
    for (std::int64_t i = 0; i < *count; ++i) {
        if (usesRecords(write.kind)) {
            auto r = readRecord(in);
            if (!r) return std::nullopt;
            write.records.push_back(std::move(r));
        } else {
            auto id = in.integer(kInt32Min, kInt32Max);
            if (!id) return std::nullopt;
            write.ids.push_back(static_cast<std::int32_t>(*id));
        }
    }
    // Tokens left over mean that the count and the content disagree, so the line is rejected even
    // though its checksum fits.
    if (!in.done()) return std::nullopt;
    // A save carries exactly one record, whereas add and update may carry any number the line
    // holds.
    if (write.kind == HistoryWrite::Kind::Save && write.records.size() != 1) return std::nullopt;
    return write;
}

// A wrong header makes the whole file be refused, since it may not be a journal at all. A bad line
// after it is only counted and skipped, so the good writes around it are still returned.
PendingJournal::Contents PendingJournal::parse(std::string_view bytes) {
    Contents contents;
    std::size_t end = bytes.find('\n');
    std::string_view header = bytes.substr(0, end);
    std::string_view id = header.size() > kHeader.size() ? header.substr(kHeader.size()) : std::string_view();
    if (header.substr(0, kHeader.size()) != kHeader || id.empty() || id.size() > 64 ||
        id.find_first_not_of("0123456789abcdef") != std::string_view::npos || end == std::string_view::npos)
        throw HistoryStoreError("is not a pending journal of the call history", HistoryFault::Refused);
    contents.id = std::string(id);
    std::uint64_t last = 0;
    std::size_t start = end + 1;
    while (start < bytes.size()) {
        std::size_t stop = bytes.find('\n', start);
        const bool complete = stop != std::string_view::npos;
        std::string_view line = bytes.substr(start, complete ? stop - start : std::string_view::npos);
        start = complete ? stop + 1 : bytes.size();
        if (line.empty()) continue;
        auto write = complete ? decode(line) : std::nullopt;
        // The numbers only grow: a line out of order was not written by us.
        if (!write || write->sequence <= last) {
            ++contents.damagedLines;
            continue;
        }
        // Gaps are fine, repeats are not: the numbers 1, 2, 2, 5 give three writes and one damaged
        // line.
        last = write->sequence;
        contents.writes.push_back(std::move(*write));
    }
    return contents;
}

// Returns nothing when the file is missing or empty and throws when it cannot be read or is not a
// journal. On success it also takes over the id and the last number, which append() needs to
// continue the same file.
std::optional<PendingJournal::Contents> PendingJournal::load() {
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT || !file::exists(m_path)) return std::nullopt;
        failFile(m_path, "cannot be read", errno);
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return std::nullopt;
    Contents contents;
    try {
        // parse() sees only bytes, so the path is added to its message here. The members are set
        // after this, and a refused file leaves them as they were.
        contents = parse(bytes);
    } catch (const HistoryStoreError& e) {
        throw HistoryStoreError("pending journal \"" + m_path + "\" " + e.what() + "; the file was left unchanged",
                                HistoryFault::Refused);
    }
    m_id = contents.id;
    m_lastSequence = 0;
    for (const auto& w : contents.writes) m_lastSequence = std::max(m_lastSequence, w.sequence);
    return contents;
}

// Encodes the whole batch into one string, writes it and syncs it. The members and the callers'
// sequence numbers change only after the sync has succeeded, so a write that failed keeps its old
// number. The pointers must not be null.
void PendingJournal::append(const std::vector<HistoryWrite*>& writes) {
    if (writes.empty()) return;
    int fd = file::openAppend(m_path);
    if (fd < 0) failFile(m_path, "cannot be written", errno);
    std::int64_t before = 0;
    if (!file::size(fd, &before)) {
        // Saved before close(), which may set errno itself.
        int error = errno;
        file::close(fd);
        failFile(m_path, "cannot be written", error);
    }
    std::string id = m_id;
    std::string bytes;
    if (before == 0 || id.empty()) {
        // A new journal (or one emptied from outside): a new id, so no write is taken for stored.
        if (before != 0) {
            // The file has content but no id is known, so load() has not taken it in. Its last
            // number is unknown too, and new lines numbered from 1 would be dropped by parse() as
            // out of order.
            file::close(fd);
            failFile(m_path, "was changed by someone else", EEXIST);
        }
        id = newId();
        bytes = std::string(kHeader) + id + "\n";
    } else {
        // A line cut short by an earlier crash must not swallow the first new one.
        char last = 0;
        if (file::readByteAt(fd, before - 1, &last) && last != '\n') bytes += '\n';
    }
    // A new journal starts at 1 and a known one continues: after 7, two writes get 8 and 9.
    std::uint64_t sequence = id == m_id ? m_lastSequence : 0;
    std::vector<std::uint64_t> numbers;
    for (auto* w : writes) {
        // The number goes into a copy because it is part of the encoded line, while the caller's
        // write must stay unnumbered until the data is on disk.
        HistoryWrite numbered = *w;
        numbered.sequence = ++sequence;
        numbers.push_back(sequence);
        bytes += encode(numbered) + "\n";
    }
    std::size_t done = 0;
    int error = 0;
    // One call may write only part of the bytes, so the loop goes on from where it stopped and
    // retries when a signal interrupted it.
    while (done < bytes.size()) {
        long long n = file::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno; it is reported as a full disk instead of being retried
            // forever.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Without the sync the bytes could still be only in the system's cache and be lost in a power
    // failure.
    if (error == 0 && !file::sync(fd)) error = errno;
    if (error != 0) {
        // Nothing half written stays behind (a file is removed once closed: Windows keeps open ones).
        if (before != 0) file::truncate(fd, before);
        file::close(fd);
        if (before == 0) file::unlink(m_path);
        failFile(m_path, "cannot be written", error);
    }
    file::close(fd);
    m_id = id;
    m_lastSequence = sequence;
    // From here on the callers' writes carry the numbers under which they stand in the file.
    for (std::size_t i = 0; i < writes.size(); ++i) writes[i]->sequence = numbers[i];
}

// A file that is already gone counts as removed. Clearing the id makes the next append() start a
// new journal under a new id; if removal fails, id and number stay, as they still describe the
// file.
bool PendingJournal::remove() {
    if (file::unlink(m_path) != 0 && errno != ENOENT) return false;
    m_id.clear();
    m_lastSequence = 0;
    return true;
}

}  // namespace client
