// The keypad: what a key adds to the number and which tone it plays, by mouse (short and long
// presses, released over another key), by keyboard and accessibility, and characters typed on a key.
#include <gtest/gtest.h>

#include "tests/dialpad/dialpadfixture.h"

namespace chtest {
namespace {

// Drives the open dial pad with simulated input and checks the text of the number field, the tones
// played and the log entries written. SetUp opens the pad and then clears the transcript, so
// nothing recorded while opening counts in a test. The table tests run their rows on one pad, so
// the field grows from row to row and the expected text grows with it. Where a row checks tones or
// log entries, the transcript is cleared first, so those belong to that row alone.
class KeypadTest : public DialpadFixture {
protected:
    void SetUp() override {
        DialpadFixture::SetUp();
        open();
        Session::clearTranscript();
    }
};

TEST_F(KeypadTest, LongPressAddsTheLongPressCharacterOnlyAfterMoreThan600Milliseconds) {
    // The holds sit on both sides of the limit: 600 ms on star still gives '*', 601 ms gives ','.
    // Keys 1, 5 and # are held past the limit too and still add their own character, so a long
    // hold only matters on a key with a second character.
    const struct {
        int key;
        std::int64_t holdMillis;
        wchar_t added;
        const char* tone;
    } kCases[] = {
        {res::kIdKeyStar, 0, L'*', "dtmfstar.wav"},   {res::kIdKeyStar, 600, L'*', "dtmfstar.wav"},
        {res::kIdKeyStar, 601, L',', "dtmfstar.wav"}, {res::kIdKeyZero, 600, L'0', "dtmf0.wav"},
        {res::kIdKeyZero, 601, L'+', "dtmf0.wav"},    {res::kIdKeyZero, 60000, L'+', "dtmf0.wav"},
        {res::kIdKey5, 601, L'5', "dtmf5.wav"},       {res::kIdKeyPound, 5000, L'#', "dtmfpound.wav"},
        {res::kIdKey1, 601, L'1', "dtmf1.wav"},
    };
    std::wstring expected;
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " held " << c.holdMillis << " ms");
        Session::clearTranscript();
        press(c.key, c.holdMillis);
        expected += c.added;
        EXPECT_EQ(fieldText(), expected);
        // Start and end both equal the length, which means a caret behind the last character with
        // nothing selected.
        EXPECT_EQ(fieldSelection(), std::make_pair(static_cast<int>(expected.size()), static_cast<int>(expected.size())));
        EXPECT_EQ(tones(), std::vector<std::string>{c.tone}) << "the key's own tone, whatever it added";
    }
}

TEST_F(KeypadTest, ReleasingOverAnotherKeyAddsThatKeysDigitNeverItsLongPressCharacter) {
    // The second row holds 5 past the limit and lets go over 0, which must give '0' and not '+'.
    // In the third row both keys have a long-press character, and the result is still the plain
    // '*' of the key under the release, with that key's tone.
    const struct {
        int pressed;
        int released;
        std::int64_t holdMillis;
        wchar_t added;
        const char* tone;
    } kCases[] = {
        {res::kIdKey4, res::kIdKey5, 0, L'5', "dtmf5.wav"},
        {res::kIdKey5, res::kIdKeyZero, 601, L'0', "dtmf0.wav"},
        {res::kIdKeyZero, res::kIdKeyStar, 601, L'*', "dtmfstar.wav"},
    };
    std::wstring expected;
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pressed << " to " << c.released);
        Session::clearTranscript();
        press(c.pressed, c.holdMillis, c.released);
        expected += c.added;
        EXPECT_EQ(fieldText(), expected);
        EXPECT_EQ(tones(), std::vector<std::string>{c.tone});
    }
}

TEST_F(KeypadTest, AClickAddsItsCharacterOnceAndEveryClickPlaysItsTone) {
    clickControl(res::kIdKey7);
    clickControl(res::kIdKey7);
    clickControl(res::kIdKeyPound);
    EXPECT_EQ(fieldText(), L"77#");
    EXPECT_EQ(tones(), (std::vector<std::string>{"dtmf7.wav", "dtmf7.wav", "dtmfpound.wav"}));
    // The count has no filter, so a UI log entry of another kind would fail this as well.
    EXPECT_EQ(Session::count("log.ui"), 0u) << "a mouse click is not the key's command";
}

TEST_F(KeypadTest, AKeyCommandAddsItsDigitWithItsToneATypedCharacterAddsNoTone) {
    // The last row types a space, a carriage return and character 3, the control character that
    // Ctrl+C produces. They must leave the field as it was, which is why the added text is a
    // string and not a single character.
    const struct {
        const char* what;
        std::function<void()> act;
        std::wstring added;
        std::vector<std::string> tones;
    } kCases[] = {
        {"Enter on a focused key", [this] {
             client::lum::setFocus(control(res::kIdKey5));
             client::lum::pressKey(VK_RETURN);
         }, L"5", {"dtmf5.wav"}},
        {"Space on a focused key", [this] {
             client::lum::setFocus(control(res::kIdKey8));
             client::lum::pressKey(VK_SPACE);
         }, L"8", {"dtmf8.wav"}},
        {"accessibility on *", [this] { client::lum::invoke(control(res::kIdKeyStar)); }, L"*",
         {"dtmfstar.wav"}},
        {"accessibility on 0 while it is held down", [this] {
             // The row issues no release, so the digit comes from the accessibility call. Although
             // the clock has moved on while the key is down, the result is '0' and not the
             // long-press '+'.
             client::lum::press(control(res::kIdKeyZero));
             client::Clock::instance().advance(2'000'000);
             client::lum::invoke(control(res::kIdKeyZero));
         }, L"0", {"dtmf0.wav"}},
        {"5 typed on a focused key", [this] { typeOn(res::kIdKey1, L"5"); }, L"5", {}},
        {"a letter typed on a focused key", [this] { typeOn(res::kIdKey1, L"p"); }, L"p", {}},
        {"space, Enter and Ctrl+C typed on a focused key",
         [this] { typeOn(res::kIdKey1, std::wstring{L' ', L'\r', wchar_t{3}}); }, L"", {}},
    };
    std::wstring expected;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Session::clearTranscript();
        c.act();
        client().pump();
        expected += c.added;
        EXPECT_EQ(fieldText(), expected);
        EXPECT_EQ(tones(), c.tones);
        // A row that expects a tone is also one that runs the key's command, so the tone list
        // decides whether one log entry or none is expected. A new row with a tone but no command
        // would need a field of its own.
        const bool command = !c.tones.empty();
        EXPECT_EQ(Session::count("log.ui", {{"func", "CallHistoryDialpad::OnDialPadNumberClick"}}), command ? 1u : 0u);
    }
}

TEST_F(KeypadTest, AKeyCommandIsTracedWithTheKeysId) {
    client::lum::invoke(control(res::kIdKey9));
    client().pump();
    EXPECT_EQ(Session::count("log.ui", {{"level", "4"},
                                        {"func", "CallHistoryDialpad::OnDialPadNumberClick"},
                                        {"msg", "[Orlim]-[UI_ACTION]-[COMMAND]-[53400]-[Digit button clicked]"}}),
              1u);
}

TEST_F(KeypadTest, AKeyAlwaysAppendsAtTheEndWhereverTheCaretIs) {
    tap("12");
    // The field starts as "12" and each row builds on the one before, so their order matters. The
    // last row selects the first two characters of "1234" and still expects "12345": the selection
    // is not replaced.
    const struct {
        int start, end;
        std::wstring after;
    } kCases[] = {{1, 1, L"123"}, {0, 0, L"1234"}, {0, 2, L"12345"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
        select(c.start, c.end);
        // The digit to tap is the last character of the expected text. The cast to char loses
        // nothing as long as the rows use ASCII digits.
        tap(std::string(1, static_cast<char>(c.after.back())));
        EXPECT_EQ(fieldText(), c.after);
        EXPECT_EQ(fieldSelection(), std::make_pair(static_cast<int>(c.after.size()), static_cast<int>(c.after.size())));
    }
}

TEST_F(KeypadTest, CharactersReachingTheContainerAreAddedUnfiltered) {
    client::lum::setFocus(control(res::kIdDialpadContainer));
    client::lum::typeText(L"a1");
    // A key-down on its own carries no character, so the B must not show up in the text; only
    // typeText delivers characters here.
    client::lum::keyDown('B');
    client().pump();
    EXPECT_EQ(fieldText(), L"a1");
    EXPECT_TRUE(tones().empty());
}

TEST_F(KeypadTest, TypingInTheFieldIsTheNumberTheCallTakes) {
    typeOn(res::kIdNumberField, L"0301");
    tap("5");
    EXPECT_EQ(fieldText(), L"03015");
    enterInField();
    auto commands = clientCommands();
    // Stops the test when the count differs, because the next line reads the third element.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[2], "makeCall needResetDialpad=true {PhoneNumber=03015}");
}

}  // namespace
}  // namespace chtest
