// The module file loaded as the client loads it (dlopen here, LoadLibraryW on Windows): a fresh
// load maps a private copy with its own handle, which goes away with the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/host/moduleimage.h"

namespace chtest {
namespace {

using client::ModuleImage;

// Loads the same module file in both copy modes and compares handles, paths, entry points and the
// files on disk. A shared image reports the path it was given, while a fresh one reports a path of
// its own, whose file exists while the image is loaded and is gone once the image object is
// destroyed. pathOf goes through a char8_t string so that the path is read as UTF-8 on each
// platform, not in the system's narrow encoding.
std::filesystem::path pathOf(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

TEST(ModuleImageTest, FreshLoadsArePrivateCopiesThatGoAwayWithTheirImage) {
    // Stays loaded for the whole test. The system loader hands out the same handle for a file that
    // is already loaded, so differing handles below show that the copies are separate files.
    ModuleImage shared(CH_MODULE_PATH, ModuleImage::Copy::Shared);
    ASSERT_TRUE(shared.isLoaded()) << shared.error();
    EXPECT_EQ(shared.path(), CH_MODULE_PATH);
    std::string firstCopy;
    {
        ModuleImage first(CH_MODULE_PATH, ModuleImage::Copy::Fresh);
        ModuleImage second(CH_MODULE_PATH, ModuleImage::Copy::Fresh);
        ASSERT_TRUE(first.isLoaded()) << first.error();
        ASSERT_TRUE(second.isLoaded()) << second.error();
        EXPECT_NE(first.instance(), shared.instance());
        EXPECT_NE(first.instance(), second.instance());
        EXPECT_NE(first.path(), second.path());
        EXPECT_NE(first.path(), CH_MODULE_PATH);
        for (const ModuleImage* image : {&shared, &first, &second}) {
            EXPECT_NE(image->instance(), nullptr);
            EXPECT_NE(image->symbol("DllGetClassObject"), nullptr);
            EXPECT_NE(image->symbol("DllCanUnloadNow"), nullptr);
            EXPECT_EQ(image->symbol("NoSuchEntryPoint"), nullptr);
        }
        // Each copy's entry point lies in its own image.
        EXPECT_NE(first.symbol("DllGetClassObject"), second.symbol("DllGetClassObject"));
        // Copied out because the image object ends with this block, and the check that the file
        // has gone comes after it.
        firstCopy = first.path();
        EXPECT_TRUE(std::filesystem::exists(pathOf(firstCopy)));
        first.unload();
        EXPECT_FALSE(first.isLoaded());
        // After unload a lookup answers null instead of using the closed handle.
        EXPECT_EQ(first.symbol("DllGetClassObject"), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(pathOf(firstCopy)));
    EXPECT_TRUE(std::filesystem::exists(pathOf(CH_MODULE_PATH)));
}

TEST(ModuleImageTest, AFileThatIsNotThereLoadsNothingAndSaysWhy) {
    for (auto copy : {ModuleImage::Copy::Shared, ModuleImage::Copy::Fresh}) {
        SCOPED_TRACE(copy == ModuleImage::Copy::Fresh ? "fresh" : "shared");
        // The suffix is added to the real module path, so the folder exists and just the file is
        // missing.
        ModuleImage image(std::string(CH_MODULE_PATH) + ".missing", copy);
        EXPECT_FALSE(image.isLoaded());
        EXPECT_EQ(image.instance(), nullptr);
        EXPECT_FALSE(image.error().empty());
        EXPECT_EQ(image.symbol("DllGetClassObject"), nullptr);
    }
}

}  // namespace
}  // namespace chtest
