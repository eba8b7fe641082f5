// Scripts give contacts photos and presence and change them later: what is wrong with a photo is
// said at its line, a person's photo survives the history store, portraits are real images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "client/lum/photo.h"
#include "client/sim/runner.h"
#include "tests/sim/simrun.h"
#include "tests/support/session.h"

namespace {

namespace fs = std::filesystem;
using chtest::ScriptRun;

// Gives each test a folder of its own, named after the test and the process id so that runs side
// by side do not meet. It serves as both script and output folder, which lets a script write a
// portrait in one step and use it as a photo in a later one.
class ChsimContacts : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("chsim-contacts-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        // A process id can come round again, so a folder left by an earlier run is emptied before
        // use.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // With an error code remove_all does not throw for a file system error, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    chtest::ScriptRun run(const std::string& script) {
        chsim::RunOptions options;
        options.scriptDir = m_dir;
        options.outputDir = m_dir;
        options.echoSteps = false;
        return chtest::runScript(script, options);
    }
    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a script reads it.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }

    fs::path m_dir;
};

TEST_F(ChsimContacts, APhotoThatIsNoImageStopsTheRunAtItsLine) {
    write("notes.png", "these are notes, not a picture");
    const struct {
        const char* script;
        const char* error;
    } kCases[] = {
        {"boot\ncall ended type=incoming name=Ada photo=missing.png\nsay after",
         "t.chsim:2: error: call ended: photo: cannot read"},
        {"boot\nrecord add name=Ada photo=notes.png\nsay after", "t.chsim:2: error: record add: photo: "},
        {"boot\nrecord add name=Ada\nrecord update id=1 photo=missing.jpg\nsay after",
         "t.chsim:3: error: record update: photo: cannot read"},
        {"boot\ncontact sip:ada@example.org photo=notes.png\nsay after", "t.chsim:2: error: contact: photo: "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ScriptRun result = run(c.script);
        EXPECT_EQ(result.code, chsim::kRunFailed);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        // The last script line would leave this text in the output, so its absence shows that the
        // run stopped at the fault.
        EXPECT_EQ(result.out.find("# after"), std::string::npos) << "the run went on";
    }
    EXPECT_NE(run("boot\nrecord add name=Ada photo=notes.png").err.find("holds no PNG or JPEG image"), std::string::npos);
}

TEST_F(ChsimContacts, AContactStepMustSayWhatChanges) {
    const struct {
        const char* script;
        const char* error;
    } kCases[] = {
        {"contact sip:ada@example.org", "t.chsim:1: error: contact: say what changes"},
        {"contact sip:ada@example.org activity=dancing", "t.chsim:1: error: contact: activity: expected meeting, event"},
        {"contact sip:ada@example.org presence=sleepy", "t.chsim:1: error: contact: presence: expected available"},
        {"portrait face.gif", ""},
        {"portrait face.png size=4", "t.chsim:1: error: portrait: size: expected 16 to 1024"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        ScriptRun result = run(c.script);
        // An empty error marks the file name case, which ends as a failed run; the other steps are
        // turned down as a bad script. The status has to differ along with the text.
        if (!*c.error) {
            EXPECT_EQ(result.code, chsim::kRunFailed);
            EXPECT_NE(result.err.find("FILE must end in .png, .jpg or .jpeg"), std::string::npos) << result.err;
            continue;
        }
        EXPECT_EQ(result.code, chsim::kRunBadScript);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
}

TEST_F(ChsimContacts, PortraitsAreImagesOfTheirSize) {
    // The files are read back below, so the test cannot go on if a portrait step failed. Looks may
    // be negative, as the third step shows.
    ASSERT_EQ(run("portrait a.png look=2 size=64\nportrait b.jpg look=5\nportrait c.jpeg look=-3").code,
              chsim::kRunPassed);
    const std::pair<const char*, int> kFiles[] = {{"a.png", 64}, {"b.jpg", 128}, {"c.jpeg", 128}};
    for (const auto& [name, size] : kFiles) {
        SCOPED_TRACE(name);
        std::ifstream in(m_dir / name, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto bitmap = client::lum::cropPhoto(bytes.data(), bytes.size(), 32, false);
        ASSERT_TRUE(bitmap) << "decodes";
        // Compares the corner pixel with the one at row 16, column 16 of the 32 by 32 crop, index
        // 16 * 32 + 16 = 528. A plain fill would make them equal.
        EXPECT_NE(bitmap->pixels.front(), bitmap->pixels[16 * 32 + 16]) << "a picture, not a plain square";
    }
}

// The records are added before boot, so their rows come from the store's load and not from a live
// call. Both name the same photo file, yet Anon has no uri and shows the placeholder: the photo
// belongs to the person behind the uri, not to the record. The upper-case uri still finds Ada, and
// removing the photo leaves her presence at 53233. The last contact step changes photo, presence,
// out of office and alert together.
TEST_F(ChsimContacts, APersonsPhotoShowsOnRecordsTheStoreLoadsLater) {
    ScriptRun result = run(
        "portrait ada.png look=1\n"
        "record add name=Ada uri=sip:ada@example.org presence=available photo=ada.png\n"
        "record add name=Anon number=+4930111 photo=ada.png\n"
        "boot\n"
        "expect show \"Ada | 0:00:00, Unknown | 9:00 AM | avatar: photo, presence 53233\"\n"
        "expect show \"Anon | 0:00:00, Unknown | 9:00 AM | avatar: placeholder\"\n"
        "contact SIP:ADA@example.org photo=none\n"
        "expect show \"Ada | 0:00:00, Unknown | 9:00 AM | avatar: placeholder, presence 53233\"\n"
        "contact sip:ada@example.org photo=ada.png presence=busy ooo=\"Back soon\" alert=on\n"
        "expect show \"Ada | 0:00:00, Unknown | 9:00 AM | avatar: photo, presence 53235, out of office  (alert)\"\n");
    EXPECT_EQ(result.code, chsim::kRunPassed) << result.err;
}

// Both calls have the same uri, so one contact step must reach two rows, and the event reports
// contacts=2. The bar in the no-show text matters: the new name begins with the old one, so
// looking for \"Ada Park\" alone would still find it in \"Ada Park-Lee\".
TEST_F(ChsimContacts, ANameChangeReachesEveryRowOfThePerson) {
    ScriptRun result = run(
        "boot\n"
        "call ended type=incoming name=\"Ada Park\" uri=sip:ada@example.org number=+4930111 end=-2h\n"
        "call ended type=missed name=\"Ada Park\" uri=sip:ada@example.org number=+4930111 end=-1h\n"
        "contact sip:ada@example.org name=\"Ada Park-Lee\"\n"
        "expect event client.contactChanged uri=sip:ada@example.org contacts=2 name=\"Ada Park-Lee\"\n"
        "expect no-show \"Ada Park |\"\n"
        "expect show \"1  shown  Ada Park-Lee\"\n"
        "expect show \"2  shown  Ada Park-Lee\"\n");
    EXPECT_EQ(result.code, chsim::kRunPassed) << result.err;
}

// The button follows the contact's text while the row stays selected: it is there once the row is
// clicked and goes when the text is set to an empty one. The style is chosen before boot.
TEST_F(ChsimContacts, TheNewStyleShowsTheVistrelButtonForAContactWithAVistrelText) {
    ScriptRun result = run(
        "presence-style new\n"
        "boot\n"
        "call ended type=incoming name=Ada uri=sip:ada@example.org number=+4930111 presence=available "
        "vistrel=\"Ada's profile\"\n"
        "click row 1\n"
        "expect show \"vistrel\"\n"
        "contact sip:ada@example.org vistrel=\"\"\n"
        "expect no-show \"vistrel\"\n");
    EXPECT_EQ(result.code, chsim::kRunPassed) << result.err << result.out;
}

}  // namespace
