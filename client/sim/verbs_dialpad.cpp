// The dial pad as the user and the client work it: opening and closing it, pressing its keys with
// the mouse (held as long as a script says), activating them by keyboard or accessibility, typing
// and selecting in the number field, backspace and the call.
#include <cctype>
#include <string>

#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/sim/runner.h"
#include "client/sim/show.h"
#include "client/utils/commandmanagerimpl.h"
#include "client/win/clock.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"
#include "resources/ids.h"

namespace chsim {
namespace {

namespace lum = client::lum;

constexpr UINT kVkReturn = 0x0D;
constexpr UINT kVkBack = 0x08;
// Used for the transcript and for the call alike, so the recorded name is the one that was run.
constexpr const char* kDialpadCommand = "CallHistoryDialpadCommand";

// One key under its two spellings. The digits have the same text for both, while * is also star
// and # is also pound.
struct KeyName {
    char character;
    const char* word;
    int controlId;
};
// Both keyOf functions search this table, so a key that is not listed here cannot be named by a
// verb.
const KeyName kKeyNames[] = {
    {'1', "1", res::kIdKey1},     {'2', "2", res::kIdKey2},     {'3', "3", res::kIdKey3},
    {'4', "4", res::kIdKey4},     {'5', "5", res::kIdKey5},     {'6', "6", res::kIdKey6},
    {'7', "7", res::kIdKey7},     {'8', "8", res::kIdKey8},     {'9', "9", res::kIdKey9},
    {'*', "star", res::kIdKeyStar}, {'0', "0", res::kIdKeyZero}, {'#', "pound", res::kIdKeyPound},
};

// "5", "key-5", "*", "star", "#", "pound": the key's control id, or 0.
int keyOf(const std::string& text) {
    // Lower case first, so Key-5 and STAR are found too. key-5 loses its four-character prefix and
    // is looked up as 5; key-star works the same way. An empty text matches no entry and gives 0.
    std::string word = lower(text);
    if (word.rfind("key-", 0) == 0) word = word.substr(4);
    for (const auto& k : kKeyNames)
        if (word == k.word || (word.size() == 1 && word[0] == k.character)) return k.controlId;
    return 0;
}

// The form for single characters, which knows no words: '*' gives the star key, while 's' gives 0.
// The check of dialpad tap relies on that 0 to refuse a character.
int keyOf(char character) {
    for (const auto& k : kKeyNames)
        if (character == k.character) return k.controlId;
    return 0;
}

// Returns an empty string when the argument is a key or is absent, so one check serves KEY as well
// as the optional release= and on=. Because the verbs' checks call it, doPress and doActivate use
// keyOf's result without testing it for 0.
std::string checkKey(const Args& a, const char* name) {
    if (!a.has(name) || keyOf(a.text(name))) return {};
    return std::string(name) + ": expected a key 0 to 9, *, # (or star, pound, key-5), got '" + a.text(name) + "'";
}

// Searches anew at each call and keeps no handle, so a window made or destroyed between two steps
// is seen as it is now. The result is null while the runner has no tab parent.
HWND control(Runner& runner, int id) {
    return runner.tabParent() ? lum::findByControlId(runner.tabParent(), static_cast<UINT>(id)) : nullptr;
}

// Open means that the container is there and visible: a pad that was made but is hidden counts as
// closed. Finding a key's window is therefore not enough, and the key verbs test both.
bool isOpen(Runner& runner) {
    auto info = lum::inspect(control(runner, res::kIdDialpadContainer));
    return info && info->visible;
}

Outcome closedError(const std::string& verb) {
    return Outcome::error(verb + ": the dial pad is not open (dialpad open opens it)");
}

// The client runs the plug-in's dial-pad command, with its reset flag when it wants the pad closed.
void runDialpadCommand(Runner& runner, bool reset) {
    // Recorded before the command runs, so the transcript shows the cause ahead of what the
    // plug-in does in reply.
    client::record("client.command", {{"name", kDialpadCommand}, {"reset", reset ? "1" : "0"}});
    // The reset flag travels in the selection context: doOpen passes false, doClose passes true.
    client::commandManager().runCommandByName(kDialpadCommand, std::make_shared<OrlimSelectionContextStruct>(reset));
    runner.settle();
}

// The command way returns ok once the command has run and settled. Whether the pad is then open is
// for the next verb to find out through isOpen.
Outcome doOpen(Runner& runner, const Step& step) {
    if (step.args.choice("via", "command") == "command") {
        runDialpadCommand(runner, false);
        return Outcome::ok();
    }
    HWND button = control(runner, res::kIdDialpadButton);
    // A missing button and a disabled one are different errors. The input is recorded between the
    // two tests, so an attempt on a disabled button is in the transcript and one on a missing
    // button is not.
    if (!button) return Outcome::error("dialpad open: the dial-pad button does not exist (yet)");
    client::record("client.input", {{"what", "activate"}, {"target", "dialpad-button"}});
    if (!lum::invoke(button))
        return Outcome::error("dialpad open: the dial-pad button is disabled (the phone service is not connected)");
    runner.settle();
    return Outcome::ok();
}

// Does not ask isOpen first: with the pad already closed the command still runs with its reset
// flag, and the step succeeds.
Outcome doClose(Runner& runner, const Step&) {
    runDialpadCommand(runner, true);
    return Outcome::ok();
}

// A mouse press on a key, held for a while, released over the same key or another one.
Outcome pressAndRelease(Runner& runner, const std::string& verb, int key, std::int64_t holdMicros, int releaseKey) {
    // Both windows are found before the press, so a missing release key is reported while no mouse
    // button is down yet. For a plain press the two are the same window.
    HWND down = control(runner, key);
    HWND up = control(runner, releaseKey);
    if (!isOpen(runner) || !down || !up) return closedError(verb);
    if (!lum::press(down)) return Outcome::error(verb + ": the key is hidden, disabled or covered");
    // The press is worked off before the clock moves, so the whole hold time lies between press
    // and release. hold=601ms arrives here as 601000 microseconds, and the settle after the
    // advance lets the client catch up with the new time.
    runner.settle();
    // A tap comes with 0 and skips the advance, so it adds no hold time and cannot turn into a
    // long press.
    if (holdMicros > 0) {
        client::Clock::instance().advance(holdMicros);
        runner.settle(true);
    }
    if (!lum::release(up)) return Outcome::error(verb + ": the release key is hidden, disabled or covered");
    runner.settle();
    return Outcome::ok();
}

Outcome doPress(Runner& runner, const Step& step) {
    const int key = keyOf(step.args.text("KEY"));
    // Without release= the key let go is the key pressed. For press 4 release=5 the press goes to
    // one window and the release to another.
    const int releaseKey = step.args.has("release") ? keyOf(step.args.text("release")) : key;
    // The transcript gets the hold time as written, such as 601ms, while pressAndRelease gets the
    // number. A missing hold is recorded as 0 and a missing release as the pressed key, so the
    // event has the same fields either way.
    client::record("client.input", {{"what", "press"},
                                    {"key", step.args.text("KEY")},
                                    {"hold", step.args.text("hold", "0")},
                                    {"release", step.args.text("release", step.args.text("KEY"))}});
    return pressAndRelease(runner, "dialpad press", key, step.args.number("hold", 0), releaseKey);
}

Outcome doTap(Runner& runner, const Step& step) {
    const std::string keys = step.args.text("KEYS");
    // One event stands for the whole string, not one for each key.
    client::record("client.input", {{"what", "tap"}, {"keys", keys}});
    for (char c : keys) {
        // The verb's check has refused characters that are no keys, so 0 does not come up here.
        // *31# makes four presses, each settled after the press and again after the release.
        const int key = keyOf(c);
        Outcome outcome = pressAndRelease(runner, "dialpad tap", key, 0, key);
        // The first key that fails ends the step: what the earlier keys did stays done, and the
        // later ones are not tried.
        if (!outcome.isOk()) return outcome;
    }
    return Outcome::ok();
}

Outcome doActivate(Runner& runner, const Step& step) {
    const int key = keyOf(step.args.text("KEY"));
    HWND window = control(runner, key);
    // Tested before the event is recorded, so a closed pad leaves no input in the transcript.
    if (!isOpen(runner) || !window) return closedError("dialpad activate");
    const std::string via = step.args.choice("via", "keyboard");
    client::record("client.input", {{"what", "activate"}, {"key", step.args.text("KEY")}, {"via", via}});
    // pressKey names no window: Enter goes to the one with the focus, so the key must have it
    // first. The accessibility way addresses the key's window directly and needs no focus.
    if (via == "keyboard") {
        lum::setFocus(window);
        lum::pressKey(kVkReturn);
    } else if (!lum::invoke(window)) {
        return Outcome::error("dialpad activate: the key is disabled");
    }
    runner.settle();
    return Outcome::ok();
}

Outcome doType(Runner& runner, const Step& step) {
    const std::string on = step.args.text("on", "field");
    // The word field, in any case, means the number field. Anything else has passed checkKey and
    // names a key.
    const int target = lower(on) == "field" ? res::kIdNumberField : keyOf(on);
    HWND window = control(runner, target);
    if (!isOpen(runner) || !window) return closedError("dialpad type");
    client::record("client.input", {{"what", "type"}, {"text", step.args.text("TEXT")}, {"on", on}});
    // typeText is given no window either, so the focus decides where the characters arrive and has
    // to be set before it.
    lum::setFocus(window);
    lum::typeText(orlim::toWideString(step.args.text("TEXT")));
    runner.settle();
    return Outcome::ok();
}

Outcome doSelect(Runner& runner, const Step& step) {
    HWND field = control(runner, res::kIdNumberField);
    if (!isOpen(runner) || !field) return closedError("dialpad select");
    const auto start = static_cast<int>(step.args.number("START"));
    // END falls back to START, which makes an empty selection, that is, a caret: select 1 passes 1
    // and 1, while select 0 3 passes 0 and 3.
    const auto end = static_cast<int>(step.args.number("END", start));
    client::record("client.input", {{"what", "select"}, {"start", std::to_string(start)}, {"end", std::to_string(end)}});
    // Where a click or Shift and the arrow keys would put the caret: the field keeps the focus.
    lum::setFocus(field);
    lumEditSetSel(field, start, end);
    runner.settle();
    return Outcome::ok();
}

Outcome doBackspace(Runner& runner, const Step& step) {
    if (!isOpen(runner)) return closedError("dialpad backspace");
    const std::string via = step.args.choice("via", "button");
    client::record("client.input", {{"what", "backspace"}, {"via", via}});
    // The button way finds its key itself. The keyboard way leaves the focus alone, so its effect
    // depends on the steps before: after dialpad type the number field normally has the focus,
    // after dialpad activate by keyboard the activated key does.
    if (via == "button") {
        if (!lum::click(control(runner, res::kIdBackspaceKey)))
            return Outcome::error("dialpad backspace: the backspace key is hidden or disabled");
    } else {
        lum::pressKey(kVkBack);
    }
    runner.settle();
    return Outcome::ok();
}

Outcome doCall(Runner& runner, const Step& step) {
    if (!isOpen(runner)) return closedError("dialpad call");
    const std::string via = step.args.choice("via", "button");
    client::record("client.input", {{"what", "call"}, {"via", via}});
    if (via == "button") {
        if (!lum::click(control(runner, res::kIdDialpadCallButton)))
            return Outcome::error("dialpad call: the call button is disabled (no number, or not connected)");
    } else {
        // Enter must reach the number field. A key that kept the focus from an earlier step would
        // take it as its own activation and add a character instead of calling.
        lum::setFocus(control(runner, res::kIdNumberField));
        lum::pressKey(kVkReturn);
    }
    runner.settle();
    // Comes after the settle, because the button way closes the pad and so changes what the tab
    // shows.
    noteViewedRows(runner);
    return Outcome::ok();
}

Param hold() { return {"hold", ArgType::Duration, true, false, false, {}, "how long the key is held (default 0)"}; }

}  // namespace

void addDialpadVerbs(std::vector<Verb>& verbs) {
    const std::string group = "dial pad";
    // Shared by the help of the two verbs that take a KEY argument, press and activate.
    const std::string keys = "KEY is 0 to 9, *, # (or star, pound, key-5).";
    verbs.push_back({"dialpad open", group, "open the dial pad",
                     "via=command (the default): the client runs the plug-in's CallHistoryDialpadCommand without "
                     "its reset flag. via=button: the dial-pad button is activated (the plug-in never shows that "
                     "button, so it is activated as an accessibility client does; it is disabled, and nothing "
                     "happens, while the phone service is not connected).",
                     "dialpad open\ndialpad open via=button",
                     {{"via", ArgType::Choice, true, false, false, {"command", "button"}, "how it is opened (default command)"}},
                     false, false, doOpen});
    verbs.push_back({"dialpad close", group, "the client closes the dial pad",
                     "The client runs CallHistoryDialpadCommand with its reset flag set: the pad closes and the list "
                     "(or the empty state it was opened on) comes back. The number stays for the next opening. The "
                     "dial pad's own close button is hidden while it is open.",
                     "dialpad open\ndialpad close", {}, false, false, doClose});
    verbs.push_back({"dialpad press", group, "press a key with the mouse, hold it, release it",
                     keys + " The client's clock (and so the system tick count) moves on by the hold time between "
                     "press and release: a key held for more than 600 ms adds its long-press character (* gives "
                     "\",\", 0 gives \"+\"). release=KEY lets go over another key.",
                     "dialpad press 0 hold=601ms\ndialpad press 4 release=5",
                     {{"KEY", ArgType::Text, false, true, false, {}, "the key pressed"}, hold(),
                      {"release", ArgType::Text, true, false, false, {}, "the key released over (default the same)"}},
                     false, false, doPress, [](const Args& a) {
                         // The hold time is tested first, then KEY, then release, and the first
                         // error is the one reported. pressAndRelease skips the clock for 0 or
                         // less, so a negative time let through here would act as a plain tap.
                         if (a.number("hold") < 0) return "hold: expected 0 or more, got '" + a.text("hold") + "'";
                         std::string error = checkKey(a, "KEY");
                         return error.empty() ? checkKey(a, "release") : error;
                     }});
    verbs.push_back({"dialpad tap", group, "tap keys with the mouse, one after another",
                     "Each character of KEYS (0 to 9, *, #; quote a # ) is a short press and release of its key.",
                     "dialpad tap 0301234\ndialpad tap \"*31#\"",
                     {{"KEYS", ArgType::Text, false, true, false, {}, "the keys"}}, false, false, doTap,
                     [](const Args& a) -> std::string {
                         // Words are not accepted in KEYS: for star the letter s is already
                         // refused. The error quotes the one character that failed, so 030-123 is
                         // reported with its dash.
                         const std::string k = a.text("KEYS");
                         for (char c : k)
                             if (!keyOf(c)) return "KEYS: '" + std::string(1, c) + "' is no key (0 to 9, *, #)";
                         return {};
                     }});
    verbs.push_back({"dialpad activate", group, "activate a key without the mouse",
                     keys + " via=keyboard (the default): the key gets the focus and the user presses Enter. "
                     "via=accessibility: a screen reader's default action on the key. Either way the key's "
                     "command adds its character (never the long-press one) and plays its tone.",
                     "dialpad activate 5\ndialpad activate star via=accessibility",
                     {{"KEY", ArgType::Text, false, true, false, {}, "the key"},
                      {"via", ArgType::Choice, true, false, false, {"keyboard", "accessibility"}, "how (default keyboard)"}},
                     false, false, doActivate, [](const Args& a) { return checkKey(a, "KEY"); }});
    verbs.push_back({"dialpad type", group, "type characters into the number field or on a key",
                     "on=field (the default) gives the number field the focus first; on=KEY types while that key "
                     "has the focus (characters are added without a tone; Enter, Space and Ctrl+C add nothing).",
                     "dialpad type 0301234\ndialpad type 5 on=7",
                     {{"TEXT", ArgType::Text, false, true, false, {}, "the characters"},
                      {"on", ArgType::Text, true, false, false, {}, "field or a key (default field)"}},
                     false, false, doType, [](const Args& a) -> std::string {
                         // The word field is not in the key table, so it has to be let through
                         // before checkKey sees it. A missing on= passes too, since doType then
                         // takes the number field.
                         if (!a.has("on") || lower(a.text("on")) == "field") return {};
                         return checkKey(a, "on");
                     }});
    verbs.push_back({"dialpad select", group, "put the caret or a selection in the number field",
                     "The caret goes before character START (0 is the beginning); with END the characters from "
                     "START to END are selected. The field gets the focus.",
                     "dialpad select 1\ndialpad select 0 3",
                     {{"START", ArgType::Integer, false, true, false, {}, "caret position or selection start"},
                      {"END", ArgType::Integer, false, false, false, {}, "selection end (default START)"}},
                     false, false, doSelect});
    verbs.push_back({"dialpad backspace", group, "backspace in the dial pad",
                     "via=button (the default) clicks the backspace key; via=keyboard presses Backspace on the "
                     "focused window (the number field edits itself; a focused key hands it to the dial pad).",
                     "dialpad backspace\ndialpad backspace via=keyboard",
                     {{"via", ArgType::Choice, true, false, false, {"button", "keyboard"}, "how (default button)"}},
                     false, false, doBackspace});
    verbs.push_back({"dialpad call", group, "call the number of the dial pad",
                     "via=button (the default) clicks the call button (disabled while there is no number or the "
                     "phone service is not connected); the dial pad closes. via=enter presses Enter in the number "
                     "field: the call goes out and the dial pad stays open.",
                     "dialpad tap 0301234\ndialpad call",
                     {{"via", ArgType::Choice, true, false, false, {"button", "enter"}, "how (default button)"}},
                     false, false, doCall});
}

void declareDialpadVerbs(Declarations& d) {
    // The handlers find the pad's windows through control(), which has nothing to search without a
    // tab parent; hence the same need for the whole group.
    for (const char* verb : {"dialpad open", "dialpad close", "dialpad press", "dialpad tap", "dialpad activate",
                             "dialpad type", "dialpad select", "dialpad backspace", "dialpad call"})
        d.add(verb, {.needs = {Need::Tab}});
}

}  // namespace chsim
