// Snapshot drawing: fills, clips, SVG and PNG pictures (frames, nine-grid slices), text and missing
// pictures, read back pixel by pixel from the written PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/render/renderer.h"

namespace {

namespace fs = std::filesystem;

// The layout is alpha, red, green, blue from the highest byte down, the same as cairo's ARGB32
// pixels. Cairo stores colours premultiplied by alpha; these are opaque, so their values stay
// unchanged and can be compared with read pixels directly.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A PNG file's bytes: `width` x `height`, each pixel from `color(x, y)`.
template <class F>
std::vector<unsigned char> makePng(int width, int height, F color) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty after they are
    // changed, so the order around the loop matters.
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    // A row may be longer in memory than width * 4 bytes, so rows are stepped by the stride.
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) = color(x, y);
    cairo_surface_mark_dirty(s);
    std::vector<unsigned char> bytes;
    // Cairo hands the PNG over in pieces, and the callback appends each one to `bytes`. The lambda
    // captures nothing, which lets it serve as a C function pointer; the vector reaches it through
    // the closure argument.
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* d, unsigned int n) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), d, d + n);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

// Loads a written PNG for reading single pixels and owns the cairo surface until it is destroyed.
// Cairo returns an error surface rather than null for an unreadable file, so ok() has to be asked
// before pixels are read. Coordinates are not checked against the size.
class Canvas {
public:
    explicit Canvas(const fs::path& path) : m_surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Canvas() { cairo_surface_destroy(m_surface); }
    bool ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    int height() const { return cairo_image_surface_get_height(m_surface); }
    std::uint32_t at(int x, int y) const {
        auto* data = cairo_image_surface_get_data(m_surface);
        return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(m_surface) + x * 4);
    }
    // Pixels in the rectangle that are not `background`.
    int inked(int x0, int y0, int x1, int y1, std::uint32_t background) const {
        // x1 and y1 are exclusive. The comparison adds 1 for each pixel that differs from the
        // background exactly.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) != background;
        return n;
    }

private:
    cairo_surface_t* m_surface;
};

render::Item fill(render::Rect r, std::uint32_t color) {
    render::Item item;
    item.kind = render::Item::Kind::Fill;
    item.rect = r;
    item.color = color;
    return item;
}

// The item stores a pointer into `bytes` and no copy, so the vector must stay alive and unchanged
// until writePng() has returned. The file name goes along because the tests tell the picture
// formats apart by its extension.
render::Item picture(render::Rect r, const std::vector<unsigned char>& bytes, const std::string& name) {
    render::Item item;
    item.kind = render::Item::Kind::Picture;
    item.rect = r;
    item.picture.data = bytes.data();
    item.picture.size = bytes.size();
    item.picture.fileName = name;
    return item;
}

// The test's name and the process id keep files apart when tests run in parallel.
fs::path outputFile(const char* name) {
    return fs::temp_directory_path() / (std::string("chrender-") + name + "-" + std::to_string(::getpid()) + ".png");
}

TEST(Snapshot, DrawsFillsPicturesAndTextWhereTheSceneSaysAndClips) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
        "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>";
    std::vector<unsigned char> svgBytes(svg.begin(), svg.end());
    auto bluePng = makePng(4, 4, [](int, int) { return kBlue; });
    // Two frames side by side: red, then green.
    auto strip = makePng(8, 4, [](int x, int) { return x < 4 ? kRed : kGreen; });

    render::Scene scene;
    scene.width = 200;
    scene.height = 100;
    scene.background = kWhite;
    scene.items.push_back(fill({10, 10, 20, 20}, kRed));
    // The rectangle is x, y, width, height. The SVG is 10 x 10 and must fill 20 x 20, and its
    // extension in capitals must do as well as a small one.
    scene.items.push_back(picture({40, 10, 20, 20}, svgBytes, "ICON.SVG"));
    scene.items.push_back(picture({70, 10, 20, 20}, bluePng, "b.png"));
    auto framed = picture({100, 10, 20, 20}, strip, "strip.png");
    // Frames count from 0. The 8-pixel strip holds two frames of 4 pixels, so frame 1 is the green
    // half, and none of the red half may show.
    framed.picture.frameCount = 2;
    framed.picture.frame = 1;
    scene.items.push_back(framed);
    auto clipped = fill({0, 60, 100, 40}, kBlue);
    // The fill alone would reach x=99, but the clip ends it after 10 pixels. That is why (5, 65)
    // is checked for blue and (20, 65), inside the fill but outside the clip, for white.
    clipped.clip = render::Rect{0, 60, 10, 10};
    scene.items.push_back(clipped);
    render::Item text;
    text.kind = render::Item::Kind::Text;
    text.rect = {120, 40, 80, 30};
    text.text.utf8 = "Ada Park";
    text.text.pixelSize = 14;
    scene.items.push_back(text);

    auto path = outputFile("scene");
    auto outcome = render::writePng(scene, path.string());
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.missingPictures, 0);
    Canvas c(path);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.width(), 200);
    EXPECT_EQ(c.at(20, 20), kRed);
    EXPECT_EQ(c.at(50, 20), kGreen) << "the SVG is drawn over its rectangle";
    EXPECT_EQ(c.at(80, 20), kBlue) << "the PNG is stretched over its rectangle";
    EXPECT_EQ(c.at(110, 20), kGreen) << "frame 1 of the strip";
    EXPECT_EQ(c.at(5, 65), kBlue);
    EXPECT_EQ(c.at(20, 65), kWhite) << "nothing outside the clip";
    // The exact shapes depend on the fonts at hand, so the test counts inked pixels in the text's
    // box and asks for more than 20. The check for stray ink starts at y=75, 5 pixels below the
    // box.
    EXPECT_GT(c.inked(120, 40, 200, 70, kWhite), 20) << "the text left ink";
    EXPECT_EQ(c.inked(120, 75, 200, 100, kWhite), 0) << "and only inside its rectangle";
    fs::remove(path);
}

TEST(Snapshot, NineGridKeepsTheBorderAndStretchesTheMiddle) {
    // 6x6: a red border one pixel wide around a blue middle.
    auto framePng = makePng(6, 6, [](int x, int y) { return x == 0 || y == 0 || x == 5 || y == 5 ? kRed : kBlue; });
    render::Scene scene;
    scene.width = 60;
    scene.height = 60;
    auto item = picture({0, 0, 60, 60}, framePng, "frame.png");
    // The picture grows from 6 to 60 pixels. Plain stretching would make the border 10 pixels wide
    // and (2, 30) red; with slices of 1 the border keeps its single pixel and that point is
    // already blue.
    item.picture.sliceLeft = item.picture.sliceTop = item.picture.sliceRight = item.picture.sliceBottom = 1;
    scene.items.push_back(item);
    auto path = outputFile("ninegrid");
    ASSERT_TRUE(render::writePng(scene, path.string()).ok);
    Canvas c(path);
    EXPECT_EQ(c.at(0, 30), kRed);
    EXPECT_EQ(c.at(30, 0), kRed);
    EXPECT_EQ(c.at(59, 59), kRed);
    EXPECT_EQ(c.at(2, 30), kBlue) << "a stretched picture would have a border 10 pixels wide";
    EXPECT_EQ(c.at(30, 30), kBlue);
    fs::remove(path);
}

TEST(Snapshot, ScaleMultipliesThePixelsAndBrokenPicturesAreCounted) {
    std::vector<unsigned char> junk = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    render::Scene scene;
    scene.width = 50;
    scene.height = 30;
    // Scene coordinates stay as they are and the output doubles: 50 x 30 becomes 100 x 60, and the
    // 10 x 10 fill reaches pixel 19. The broken picture at x=20 covers pixels 40 to 59, so (50,
    // 10) is its middle.
    scene.scale = 2;
    scene.items.push_back(fill({0, 0, 10, 10}, kRed));
    scene.items.push_back(picture({20, 0, 10, 10}, junk, "broken.png"));
    scene.items.push_back(picture({35, 0, 10, 10}, junk, "broken.svg"));
    auto path = outputFile("scale");
    auto outcome = render::writePng(scene, path.string());
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Pictures that cannot be decoded, one by the PNG way and one by the SVG way, are counted
    // while the snapshot as a whole still succeeds.
    EXPECT_EQ(outcome.missingPictures, 2);
    Canvas c(path);
    EXPECT_EQ(c.width(), 100);
    EXPECT_EQ(c.height(), 60);
    EXPECT_EQ(c.at(19, 19), kRed);
    EXPECT_NE(c.at(50, 10), kWhite) << "a broken picture leaves a grey box, not nothing";
    fs::remove(path);
}

TEST(Snapshot, RefusesWhatItCannotWrite) {
    // A scene left at its defaults is refused. The second scene has a size and fails just because
    // of its folder, and its error must name the path.
    render::Scene empty;
    EXPECT_FALSE(render::writePng(empty, outputFile("empty").string()).ok);
    render::Scene scene;
    scene.width = scene.height = 10;
    auto outcome = render::writePng(scene, "/nonexistent-folder/x.png");
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("/nonexistent-folder/x.png"), std::string::npos);
}

TEST(Snapshot, ATextWiderOrTallerThanItsBoxIsNamedUnlessItEndsInAnEllipsis) {
    // The flags are single bits joined with |. The text and pixel size are the same in every case,
    // so the outcome depends on the box and the format: a height of 8 is too low for 14-pixel
    // text, and a width of 60 with word breaks needs more than the 20 pixels of height but fits in
    // 60.
    constexpr unsigned kSingleLine = 0x20, kEllipsis = 0x8000, kWordBreak = 0x10, kCenter = 0x1;
    struct Case {
        const char* name;
        render::Rect box;
        unsigned format;
        bool cut;
    } const cases[] = {
        {"room to spare", {0, 0, 150, 20}, kSingleLine, false},
        {"too narrow", {0, 0, 40, 20}, kSingleLine, true},
        {"too narrow, centred: cut on both sides", {0, 0, 40, 20}, kSingleLine | kCenter, true},
        {"too narrow but ends in an ellipsis", {0, 0, 40, 20}, kSingleLine | kEllipsis, false},
        {"too low for one line", {0, 0, 150, 8}, kSingleLine, true},
        {"broken at words into more lines than fit", {0, 0, 60, 20}, kWordBreak, true},
        {"broken at words into lines that fit", {0, 0, 60, 60}, kWordBreak, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        render::Scene scene;
        scene.width = 200;
        scene.height = 100;
        render::Item text;
        text.kind = render::Item::Kind::Text;
        text.rect = c.box;
        text.text.utf8 = "Fatima Noor called";
        text.text.pixelSize = 14;
        text.text.format = c.format;
        scene.items.push_back(text);
        auto path = outputFile("cut");
        auto outcome = render::writePng(scene, path.string());
        // Cut text is a finding, not a failure: the picture is still written and the outcome stays
        // ok.
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.cutTexts.size(), c.cut ? 1u : 0u);
        // EXPECT_EQ does not stop the test, so the list is checked again before its first entry is
        // read.
        if (c.cut && !outcome.cutTexts.empty()) {
            EXPECT_EQ(outcome.cutTexts[0], "Fatima Noor called");
        }
        fs::remove(path);
    }
}

TEST(Snapshot, APartOfAStackedFrameIsDrawnAlone) {
    // Two frames 4 x 10 one above the other; each a red end of 2 rows, its middle, a red end again.
    // The middle of the first is blue, of the second green.
    auto strip = makePng(4, 20, [](int, int y) {
        // The row within its frame: rows 0, 1, 8 and 9 are red ends and rows 2 to 7 the middle.
        // Strip row 13, for example, is row 3 of the second frame and therefore green.
        const int row = y % 10;
        if (row < 2 || row >= 8) return kRed;
        return y < 10 ? kBlue : kGreen;
    });
    struct Case {
        const char* name;
        int frame;
        render::Picture::Part part;
        std::uint32_t inside;
    } const cases[] = {{"the second frame's middle", 1, render::Picture::Part::Middle, kGreen},
                       {"the first frame's middle", 0, render::Picture::Part::Middle, kBlue},
                       {"an end", 1, render::Picture::Part::TopEnd, kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        render::Scene scene;
        scene.width = 20;
        scene.height = 40;
        auto item = picture({0, 0, 20, 40}, strip, "strip.png");
        item.picture.frameCount = 2;
        item.picture.frame = c.frame;
        item.picture.stacked = true;
        item.picture.part = c.part;
        // Together these settings choose the rows: 20 rows in two stacked frames make 10 each, and
        // an end height of 2 makes the second frame's middle rows 12 to 17 and its top end rows 10
        // and 11. The chosen part alone fills the 20 x 40 rectangle.
        item.picture.endHeight = 2;
        scene.items.push_back(item);
        auto path = outputFile("part");
        ASSERT_TRUE(render::writePng(scene, path.string()).ok);
        Canvas canvas(path);
        // For the middle parts, drawing the whole frame would put a red end at y=1 and y=38, so
        // the samples near both edges are what tell the two apart.
        EXPECT_EQ(canvas.at(10, 1), c.inside) << "no end drawn at the top";
        EXPECT_EQ(canvas.at(10, 20), c.inside);
        EXPECT_EQ(canvas.at(10, 38), c.inside) << "nor at the bottom";
        fs::remove(path);
    }
}

}  // namespace
