// The client's key tones and its sound output: the twelve DTMF files of the installation are real
// 8 kHz 16-bit mono PCM tones of the two frequencies of their key; playing a file checks it (a
// missing, damaged or foreign file does not play), records the attempt and keeps a played file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "client/record/transcript.h"
#include "client/utils/installation.h"
#include "orlimutils/fileutils.h"
#include "orlimutils/systemutils.h"
#include "orlimutils/stringutils.h"

namespace {

namespace fs = std::filesystem;

// Measures the tone files themselves, then drives the sound output and judges it by its
// transcript. For the tones, le reads the header fields and power compares the strength of single
// frequencies in the samples. A play call returns nothing to the tests, so they read its result
// from the "sound.play" event, which carries the path and a yes or no. Played files are remembered
// between calls, so the fixture forgets them before and after each test.
std::vector<std::uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number, starting from its highest byte: 40 1F 00 00 gives 0x1F40, which is
// 8000. at() throws on a short buffer instead of reading past its end.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// Power of one frequency in the samples (Goertzel).
double power(const std::vector<double>& samples, double frequency, double rate) {
    const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0, s2 = 0;
    for (double x : samples) {
        const double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // The squared magnitude follows from the last two states alone. It grows with the number of
    // samples, so results compare only over the same samples.
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

const fs::path kToneFolder = fs::path("Sounds") / "DialSound";

TEST(KeyTones, EachFileHoldsTheTwoFrequenciesOfItsKey) {
    const struct {
        const char* file;
        double low, high;
    } kKeys[] = {
        {"dtmf1.wav", 697, 1209},    {"dtmf2.wav", 697, 1336}, {"dtmf3.wav", 697, 1477},
        {"dtmf4.wav", 770, 1209},    {"dtmf5.wav", 770, 1336}, {"dtmf6.wav", 770, 1477},
        {"dtmf7.wav", 852, 1209},    {"dtmf8.wav", 852, 1336}, {"dtmf9.wav", 852, 1477},
        {"dtmfstar.wav", 941, 1209}, {"dtmf0.wav", 941, 1336}, {"dtmfpound.wav", 941, 1477},
    };
    // The eight DTMF frequencies. None of the twelve keys uses 1633, so it must be weak in every
    // file.
    const double kAll[] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
    for (const auto& key : kKeys) {
        SCOPED_TRACE(key.file);
        const auto b = readAll(client::installationFolder() / kToneFolder / key.file);
        // 44 bytes are the RIFF header (12), the format chunk (24) and the data chunk's header
        // (8). An ASSERT, because the reads below rely on them.
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF size leaves out the first 8 bytes, its own tag and length.
        EXPECT_EQ(le(b, 4, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(le(b, 20, 2), 1u) << "PCM";
        EXPECT_EQ(le(b, 22, 2), 1u) << "mono";
        EXPECT_EQ(le(b, 24, 4), 8000u) << "8 kHz";
        EXPECT_EQ(le(b, 34, 2), 16u) << "16 bits";
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        const std::uint32_t dataBytes = le(b, 40, 4);
        ASSERT_EQ(dataBytes, b.size() - 44);
        // Two bytes a sample and 8 samples a millisecond: 2400 bytes are 1200 samples, or 150 ms.
        const double millis = dataBytes / 2 / 8.0;
        EXPECT_GE(millis, 120);
        EXPECT_LE(millis, 200);

        std::vector<double> samples;
        // The cast to a signed 16-bit value restores the sign, so FF FF becomes -1 and not 65535.
        // Dividing by 32768 brings samples into the range from -1 up to just under 1.
        for (std::size_t at = 44; at + 1 < b.size(); at += 2)
            samples.push_back(static_cast<std::int16_t>(le(b, at, 2)) / 32768.0);
        double peak = 0;
        for (double s : samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.3) << "audible";
        EXPECT_LT(peak, 1.0) << "not clipped";
        const double low = power(samples, key.low, 8000), high = power(samples, key.high, 8000);
        for (double f : kAll) {
            if (f == key.low || f == key.high) continue;
            SCOPED_TRACE(f);
            // Twenty times the power is about 4.5 times the amplitude. Each of the two tones must
            // pass on its own, so a strong one cannot hide a weak one.
            EXPECT_GT(low, 20 * power(samples, f, 8000));
            EXPECT_GT(high, 20 * power(samples, f, 8000));
        }
    }
}

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        client::Transcript::instance().clear();
        client::forgetSounds();
        m_dir = fs::temp_directory_path() / ("chsounds-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // An empty path brings back the client's own folder, so a test that moved it does not
        // affect the next.
        client::setInstallationFolder({});
        client::forgetSounds();
        std::error_code ec;
        // The error_code form keeps a failed cleanup from throwing.
        fs::remove_all(m_dir, ec);
    }
    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = m_dir / name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is used.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    static std::vector<std::string> outcomes() {
        std::vector<std::string> out;
        for (const auto& e : client::Transcript::instance().events("sound.play")) out.push_back(e.field("ok"));
        return out;
    }
    fs::path m_dir;
};

TEST_F(SoundOutput, PlaysOnlyFilesThatArePcmWav) {
    const auto tone = readAll(client::installationFolder() / kToneFolder / "dtmf5.wav");
    ASSERT_GT(tone.size(), 44u);
    auto cut = tone;
    // Leaves 16 bytes of samples after the 44 of headers, while the length field still states the
    // full tone.
    cut.resize(60);  // the data chunk says more than the file holds
    auto compressed = tone;
    compressed[20] = 2;  // ADPCM, not PCM
    // Ends right before offset 36, where the data chunk would begin.
    auto noData = std::vector<std::uint8_t>(tone.begin(), tone.begin() + 36);
    const struct {
        const char* what;
        fs::path path;
        const char* ok;
    } kCases[] = {
        {"a key tone", write("tone.wav", tone), "yes"},
        {"a missing file", m_dir / "missing.wav", "no"},
        {"a folder", m_dir, "no"},
        {"an empty file", write("empty.wav", {}), "no"},
        {"a text file", write("text.wav", {'h', 'e', 'l', 'l', 'o'}), "no"},
        {"a file cut short", write("cut.wav", cut), "no"},
        {"compressed audio", write("adpcm.wav", compressed), "no"},
        {"no data chunk", write("nodata.wav", noData), "no"},
        {"an empty path", fs::path(), "no"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so exactly one event is expected, for a failed attempt as much as
        // for a played file.
        client::Transcript::instance().clear();
        SystemUtils::playSystemSound(c.path.wstring());
        const auto events = client::Transcript::instance().events("sound.play");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].field("path"), c.path.string());
        EXPECT_EQ(events[0].field("ok"), c.ok);
    }
}

TEST_F(SoundOutput, AFileIsReadOnceAndAFailedOneIsTriedAgain) {
    const fs::path tone = client::installationFolder() / kToneFolder / "dtmf1.wav";
    for (int i = 0; i < 3; ++i) SystemUtils::playSystemSound(tone.wstring());
    EXPECT_EQ(client::soundFileReads(), 1u);
    EXPECT_EQ(outcomes(), (std::vector<std::string>{"yes", "yes", "yes"}));

    const fs::path later = m_dir / "later.wav";
    // The file does not exist yet, so this play fails. That failure must not be remembered, or the
    // play after the copy would fail too.
    SystemUtils::playSystemSound(later.wstring());
    fs::copy_file(tone, later);
    SystemUtils::playSystemSound(later.wstring());
    EXPECT_EQ(outcomes().back(), "yes") << "a file that appeared plays";
}

TEST_F(SoundOutput, InstallationPathsResolveTheWindowsWay) {
    client::setInstallationFolder(m_dir);
    EXPECT_EQ(FileUtils::getAbsolutePath(L"Sounds\\DialSound\\dtmf1.wav"),
              (m_dir / "Sounds" / "DialSound" / "dtmf1.wav").wstring());
    // A leading backslash does not make the path absolute, and both kinds of slash may be mixed.
    EXPECT_EQ(FileUtils::getAbsolutePath(L"\\Sounds/a.wav"), (m_dir / "Sounds" / "a.wav").wstring());
    client::setInstallationFolder({});
    EXPECT_TRUE(fs::is_regular_file(FileUtils::getAbsolutePath(L"Sounds\\DialSound\\dtmfpound.wav")))
        << "the build puts the tones into the client's own folder";
}

}  // namespace
