// The client's lifecycle calls into the plug-in: init, start, login, hub, tab area, tab selection,
// logout, stop, and the call-history feature set's state.
#include <cstdio>

#include "client/sim/runner.h"
#include "client/win/messageloop.h"
#include "varnel/system.h"

namespace chsim {
namespace {

// The number handed to featureSet() to pick the feature set that doFeatureSet changes. The help
// text of the featureset verb repeats it as a literal, so a change here must be made there too.
constexpr std::uint32_t kCallHistoryFeatureSet = 1400;

// Gives eight upper-case hex digits with leading zeros, so S_FALSE reads 0x00000001. The ten
// characters and the terminator fit the 16-byte buffer.
std::string hex(HRESULT hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

// The plug-in's answer, printed only when it is not S_OK.
Outcome answered(Runner& runner, const char* operation, HRESULT hr) {
    // The call into the plug-in has already been made, because its result came in as an argument.
    // Settling before the print puts the answer after whatever the call set off. The outcome is ok
    // whatever hr holds: a failing HRESULT becomes a line of output such as "# loggedIn answered
    // 0x80004005" and does not stop the script. A success code other than S_OK is printed as well.
    runner.settle();
    if (hr != S_OK) runner.print(std::string("# ") + operation + " answered " + hex(hr));
    return Outcome::ok();
}

// Guard for the verbs that call into the plug-in. Callers return its error as it stands, before
// they read arguments or change any state.
Outcome needPlugin(Runner& runner) {
    if (runner.client().plugin()) return Outcome::ok();
    return Outcome::error("the plug-in does not exist yet: run init first");
}

// The fields are positional. The first flag is set on parameters the examples write as name=value,
// such as telephony=off, and clear on those they give by position, such as the ID in "hub 1".
// Shared by the tab verbs, which read the value back through pluginArg.
Param pluginParam() {
    return {"plugin", ArgType::Integer, true, false, false, {},
            "the plug-in id the client names (default: the one the plug-in chose)"};
}

// Without plugin= this yields -1, which is passed on unchanged. It stands for "no id named", so
// the receiving calls have to treat it as the default that the parameter's help text describes.
LONG pluginArg(const Step& step) { return static_cast<LONG>(step.args.number("plugin", -1)); }

// The step is ignored, which lets doBoot call this with an empty one.
Outcome doInit(Runner& runner, const Step&) {
    if (runner.client().plugin()) return Outcome::error("init: the plug-in is already initialised");
    HRESULT hr = runner.client().init();
    // Failure is judged by whether an object exists, not by hr. If the object was made but
    // initPlugin returned an error, the plug-in stays, the code is printed, and later verbs pass
    // needPlugin.
    if (!runner.client().plugin()) return Outcome::error("init: the module's class factory made no plug-in");
    return answered(runner, "initPlugin", hr);
}

Outcome doLogin(Runner& runner, const Step& step) {
    if (auto o = needPlugin(runner); !o.isOk()) return o;
    return answered(runner, "loggedIn", runner.client().login(step.args.on("telephony", true)));
}

Outcome doHub(Runner& runner, const Step& step) {
    if (auto o = needPlugin(runner); !o.isOk()) return o;
    auto id = step.args.number("ID");
    // The id travels as a 32-bit ULONG. Without this check 4294967296 would be cut down to 0 by
    // the cast below and name another hub.
    if (id < 0 || id > 0xFFFFFFFFLL) return Outcome::error("hub: ID must be between 0 and 4294967295");
    std::string type = step.args.text("TYPE", "MainHub");
    std::wstring wide(type.begin(), type.end());
    // The id is stored before the client call, so it is already known while the plug-in reacts and
    // stays set whatever the plug-in answers.
    runner.setId("hub", std::to_string(id));
    return answered(runner, "onHubLoaded",
                    runner.client().hubLoaded(static_cast<ULONG>(id), wide, runner.ensureHubWindow()));
}

Outcome doTabArea(Runner& runner, const Step& step) {
    if (auto o = needPlugin(runner); !o.isOk()) return o;
    return answered(runner, "onTabAreaRegistered",
                    runner.registerTabArea(step.args.on("parent", true), step.args.on("detail", true), pluginArg(step)));
}

Outcome doFeatureSet(Runner& runner, const Step& step) {
    // The position in this array is the state number sent to the feature set: "stopping" gives 2
    // and "inferred" gives 4. The order must not change, and the words must match the choices
    // declared for the verb in addLifecycleVerbs.
    static const char* const kStates[] = {"starting", "started", "stopping", "stopped", "inferred"};
    std::string state = step.args.choice("STATE");
    std::int32_t value = 0;
    for (std::int32_t i = 0; i < 5; ++i)
        if (state == kStates[i]) value = i;
    auto system = runner.services().system;
    if (!system) return Outcome::error("featureset: the client has no system service");
    // Goes to the client's own system service rather than into the plug-in, so needPlugin is not
    // asked and the verb also runs before init.
    system->manager()->featureSet(kCallHistoryFeatureSet)->setState(value);
    runner.settle();
    return Outcome::ok();
}

// Runs the same client calls as the single verbs, in a fixed order, and settles after each one so
// that the next call meets a finished state. Only an init that makes no plug-in, or a plug-in that
// already exists, ends it early. The tab area is not sent from here: that is left to the client's
// answer to the added tab, which "tab auto-area" switches.
Outcome doBoot(Runner& runner, const Step& step) {
    if (runner.client().plugin()) return Outcome::error("boot: the plug-in is already initialised");
    Step none;
    if (auto o = doInit(runner, none); !o.isOk()) return o;
    // The outcomes of this call and the ones below can be dropped because answered() returns ok in
    // every case. A bad answer is still printed, and boot goes on to the next call.
    answered(runner, "startPlugin", runner.client().start());
    answered(runner, "loggedIn", runner.client().login(true));
    std::string type = step.args.text("type", "MainHub");
    runner.setId("hub", std::to_string(step.args.number("hub", 1)));
    answered(runner, "onHubLoaded",
             runner.client().hubLoaded(static_cast<ULONG>(step.args.number("hub", 1)),
                                       std::wstring(type.begin(), type.end()), runner.ensureHubWindow()));
    // With "boot hub=7 select=off" the hub id becomes 7 and this call is left out, so the sequence
    // ends at onHubLoaded.
    if (step.args.on("select", true)) answered(runner, "onTabSelected", runner.client().tabSelected());
    return Outcome::ok();
}

}  // namespace

// Each entry gives name, group, summary, details, example, parameters, two flags and the handler,
// in that order. The names must be spelled as in declareLifecycleVerbs, which describes the same
// verbs by name.
void addLifecycleVerbs(std::vector<Verb>& verbs) {
    const std::string group = "client lifecycle";
    verbs.push_back({"init", group, "create the plug-in through the module's class factory and initialise it",
                     "Loads nothing new: the module was loaded when chsim started. Makes the plug-in object through "
                     "DllGetClassObject and its class factory, then calls initPlugin with the client's host object "
                     "and runtime. The UI language and theme in force now are the ones the plug-in loads.",
                     "init", {}, false, false, doInit});
    verbs.push_back({"start", group, "the client starts the plug-in (startPlugin)", "", "init\nstart", {}, false,
                     false, [](Runner& r, const Step&) {
                         if (auto o = needPlugin(r); !o.isOk()) return o;
                         return answered(r, "startPlugin", r.client().start());
                     }});
    verbs.push_back({"login", group, "the user has logged in (loggedIn)",
                     "With telephony=off the client reports telephony as unavailable, as for a user without a "
                     "phone service: the plug-in then adds no tab (and removes one that is there).",
                     "login\nlogin telephony=off",
                     {{"telephony", ArgType::Switch, true, false, false, {}, "telephony available (default on)"}},
                     false, false, doLogin});
    verbs.push_back({"logout", group, "the user has logged out (loggedOut)", "", "logout", {}, false, false,
                     [](Runner& r, const Step&) {
                         if (auto o = needPlugin(r); !o.isOk()) return o;
                         return answered(r, "loggedOut", r.client().logout());
                     }});
    verbs.push_back({"hub", group, "the client's main window has loaded (onHubLoaded)",
                     "Only the first hub counts for the plug-in; later ones only change the hub window it knows.",
                     "hub 1\nhub 2 SecondHub",
                     {{"ID", ArgType::Integer, false, true, false, {}, "the hub id"},
                      {"TYPE", ArgType::Text, false, false, false, {}, "the hub type text (default MainHub)"}},
                     false, false, doHub});
    verbs.push_back({"tab area", group, "the client hands the plug-in its tab area (onTabAreaRegistered)",
                     "The client does this by itself after every added tab (see `tab auto-area`); use this verb to "
                     "send it again or with a part missing.",
                     "tab area\ntab area parent=off detail=on",
                     {{"parent", ArgType::Switch, true, false, false, {}, "hand over the tab's parent window (default on)"},
                      {"detail", ArgType::Switch, true, false, false, {}, "hand over the detail-view parent (default on)"},
                      pluginParam()},
                     false, false, doTabArea});
    verbs.push_back({"tab auto-area", group, "whether the client answers every added tab with its tab area",
                     "On by default, as in the real client: right after the plug-in adds its hub tab, the client "
                     "calls onTabAreaRegistered with the tab's parent and the detail-view parent.",
                     "tab auto-area off",
                     {{"SWITCH", ArgType::Switch, false, true, false, {}, "on or off"}}, false, false,
                     [](Runner& r, const Step& s) {
                         // Sets a switch in the runner and calls nothing in the plug-in, so it can
                         // stand before init or boot and then decide how the first added tab is
                         // answered.
                         r.setAnswerTabAdded(s.args.on("SWITCH"));
                         return Outcome::ok();
                     }});
    verbs.push_back({"tab select", group, "the user selects the Recents tab (onTabSelected)", "", "tab select",
                     {pluginParam()}, false, false, [](Runner& r, const Step& s) {
                         if (auto o = needPlugin(r); !o.isOk()) return o;
                         return answered(r, "onTabSelected", r.client().tabSelected(pluginArg(s)));
                     }});
    verbs.push_back({"tab deselect", group, "the user leaves the Recents tab (onTabDeselected)",
                     "Leaving the tab clears the badge and marks the unread calls read.", "tab deselect",
                     {pluginParam()}, false, false, [](Runner& r, const Step& s) {
                         if (auto o = needPlugin(r); !o.isOk()) return o;
                         return answered(r, "onTabDeselected", r.client().tabDeselected(pluginArg(s)));
                     }});
    verbs.push_back({"stop", group, "the client stops the plug-in (stopPlugin)", "", "stop", {}, false, false,
                     [](Runner& r, const Step&) {
                         if (auto o = needPlugin(r); !o.isOk()) return o;
                         return answered(r, "stopPlugin", r.client().stop());
                     }});
    verbs.push_back({"featureset", group, "the call-history feature set (1400) reports a state",
                     "The client's feature-set manager reports Started by itself after the plug-in starts the "
                     "feature set and Stopped after it stops it; this verb reports any state at any time.",
                     "featureset stopping",
                     {{"STATE", ArgType::Choice, false, true, false,
                       {"starting", "started", "stopping", "stopped", "inferred"}, "the state reported"}},
                     false, false, doFeatureSet});
    verbs.push_back({"boot", group, "init, start, login with telephony, hub 1 and tab select in one step",
                     "The usual start of a scenario. The client answers the added tab with its tab area, so after "
                     "boot the Recents tab exists, is selected and its list is filled from the history store.",
                     "boot\nboot hub=7 select=off",
                     {{"hub", ArgType::Integer, true, false, false, {}, "hub id (default 1)"},
                      {"type", ArgType::Text, true, false, false, {}, "hub type (default MainHub)"},
                      {"select", ArgType::Switch, true, false, false, {}, "select the tab at the end (default on)"}},
                     false, false, doBoot});
}

// States what each verb needs and brings, next to the checks the handlers make themselves. The
// verbs that call needPlugin are declared as needing the plug-in, so a verb that gains or loses
// that guard should change here too. Designated initialisers must keep the member order: needs,
// gives, ids.
void declareLifecycleVerbs(Declarations& d) {
    const Declaration onPlugin{.needs = {Need::Plugin}};
    d.add("init", {.gives = {Need::Plugin}, .ids = {"plugin"}});
    for (const char* verb : {"start", "login", "logout", "tab select", "tab deselect", "stop"}) d.add(verb, onPlugin);
    d.add("hub", {.needs = {Need::Plugin}, .gives = {Need::Tab}, .ids = {"hub"}});
    d.add("tab area", {.needs = {Need::Plugin}, .gives = {Need::Tab}});
    // No needs: neither this verb nor featureset touches the plug-in object.
    d.add("tab auto-area", {});
    d.add("featureset", {});
    // Brings both the plug-in and the tab and needs nothing beforehand. The ids include "hub"
    // because doBoot sets it, as doHub does.
    d.add("boot", {.gives = {Need::Plugin, Need::Tab}, .ids = {"plugin", "hub"}});
}

}  // namespace chsim
