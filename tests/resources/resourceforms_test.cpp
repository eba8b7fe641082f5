// Every resource of the module read back the way the toolkit reads it says what its file in
// resources/ says: pictures and XML byte for byte, the string table text by text, the menus entry by
// entry, each in the manifest's language. On Windows the string table and the menus come back
// through LoadStringW and LoadMenuW from the forms the resource script stores them in, so the
// client's own loaders can read them; here from the module's table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "client/lum/bundleparser.h"
#include "client/lum/resourcetable.h"

#include "tests/support/moduleresources.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace chtest {
namespace {

using client::lum::MenuEntry;

// A file that cannot be opened gives an empty string rather than an error, so callers have to
// treat empty as missing. Binary mode keeps the bytes untranslated, which the byte-for-byte
// comparison with stored resources depends on.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ManifestEntry {
    std::string type;
    std::string name;
    unsigned language = 0;
    std::string path;  // absolute
};

// Splits each line at tabs into type, name, language and a path relative to folder. Blank lines,
// lines starting with # and lines that do not give exactly four fields are skipped without a word.
// A line ending in a tab after the language gives only three fields, so it is skipped too. A
// language that is not a number makes std::stoul throw.
std::vector<ManifestEntry> readManifest(const std::string& folder, const std::string& file) {
    std::vector<ManifestEntry> out;
    std::istringstream lines(readFile(folder + "/" + file));
    std::string line;
    while (std::getline(lines, line)) {
        // The file is read in binary, so with CRLF line ends the carriage return would otherwise
        // stay on the last field and become part of the path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (fields.size() != 4) continue;
        out.push_back({fields[0], fields[1], static_cast<unsigned>(std::stoul(fields[2])), folder + "/" + fields[3]});
    }
    return out;
}

const std::string kResources = std::string(CH_SOURCE_DIR) + "/resources";
const std::string kForms = std::string(CH_SOURCE_DIR) + "/tests/resources/forms";

class ResourceForms : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share both modules and must only read from them. Off
    // Windows the forms exist as a module only after they are registered here, from the raw bytes
    // of their files.
    static void SetUpTestSuite() {
        s_resources = new ModuleResources();
        s_module = s_resources->module();
#if defined(_WIN32)
        // The test program carries the forms' resources itself (their script from forms.manifest).
        s_forms = GetModuleHandleW(nullptr);
#else
        std::vector<client::lum::MemoryResource> forms;
        for (const auto& entry : readManifest(kForms, "forms.manifest"))
            forms.push_back({entry.type, entry.name, readFile(entry.path), entry.language});
        s_forms = client::lum::registerMemoryModule(std::move(forms));
#endif
    }
    static void TearDownTestSuite() {
#if !defined(_WIN32)
        // Only the module registered above needs this; on Windows s_forms is the handle of the
        // running program.
        client::lum::unregisterMemoryModule(s_forms);
#endif
        delete s_resources;
        s_resources = nullptr;
        s_module = s_forms = nullptr;
    }

    // s_module is obtained from this object, so the two are set up and cleared together.
    static ModuleResources* s_resources;
    static HINSTANCE s_module;
    static HINSTANCE s_forms;
};
ModuleResources* ResourceForms::s_resources = nullptr;
HINSTANCE ResourceForms::s_module = nullptr;
HINSTANCE ResourceForms::s_forms = nullptr;

TEST_F(ResourceForms, EveryResourceOfTheManifestReadsBackAsItsFile) {
    ASSERT_NE(s_module, nullptr);
    ASSERT_EQ(client::lum::resourceTableError(s_module), "");
    const auto manifest = readManifest(kResources, "resources.manifest");
    // An unreadable manifest comes back as an empty list, and the loop below would then pass
    // without checking a thing.
    ASSERT_GT(manifest.size(), 100u);
    for (const auto& entry : manifest) {
        SCOPED_TRACE(entry.type + " " + entry.name);
        const std::string file = readFile(entry.path);
        ASSERT_FALSE(file.empty());
        // Win32 stores strings in numbered blocks of sixteen, so the bytes of this file have no
        // single stored counterpart. The whole table is compared as parsed texts instead, and the
        // language is checked on the blocks. Because loadStringTable takes no name, equality holds
        // only while one manifest entry supplies all the texts.
        if (entry.type == "6") {
            auto expected = client::lum::parseStringTable(file, nullptr);
            ASSERT_TRUE(expected);
            auto stored = client::lum::loadStringTable(s_module);
            ASSERT_TRUE(stored);
            EXPECT_EQ(*stored, *expected);
            auto blocks = client::lum::listResources(s_module, "6");
            ASSERT_FALSE(blocks.empty());
            for (const auto& block : blocks) EXPECT_EQ(block.language, entry.language);
        } else if (entry.type == "4") {
            auto expected = client::lum::parseMenu(file, nullptr);
            ASSERT_TRUE(expected);
            auto stored = client::lum::loadMenu(s_module, entry.name);
            ASSERT_TRUE(stored);
            EXPECT_EQ(*stored, *expected);
            auto resource = client::lum::findResource(s_module, "4", entry.name);
            ASSERT_TRUE(resource);
            EXPECT_EQ(resource->language, entry.language);
        } else {
            auto resource = client::lum::findResource(s_module, entry.type, entry.name);
            ASSERT_TRUE(resource);
            EXPECT_EQ(resource->language, entry.language);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole pictures; the two
            // sizes are reported instead.
            EXPECT_TRUE(resource->bytes == file) << resource->bytes.size() << " bytes stored, " << file.size()
                                                 << " in the file";
        }
    }
}

TEST_F(ResourceForms, StringTableTextsKeepQuotesEntitiesAndCharactersBeyondTheBasicPlane) {
    auto stored = client::lum::loadStringTable(s_forms);
    ASSERT_TRUE(stored);
    // On Windows a text's block is id / 16 + 1: 1 falls in block 1, 17 and 18 in block 2, 300 in
    // block 19 and 65535 in block 4096, the last one. The whole map is compared, so an extra entry
    // for an unused id in a block would fail as well.
    const std::map<std::uint32_t, std::wstring> expected = {
        {1, L"Plain"},
        {17, L"Quoted \"word\" and a back\\slash"},
        {18, L"Tom & Jerry <b> 'x'; a semicolon"},
        {300, L"Grüße, 通话, 😀 and 👍🏽"},
        {65535, L"Line%d: %s"},
    };
    EXPECT_EQ(*stored, expected);
    for (const auto& block : client::lum::listResources(s_forms, "6")) EXPECT_EQ(block.language, 1031u);
}

TEST_F(ResourceForms, MenusKeepNestedPopupsSeparatorsAndAccessKeys) {
    auto stored = client::lum::loadMenu(s_forms, "nested");  // names ignore case, as on Windows
    ASSERT_TRUE(stored);
    using Kind = MenuEntry::Kind;
    // Order and depth count in this comparison: item 101 sits two popups deep. Popups and
    // separators have id 0, and the ampersand of an access key stays in the text.
    const std::vector<MenuEntry> expected = {
        {Kind::Popup, 0, L"&File",
         {{Kind::Item, 100, L"Open \"recent\"", {}},
          {Kind::Separator, 0, L"", {}},
          {Kind::Popup, 0, L"Weitere Aktionen", {{Kind::Item, 101, L"Anrufen über Leitung 2", {}}}},
          {Kind::Item, 102, L"Löschen; endgültig", {}}}},
        {Kind::Popup, 0, L"Second", {{Kind::Item, 103, L"😀", {}}}},
    };
    EXPECT_EQ(*stored, expected);
    EXPECT_FALSE(client::lum::loadMenu(s_forms, "NO_SUCH_MENU"));
}

}  // namespace
}  // namespace chtest
