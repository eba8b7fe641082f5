// What a person sees: snapshots of the demo and of a long, a German, an Arabic and a Japanese list, compared
// pixel by pixel with the reference pictures in tests/sim/snapshots (a small tolerance per pixel).
// A mismatch leaves the picture drawn and a picture of the differences in snapshot-failures/ of the
// test's folder; CH_UPDATE_SNAPSHOTS=1 writes the references instead (look at them before keeping them).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "client/sim/demo.h"
#include "client/sim/runner.h"
#include "tests/sim/simrun.h"
#include "tests/support/session.h"

namespace {

namespace fs = std::filesystem;

// A channel may differ this much (of 255) in any pixel; a few pixels more, as antialiasing at the
// edges of glyphs may round differently on another machine.
constexpr int kChannelTolerance = 32;
// This is a share of the whole picture, cut down to a whole number of pixels: 800 by 630 gives
// 50.4, so 50 pixels may be over the tolerance and the 51st fails the test. A picture of fewer
// than 10 000 pixels allows none.
constexpr double kOutlierShare = 0.0001;

fs::path referenceDir() { return fs::path(CH_SOURCE_DIR) / "tests" / "sim" / "snapshots"; }

// Owns one cairo surface loaded from a PNG. Cairo hands back an error surface rather than null
// when the file can't be read, so the destructor can destroy it in either case, but ok() must hold
// before the size or the pixels are used. Copying is deleted because two owners would destroy the
// surface twice.
struct Image {
    explicit Image(const fs::path& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(surface); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // Rows lie one stride apart, which may be more than width times 4, so the row offset has to
    // come from cairo. Nothing checks x and y here; callers keep them inside the picture.
    std::uint32_t at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4);
    }
    cairo_surface_t* surface;
};

// Gives the largest difference of the four bytes, alpha included, not their sum: 0xFF102030
// against 0xFF183030 differs by 0, 16, 8 and 0, so the result is 16.
int channelDifference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// Compares a drawn snapshot with its reference; on a mismatch keeps both and a picture of where they
// differ (red, over a faded copy of the reference).
void expectLooksLikeReference(const fs::path& drawn, const std::string& name) {
    SCOPED_TRACE(name);
    const fs::path reference = referenceDir() / name;
    // Any value of the variable counts, even an empty one. Nothing is compared in this mode, so
    // the test can't fail on how the picture looks.
    if (std::getenv("CH_UPDATE_SNAPSHOTS")) {
        fs::create_directories(referenceDir());
        fs::copy_file(drawn, reference, fs::copy_options::overwrite_existing);
        return;
    }
    Image actual(drawn), expected(reference);
    ASSERT_TRUE(actual.ok()) << drawn;
    ASSERT_TRUE(expected.ok()) << "no reference " << reference << " (CH_UPDATE_SNAPSHOTS=1 writes it)";
    // Both pictures are read at the same x and y below, so unequal sizes must stop here. ASSERT
    // leaves only this function, and a caller's loop goes on to its next picture.
    ASSERT_EQ(actual.width(), expected.width());
    ASSERT_EQ(actual.height(), expected.height());
    const int w = actual.width(), h = actual.height();
    // Created after the last ASSERT, since an earlier return would skip the destroy call at the
    // end.
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo wants a flush before its pixels are written directly, and the mark_dirty call after
    // the loop before it reads them again for the PNG.
    cairo_surface_flush(diff);
    unsigned char* out = cairo_image_surface_get_data(diff);
    const int stride = cairo_image_surface_get_stride(diff);
    long outliers = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = channelDifference(actual.at(x, y), expected.at(x, y));
            worst = std::max(worst, d);
            const bool bad = d > kChannelTolerance;
            outliers += bad;
            // Green stands in for brightness: its 0 to 255 is squeezed into 192 to 255, so 128
            // becomes 224. The reference stays readable but pale, and the red pixels stand out.
            const std::uint32_t grey = 0xC0 + ((expected.at(x, y) >> 8) & 0xFF) / 4;
            *reinterpret_cast<std::uint32_t*>(out + y * stride + x * 4) =
                bad ? 0xFFFF0000u : (0xFF000000u | grey << 16 | grey << 8 | grey);
        }
    cairo_surface_mark_dirty(diff);
    // Only the number of outliers decides; the worst difference is just reported, so a few pixels
    // may be entirely different.
    const bool same = outliers <= static_cast<long>(kOutlierShare * w * h);
    if (!same) {
        // The drawn picture lies in the caller's temporary folder, which is removed when the test
        // ends, so it is copied to the working directory. Files of the same name from an earlier
        // run are replaced.
        const fs::path failures = fs::current_path() / "snapshot-failures";
        fs::create_directories(failures);
        const std::string stem = fs::path(name).stem().string();
        fs::copy_file(drawn, failures / (stem + "-drawn.png"), fs::copy_options::overwrite_existing);
        cairo_surface_write_to_png(diff, (failures / (stem + "-diff.png")).c_str());
        ADD_FAILURE() << outliers << " pixels differ from " << reference << " by more than " << kChannelTolerance
                      << " (at most " << worst << "); see " << failures / (stem + "-drawn.png") << " and "
                      << failures / (stem + "-diff.png");
    }
    cairo_surface_destroy(diff);
}

using chtest::TempDir;

std::string run(const std::string& script, const fs::path& out) {
    std::ostringstream printed, errors;
    chsim::RunOptions options;
    options.modulePath = chtest::modulePath();
    options.copy = client::PluginModule::Copy::Fresh;
    options.out = &printed;
    options.err = &errors;
    options.outputDir = out;
    options.printTranscript = false;
    options.scriptName = "snapshot.chsim";
    int code = 0;
    {
        // The runner is destroyed before the streams are read, so whatever it prints while
        // shutting down is part of the result too.
        chsim::Runner runner(options);
        code = runner.run(script);
    }
    EXPECT_EQ(code, chsim::kRunPassed) << errors.str() << printed.str();
    return printed.str();
}

// The demo with its clock standing still: Wednesday 7 January 2026, 14:00.
std::string frozenDemo() {
    std::string script = chsim::demoScript();
    const std::string clock = "clock system after-history=3h15m";
    auto at = script.find(clock);
    // The replacement needs the demo's exact words. If they change, this expectation fails and the
    // script comes back with its own clock; the check below keeps replace() from throwing on npos.
    EXPECT_NE(at, std::string::npos) << "the demo sets its clock as this test expects";
    if (at != std::string::npos) script.replace(at, clock.size(), "clock 2026-01-07T14:00");
    return script;
}

// The start of the demo's story in another language: lines, calls of the last days, one selected.
std::string callsIn(const std::string& language) {
    // The times count back from the fixed clock, so the first call ended on Monday 5 January at
    // 11:00 and the days shown never shift. The text ends in a newline, so a caller can append
    // further script lines directly.
    return "language " + language + R"(
clock 2026-01-07T14:00
line add 1 label=Office number=+4930555100 notify=off
line add 2 label=Support number=+4930555200 notify=off
multiline on
boot
call ended type=incoming name="Ada Park" number=+4930111201 phones=+4930111201:work presence=available duration=4m12s end=-2d3h line=1
call ended type=outgoing name="Ben Ortiz" number=+4917022233 phones=+4917022233:mobile presence=busy duration=12m5s end=-1d2h50m line=1
call ended type=missed name="Chloe Weber" number=+4940333444 phones=+4940333444:home presence=away end=-2h31m line=2
call ended type=incoming number=+4969123456 duration=55s end=-2h10m line=2
call ended type=outgoing name=Reception number=100 for="Dr. Lang" duration=1m2s end=-1h55m line=1
call ended type=missed name="Ben Ortiz" number=+4917022233 phones=+4917022233:mobile presence=busy end=-2m line=1
click row 2
)";
}

TEST(SnapshotReference, TheDemoLooksAsItShould) {
    TempDir dir;
    const std::string printed = run(frozenDemo(), dir.path());
    // The runner's output is searched for its report of clipped text, which a picture within the
    // tolerance might not give away.
    EXPECT_EQ(printed.find("text cut by its box"), std::string::npos) << printed;
    for (const char* name : {"recents.png", "recents-filter.png", "recents-selected.png"})
        expectLooksLikeReference(dir.path() / name, std::string("demo-") + name);
}

TEST(SnapshotReference, AListLongerThanItsViewShowsTheScrollBarWhereItIsScrolled) {
    TempDir dir;
    std::string script = "clock 2026-01-07T14:00\nboot\n";
    // Calls go in oldest first: "Caller 30" is missed and ended 300 minutes ago, "Caller 1" is
    // outgoing and ended 10 minutes ago. The number's last two digits run from 10 to 39, so they
    // keep one width.
    for (int i = 0; i < 30; ++i)
        script += "call ended type=" + std::string(i % 3 == 0 ? "missed" : i % 3 == 1 ? "incoming" : "outgoing") +
                  " name=\"Caller " + std::to_string(30 - i) + "\" number=+49301112" + std::to_string(10 + i) +
                  " duration=" + std::to_string(1 + i) + "m end=-" + std::to_string(300 - 10 * i) + "m\n";
    script += "scroll 6\nsnapshot scrolled.png area=tab\n";
    const std::string printed = run(script, dir.path());
    EXPECT_EQ(printed.find("text cut by its box"), std::string::npos) << printed;
    expectLooksLikeReference(dir.path() / "scrolled.png", "long-list-scrolled.png");
}

TEST(SnapshotReference, GermanArabicAndJapaneseReadAsTheirReadersExpect) {
    for (const char* language : {"DE", "AR", "JP"}) {
        SCOPED_TRACE(language);
        // Made anew for each language: the folder's name is the same each time, but it is emptied
        // between passes, so ui.png can't be left over from the language before.
        TempDir dir;
        const std::string printed = run(callsIn(language) + "snapshot ui.png\n", dir.path());
        EXPECT_EQ(printed.find("text cut by its box"), std::string::npos) << printed;
        expectLooksLikeReference(dir.path() / "ui.png", std::string("ui-") + language + ".png");
    }
}

}  // namespace
