// Backspace in the dial pad: the backspace key and Backspace typed on a focused key remove the
// selection or the character before the caret, and disable the call button once nothing is left.
#include <gtest/gtest.h>

#include "tests/dialpad/dialpadfixture.h"

namespace chtest {
namespace {

class BackspaceTest : public DialpadFixture {
protected:
    void SetUp() override {
        DialpadFixture::SetUp();
        open();
    }
    // Empties the number and dials `number` again.
    void dial(const std::string& number) {
        typeOn(res::kIdNumberField, L"");
        select(0, static_cast<int>(fieldText().size()));
        clickControl(res::kIdBackspaceKey);
        tap(number);
    }
};

TEST_F(BackspaceTest, RemovesTheSelectionOrTheCharacterBeforeTheCaret) {
    const struct {
        const char* what;
        int start, end;
        std::wstring after;
        int caret;
    } kCases[] = {
        {"caret at 0, nothing selected", 0, 0, L"12345", 0},
        {"caret after the last character", 5, 5, L"1234", 4},
        {"caret inside", 2, 2, L"1345", 1},
        {"a selection", 1, 3, L"145", 1},
        {"everything selected", 0, 5, L"", 0},
        {"a selection from 0", 0, 2, L"345", 0},
    };
    for (bool typedOnAKey : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.what << (typedOnAKey ? ", typed on a key" : ", the backspace key"));
            dial("12345");
            select(c.start, c.end);
            Session::clearTranscript();
            if (typedOnAKey) {
                // The key takes the focus; the field keeps its selection.
                client::lum::setFocus(control(res::kIdKey2));
                client::lum::typeChar(L'\b');
                client().pump();
            } else {
                clickControl(res::kIdBackspaceKey);
            }
            EXPECT_EQ(fieldText(), c.after);
            EXPECT_EQ(fieldSelection(), std::make_pair(c.caret, c.caret));
            EXPECT_EQ(Session::count("log.ui", {{"func", "CallHistoryDialpad::OnBackspaceButtonClick"},
                                                {"msg", "[Orlim]-[UI_ACTION]-[COMMAND]-[53424]-[Backspace button "
                                                        "clicked, StartPos:" +
                                                            std::to_string(c.start) +
                                                            " EndPos:" + std::to_string(c.end) + "]"}}),
                      1u);
            EXPECT_TRUE(tones().empty());
            EXPECT_EQ(callButtonEnabled(), !c.after.empty());
        }
    }
}

TEST_F(BackspaceTest, TheNumberFollowsWhatBackspaceLeft) {
    tap("0301");
    select(1, 1);
    clickControl(res::kIdBackspaceKey);
    Session::clearTranscript();
    enterInField();
    auto commands = clientCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[2], "makeCall needResetDialpad=true {PhoneNumber=301}");
}

TEST_F(BackspaceTest, AfterACallTheOldTextStillShownIsClearedSafely) {
    tap("123");
    enterInField();  // the number is gone, the field still shows it
    ASSERT_EQ(fieldText(), L"123");
    select(3, 3);
    clickControl(res::kIdBackspaceKey);
    EXPECT_EQ(fieldText(), L"");
    EXPECT_EQ(fieldSelection(), std::make_pair(0, 0));
    EXPECT_FALSE(callButtonEnabled());
    select(0, 0);
    tap("9");
    EXPECT_EQ(fieldText(), L"9");
}

}  // namespace
}  // namespace chtest
