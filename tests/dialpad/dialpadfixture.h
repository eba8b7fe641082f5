// The Recents tab with its dial pad, worked the way the user and the client work it: the client's
// "CallHistoryDialpadCommand", mouse presses held for a number of milliseconds of the client's clock,
// keyboard and accessibility activation, typing and selecting in the number field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/lum/toolkit.h"
#include "client/utils/commandmanagerimpl.h"
#include "client/win/clock.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {

class DialpadFixture : public PanelFixture {
protected:
    // The client asks the plug-in to show (reset off) or close (reset on) its dial pad.
    void runDialpadCommand(bool reset) {
        client::commandManager().runCommandByName("CallHistoryDialpadCommand",
                                                  std::make_shared<OrlimSelectionContextStruct>(reset));
        client().pump();
    }
    void open() { runDialpadCommand(false); }
    void closeByClient() { runDialpadCommand(true); }

    // A mouse press on `key`, `holdMillis` of the client's clock, the release over `releaseKey`.
    void press(int key, std::int64_t holdMillis = 0, int releaseKey = 0) {
        ASSERT_NE(client::lum::press(control(static_cast<unsigned>(key))), nullptr) << "key " << key;
        client().pump();
        if (holdMillis > 0) client::Clock::instance().advance(holdMillis * 1000);
        client().pump();
        ASSERT_NE(client::lum::release(control(static_cast<unsigned>(releaseKey ? releaseKey : key))), nullptr);
        client().pump();
    }
    // Short presses, one per character ('0'-'9', '*', '#').
    void tap(const std::string& keys) {
        for (char c : keys) press(keyFor(c));
    }
    static int keyFor(char c) {
        switch (c) {
        case '*': return res::kIdKeyStar;
        case '#': return res::kIdKeyPound;
        case '0': return res::kIdKeyZero;
        default: return res::kIdKey1 + (c - '1');
        }
    }
    // Characters typed while `window` has the keyboard focus.
    void typeOn(unsigned window, const std::wstring& text) {
        client::lum::setFocus(control(window));
        client::lum::typeText(text);
        client().pump();
    }
    void select(int start, int end) {
        client::lum::setFocus(control(res::kIdNumberField));
        lumEditSetSel(control(res::kIdNumberField), start, end);
    }
    void clickControl(unsigned id) {
        ASSERT_NE(client::lum::click(control(id)), nullptr) << "control " << id;
        client().pump();
    }
    void enterInField() {
        client::lum::setFocus(control(res::kIdNumberField));
        client::lum::pressKey(VK_RETURN);
        client().pump();
    }
    void setStatus(std::int32_t status) {
        services().telephony->setConnectionStatus(status);
        client().pump();
    }

    std::wstring fieldText() const { return info(res::kIdNumberField).text; }
    std::pair<int, int> fieldSelection() const {
        auto i = info(res::kIdNumberField);
        return {i.selStart, i.selEnd};
    }
    bool isOpen() const { return info(res::kIdDialpadContainer).ownVisible; }
    bool shown(unsigned id) const { return info(id).ownVisible; }
    bool enabled(unsigned id) const { return info(id).enabled; }
    bool callButtonEnabled() const { return enabled(res::kIdDialpadCallButton); }
    client::lum::WindowInfo info(unsigned id) const {
        auto i = client::lum::inspect(control(id));
        return i ? *i : client::lum::WindowInfo{};
    }

    // The tones played since the transcript was last cleared: file name (after the last separator of
    // either platform) and whether it played.
    static std::vector<std::string> tones() {
        std::vector<std::string> out;
        for (const auto& e : Session::events("sound.play")) {
            const std::string path = e.field("path");
            out.push_back(path.substr(path.find_last_of("/\\") + 1) + (e.field("ok") == "yes" ? "" : " (failed)"));
        }
        return out;
    }
    // The client commands that ran, in order, with the number they were handed.
    static std::vector<std::string> clientCommands() {
        std::vector<std::string> out;
        for (const auto& e : Session::events("command.client"))
            out.push_back(e.field("name") + " " + e.field("properties") + " " + e.field("items"));
        return out;
    }
};

}  // namespace chtest
