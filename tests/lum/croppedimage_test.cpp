// The avatar image: photos decoded and cut to their middle square (round or not), shared between
// images of the same photo, and painted under decorations that cover it or sit in its corner.
#include <gtest/gtest.h>

#include <string>

#include "client/lum/photo.h"
#include "lum/lumcroppedimage.h"
#include "tests/lum/lumtesting.h"
#include "tests/support/photos.h"

namespace chtest {
namespace {

// Red 0x33, green 0x66 and blue 0xCC with no alpha. Tests that want an opaque pixel add 0xFF000000
// themselves.
constexpr std::uint32_t kBlue = 0x3366CC;

// Alpha sits in the top byte of a pixel: 0 is fully clear, 255 fully opaque.
std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }

// Gives each test a row window with its avatar child, and a way to make pictures from SVG text
// without a bundle.
class CroppedImageTest : public LumFixture {
protected:
    // A failed assertion here is fatal, so googletest skips the test body and no test runs with a
    // null avatar.
    void SetUp() override {
        LumFixture::SetUp();
        m_window = make(res::kObjRow);
        ASSERT_NE(m_window, nullptr);
        m_avatar = lumGetDlgItem(m_window, res::kIdRowAvatar);
        ASSERT_NE(m_avatar, nullptr);
    }
    // A picture of SVG text, as a bundle entry would carry it.
    LumPicture svg(UINT id, const std::string& text) {
        // The picture keeps only a raw pointer into the text, so the fixture holds the text for as
        // long as the test runs. Each string sits behind its own shared pointer because a growing
        // vector would move short strings and leave earlier pictures pointing at the old place.
        m_svgTexts.push_back(std::make_shared<std::string>(text));
        auto picture = std::make_shared<LumPictureData>();
        picture->id = id;
        picture->fileName = L"test.svg";
        picture->data = reinterpret_cast<const unsigned char*>(m_svgTexts.back()->data());
        picture->size = m_svgTexts.back()->size();
        return picture;
    }
    HWND m_window = nullptr;
    HWND m_avatar = nullptr;
    std::vector<std::shared_ptr<std::string>> m_svgTexts;
};

// Runs the same photo through both shapes. Pixels are stored row by row, so (x, y) is at y * 40 +
// x: 820 is the middle, 0 the first corner and 1599 the last. A corner lies about 28 pixels from
// the middle, beyond the circle's radius of 20, so it is clear when round and opaque when square.
TEST_F(CroppedImageTest, ARoundPhotoKeepsOnlyItsCircle) {
    for (bool round : {true, false}) {
        SCOPED_TRACE(round ? "round" : "square");
        const auto bytes = makePhoto(kBlue);
        auto bitmap = client::lum::cropPhoto(bytes->data(), bytes->size(), 40, round);
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(bitmap->width, 40);
        ASSERT_EQ(bitmap->height, 40);
        ASSERT_EQ(bitmap->pixels.size(), 1600u);
        EXPECT_EQ(bitmap->pixels[20 * 40 + 20], 0xFF000000u | kBlue);
        EXPECT_EQ(alphaOf(bitmap->pixels[0]), round ? 0u : 255u);
        EXPECT_EQ(alphaOf(bitmap->pixels[39 * 40 + 39]), round ? 0u : 255u);
        // The edge is smooth: some pixel of the first row is partly covered.
        bool partial = false;
        for (int x = 0; x < 40; ++x) partial = partial || (alphaOf(bitmap->pixels[static_cast<std::size_t>(x)]) > 0 &&
                                                           alphaOf(bitmap->pixels[static_cast<std::size_t>(x)]) < 255);
        // A square cut has no curved edge, so its first row must hold no half-covered pixel.
        EXPECT_EQ(partial, round);
    }
}

// The sources are wider, taller, smaller and much larger than the 48 pixels asked for. The result
// is 48 by 48 for each, so a single pixel is scaled up just as 1500 by 1000 is scaled down.
TEST_F(CroppedImageTest, PhotosOfAnyShapeAndFormatBecomeSquares) {
    struct Case {
        const char* label;
        int width, height;
        PhotoFormat format;
    };
    const Case kCases[] = {{"wide png", 120, 40, PhotoFormat::Png},
                           {"tall jpeg", 30, 90, PhotoFormat::Jpeg},
                           {"tiny png", 1, 1, PhotoFormat::Png},
                           {"large jpeg", 1500, 1000, PhotoFormat::Jpeg}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        auto bytes = makePhoto(kBlue, c.width, c.height, c.format);
        auto bitmap = client::lum::cropPhoto(bytes->data(), bytes->size(), 48, true);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, 48);
        EXPECT_EQ(bitmap->height, 48);
        // The middle is checked because the round cut leaves it opaque whatever the source's
        // shape.
        const std::uint32_t middle = bitmap->pixels[24 * 48 + 24];
        EXPECT_EQ(alphaOf(middle), 255u);
        // JPEG is lossy: the colour comes back close, not exact.
        const auto within = [](std::uint32_t a, std::uint32_t b) { return (a > b ? a - b : b - a) <= 6; };
        // Each colour channel is compared alone, with a tolerance of 6 out of 255. The helper
        // subtracts the smaller from the larger, since these values are unsigned and would wrap
        // below zero.
        EXPECT_TRUE(within((middle >> 16) & 0xFF, 0x33) && within((middle >> 8) & 0xFF, 0x66) && within(middle & 0xFF, 0xCC))
            << std::hex << middle;
    }
}

// Broken data and unusable sizes must both end in a null result, not in a partly decoded picture.
TEST_F(CroppedImageTest, WhatIsNoPhotoGivesNothing) {
    const auto png = makePhoto(kBlue);
    const auto jpeg = makePhoto(kBlue, 64, 64, PhotoFormat::Jpeg);
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    struct Case {
        const char* label;
        const unsigned char* data;
        std::size_t size;
        int pixels;
    };
    // The cuts are chosen by format: a PNG starts with an 8-byte signature and ends with a 12-byte
    // IEND chunk, so taking off 12 bytes leaves all image data but no end mark. The last two cases
    // pass a whole photo and fail by the size alone, 0 or 5000.
    const Case kCases[] = {
        {"no bytes", nullptr, 0, 32},
        {"another format", reinterpret_cast<const unsigned char*>(gif.data()), gif.size(), 32},
        {"png cut short", png->data(), png->size() / 2, 32},
        {"only the png signature", png->data(), 8, 32},
        {"png without its end", png->data(), png->size() - 12, 32},
        {"jpeg cut short", jpeg->data(), jpeg->size() * 2 / 3, 32},
        {"no size", png->data(), png->size(), 0},
        {"too large a size", png->data(), png->size(), 5000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(client::lum::cropPhoto(c.data, c.size, c.pixels, true), nullptr);
    }
}

// Two images given the same bytes at the same size must hold the same decoded object, while
// another size needs a decoding of its own.
TEST_F(CroppedImageTest, ImagesOfOnePhotoAtOneSizeShareTheirPixels) {
    const auto bytes = makePhoto(kBlue);
    LumCroppedImage first(true), second(true), other(true);
    // The counter runs on across tests, so only the difference from this point means anything.
    const std::size_t decodedBefore = client::lum::photosDecoded();
    ASSERT_TRUE(first.setImage(bytes, 32));
    ASSERT_TRUE(second.setImage(bytes, 32));
    EXPECT_EQ(first.photo(), second.photo());
    EXPECT_EQ(client::lum::photosDecoded(), decodedBefore + 1);
    ASSERT_TRUE(other.setImage(bytes, 48));
    EXPECT_NE(other.photo(), first.photo());
    EXPECT_EQ(client::lum::photosDecoded(), decodedBefore + 2);

    // A null photo is reported as a failure, and it also drops the one held before, so the image
    // is empty afterwards.
    EXPECT_FALSE(first.setImage(nullptr, 32));
    EXPECT_FALSE(first.hasImage());
    second.freeImage();
    EXPECT_FALSE(second.hasImage());
}

// Many rows with an image each, going in either order (the object first or the window first), and
// a window that a second image takes over: each window answers with the image attached to it now.
TEST_F(CroppedImageTest, EachWindowFindsItsImageWhicheverGoesFirst) {
    // Rows 1 to 29 fall into three groups by i % 3: at 0 the image goes first, at 1 the window
    // goes first, at 2 both stay. Row 0 is kept apart for the takeover.
    constexpr int kRows = 30;
    std::vector<HWND> rows, avatars;
    std::vector<std::unique_ptr<LumCroppedImage>> images;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(make(res::kObjRow));
        avatars.push_back(lumGetDlgItem(rows.back(), res::kIdRowAvatar));
        images.push_back(std::make_unique<LumCroppedImage>(true));
        ASSERT_TRUE(images.back()->SubclassWindow(avatars.back()));
    }
    // A second image on the first row's window: the newer one answers, and it stays when the
    // first one goes.
    LumCroppedImage takeover(false);
    ASSERT_TRUE(takeover.SubclassWindow(avatars[0]));
    EXPECT_EQ(LumCroppedImage::fromWindow(avatars[0]), &takeover);
    // The older image is no longer the one on record for this window, so its going must leave the
    // newer entry alone.
    images[0].reset();
    EXPECT_EQ(LumCroppedImage::fromWindow(avatars[0]), &takeover);
    // Every third image goes before its window, every third window before its image.
    for (int i = 1; i < kRows; ++i) {
        if (i % 3 == 0) images[static_cast<std::size_t>(i)].reset();
        if (i % 3 == 1) lumDestroyWindow(rows[static_cast<std::size_t>(i)]);
    }
    for (int i = 1; i < kRows; ++i) {
        SCOPED_TRACE(i);
        const auto k = static_cast<std::size_t>(i);
        // Only the untouched group still answers with its image. A gone image and a gone window
        // both give null, so no dangling pointer is handed out.
        EXPECT_EQ(LumCroppedImage::fromWindow(avatars[k]), i % 3 == 2 ? images[k].get() : nullptr);
    }
    // A new window in a freed place has no image until one is attached.
    HWND fresh = lumGetDlgItem(make(res::kObjRow), res::kIdRowAvatar);
    EXPECT_EQ(LumCroppedImage::fromWindow(fresh), nullptr);
    // Destroys the images that are left, among them those whose window went long before, which
    // must do no harm to the others' entries.
    images.clear();
    for (int i = 1; i < kRows; ++i) EXPECT_EQ(LumCroppedImage::fromWindow(avatars[static_cast<std::size_t>(i)]), nullptr) << i;
    EXPECT_EQ(LumCroppedImage::fromWindow(avatars[0]), &takeover);
}

// Paints twice with the same decorations, first without a photo and then with one. The operations
// come in painting order, so the picture at index 0 lies under the dot and the ring.
TEST_F(CroppedImageTest, PaintsThePhotoElseTheDefaultThenTheDecorations) {
    LumCroppedImage image(true);
    ASSERT_TRUE(image.SubclassWindow(m_avatar));
    EXPECT_EQ(LumCroppedImage::fromWindow(m_avatar), &image);
    const LumPicture placeholder = app()->LoadPicture(module(), res::kPicAvatarSpace32, 96);
    // The two SVGs differ only in size, and that decides where they go: 10 by 10 stays in the
    // lower right corner, 36 by 36 covers the image.
    const LumPicture dot = svg(1, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
    const LumPicture ring = svg(2, R"(<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36"/>)");
    image.setDefaultAvatarImage(placeholder);
    image.setDecorations(dot, ring);
    RECTF client{};
    lumGetClientRect(m_avatar, &client);

    auto ops = client::lum::paint(m_avatar);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].picture, placeholder);
    EXPECT_EQ(ops[1].picture, dot);
    EXPECT_FLOAT_EQ(ops[1].rect.right, client.right);
    EXPECT_FLOAT_EQ(ops[1].rect.bottom, client.bottom);
    EXPECT_FLOAT_EQ(ops[1].rect.right - ops[1].rect.left, 10) << "a dot sits at its own size in the corner";
    EXPECT_EQ(ops[2].picture, ring);
    EXPECT_FLOAT_EQ(ops[2].rect.left, client.left) << "a decoration of the image's size covers it";
    EXPECT_FLOAT_EQ(ops[2].rect.right, client.right);

    // With a photo set, the first operation is the decoded bitmap and the default is no longer
    // painted.
    ASSERT_TRUE(image.setImage(makePhoto(kBlue), 36));
    ops = client::lum::paint(m_avatar);
    ASSERT_FALSE(ops.empty());
    ASSERT_TRUE(ops[0].picture);
    EXPECT_TRUE(ops[0].picture->bitmap) << "the photo instead of the default picture";
    EXPECT_FALSE(ops[0].picture->missing());
}

}  // namespace
}  // namespace chtest
