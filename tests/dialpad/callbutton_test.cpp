// The dial pad's call button: enabled only while there is a number and the phone service is
// connected, re-evaluated as keys are added, the field changes, backspace empties it and, once the
// dial pad has been opened, as the connection status changes.
#include <gtest/gtest.h>

#include "tests/dialpad/dialpadfixture.h"

namespace chtest {
namespace {

// Of the status values 1 to 4 used in these tests, this is the one that allows a call.
constexpr std::int32_t kConnected = 2;
constexpr std::int32_t kDisconnected = 4;

class CallButtonTest : public DialpadFixture {};

TEST_F(CallButtonTest, FollowsTheNumberAndTheConnectionStatus) {
    open();
    // The steps share one dial pad and run in order, each starting from the number and status left
    // by the one before. Moving or removing a step changes what later ones expect: "connected
    // again with a number" needs the earlier keys.
    const struct {
        const char* step;
        std::function<void()> act;
        bool enabled;
    } kSteps[] = {
        {"opened without a number", [] {}, false},
        {"a key while connected", [this] { tap("5"); }, true},
        {"disconnected", [this] { setStatus(kDisconnected); }, false},
        {"a key while disconnected", [this] { tap("6"); }, false},
        {"typed in the field while disconnected", [this] { typeOn(res::kIdNumberField, L"7"); }, false},
        {"connecting", [this] { setStatus(1); }, false},
        {"connected again with a number", [this] { setStatus(kConnected); }, true},
        {"backspace down to nothing", [this] {
             // Selecting the whole text lets a single backspace empty the field, whatever its
             // length.
             select(0, static_cast<int>(fieldText().size()));
             clickControl(res::kIdBackspaceKey);
         }, false},
        {"connected again without a number", [this] { setStatus(kConnected); }, false},
        {"typed in the field while connected", [this] { typeOn(res::kIdNumberField, L"1"); }, true},
        {"the field emptied by typing", [this] { typeOn(res::kIdNumberField, L"\b"); }, false},
        {"a key command while connected", [this] { client::lum::invoke(control(res::kIdKey3)); }, true},
        {"connected in KELB mode", [this] { setStatus(3); }, false},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.step);
        s.act();
        // Some steps, such as the key command, do not pump by themselves.
        client().pump();
        EXPECT_EQ(callButtonEnabled(), s.enabled);
    }
}

TEST_F(CallButtonTest, StatusChangesLeaveItAloneUntilTheDialpadWasOpened) {
    // The starting state is only remembered, not prescribed; what counts is that status changes
    // leave it as it was.
    const bool before = callButtonEnabled();
    setStatus(kDisconnected);
    EXPECT_EQ(callButtonEnabled(), before);
    setStatus(kConnected);
    EXPECT_EQ(callButtonEnabled(), before);
    open();
    tap("1");
    // Closing keeps the number "1", so reconnecting can enable the button again.
    closeByClient();
    setStatus(kDisconnected);
    EXPECT_FALSE(callButtonEnabled()) << "after the first opening it follows the status, closed or open";
    setStatus(kConnected);
    EXPECT_TRUE(callButtonEnabled());
}

TEST_F(CallButtonTest, ADisabledCallButtonCallsNothing) {
    open();
    tap("12");
    setStatus(kDisconnected);
    Session::clearTranscript();
    // Clicking a disabled control returns null, so clickControl(), which asserts the opposite,
    // cannot be used here.
    EXPECT_EQ(client::lum::click(control(res::kIdDialpadCallButton)), nullptr);
    client().pump();
    EXPECT_TRUE(clientCommands().empty());
    // A call made with the button closes the dial pad, so its staying open is further proof that
    // none was made.
    EXPECT_TRUE(isOpen());
}

}  // namespace
}  // namespace chtest
