// SystemUtils::playSystemSound: the stand-in has no sound device, so "playing" is reading the WAV
// file, checking that it is PCM audio a player could play, and recording the attempt. A file that
// played is kept in memory, as a client keeps its short feedback sounds, so repeated key tones cost
// no disk access.
#include "orlimutils/systemutils.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/record/transcript.h"
#include "client/utils/installation.h"
#include "orlimutils/stringutils.h"

namespace client {
namespace {

struct Sound {
    std::vector<std::uint8_t> bytes;
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A RIFF/WAVE file with an uncompressed PCM "fmt " chunk and a non-empty "data" chunk that the
// file really holds; nothing for anything else.
std::optional<Sound> parseWav(std::vector<std::uint8_t> bytes) {
    constexpr std::uint16_t kPcm = 1;
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return std::nullopt;
    Sound sound;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::size_t size = le32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) return std::nullopt;  // a chunk cut short
        if (id == "fmt ") {
            if (size < 16 || le16(bytes, body) != kPcm) return std::nullopt;
            sound.channels = le16(bytes, body + 2);
            sound.sampleRate = le32(bytes, body + 4);
            sound.bitsPerSample = le16(bytes, body + 14);
            const std::uint16_t blockAlign = le16(bytes, body + 12);
            if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate == 0 ||
                (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) ||
                blockAlign != sound.channels * sound.bitsPerSample / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || size == 0) return std::nullopt;
            sound.dataOffset = body;
            sound.dataSize = size;
            sound.bytes = std::move(bytes);
            return sound;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::wstring, std::shared_ptr<const Sound>> sounds;
    std::size_t reads = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

bool play(const std::wstring& path) {
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (c.sounds.count(path)) return true;
        ++c.reads;
    }
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return false;
    auto bytes = readFile(path);
    if (!bytes) return false;
    auto sound = parseWav(std::move(*bytes));
    if (!sound) return false;
    std::lock_guard lock(c.mutex);
    c.sounds.emplace(path, std::make_shared<const Sound>(std::move(*sound)));
    return true;
}

}  // namespace

void forgetSounds() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.sounds.clear();
    c.reads = 0;
}

std::size_t soundFileReads() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.reads;
}

}  // namespace client

void SystemUtils::playSystemSound(const std::wstring& path) {
    const bool ok = client::play(path);
    client::record("sound.play", {{"path", orlim::toNarrowString(path)}, {"ok", ok ? "yes" : "no"}});
}
