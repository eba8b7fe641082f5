// Writes the client's twelve key tones (Sounds/DialSound/dtmf*.wav) into an installation folder:
// 8 kHz 16-bit mono PCM, 150 ms of the two DTMF frequencies of each key, with short fades so a
// tone starts and stops without a click. Run by the build.
//
//   chdtmfgen FOLDER    writes FOLDER/dtmf1.wav ... FOLDER/dtmfpound.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSampleRate = 8000;
constexpr std::uint32_t kSamples = kSampleRate * 150 / 1000;
constexpr std::uint32_t kFadeSamples = kSampleRate * 5 / 1000;
constexpr double kToneAmplitude = 0.4;  // each of the two tones; together they stay below full scale

struct Key {
    const char* file;
    double low;   // row frequency, Hz
    double high;  // column frequency, Hz
};

constexpr Key kKeys[] = {
    {"dtmf1.wav", 697, 1209}, {"dtmf2.wav", 697, 1336}, {"dtmf3.wav", 697, 1477},
    {"dtmf4.wav", 770, 1209}, {"dtmf5.wav", 770, 1336}, {"dtmf6.wav", 770, 1477},
    {"dtmf7.wav", 852, 1209}, {"dtmf8.wav", 852, 1336}, {"dtmf9.wav", 852, 1477},
    {"dtmfstar.wav", 941, 1209}, {"dtmf0.wav", 941, 1336}, {"dtmfpound.wav", 941, 1477},
};

void put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<char> wav(const Key& key) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBits = 16;
    constexpr std::uint32_t kDataBytes = kSamples * kChannels * kBits / 8;
    std::vector<char> out;
    put(out, "RIFF");
    put32(out, 36 + kDataBytes);
    put(out, "WAVE");
    put(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, kChannels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * kChannels * kBits / 8);
    put16(out, kChannels * kBits / 8);
    put16(out, kBits);
    put(out, "data");
    put32(out, kDataBytes);
    for (std::uint32_t n = 0; n < kSamples; ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        double s = kToneAmplitude * (std::sin(2 * std::numbers::pi * key.low * t) +
                                     std::sin(2 * std::numbers::pi * key.high * t));
        const std::uint32_t edge = std::min(n, kSamples - 1 - n);
        if (edge < kFadeSamples) s *= static_cast<double>(edge) / kFadeSamples;
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767))));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chdtmfgen FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const Key& key : kKeys) {
        const std::vector<char> bytes = wav(key);
        const std::filesystem::path path = folder / key.file;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "chdtmfgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
