// The client's buttons on the plug-in's two toolbars: the detail view's actions and the rows' call
// button. The client adds, changes, enables and removes them; the plug-in hears of each change once
// it has named the toolbar (the detail toolbar at the first selection).
#include "client/record/transcript.h"
#include "client/sim/runner.h"
#include "client/utils/popupmenus.h"
#include "orlimutils/stringutils.h"

namespace chsim {
namespace {

// Returns string literals, so callers may keep the pointer as long as they like. Any word other
// than "list" selects the detail toolbar.
const wchar_t* toolbarName(const Args& args) {
    return args.choice("TOOLBAR") == "list" ? L"CallHistoryToolbar" : L"CallHistoryDetailViewToolbar";
}

// "none" has no test of its own and takes the final return, as would a word added to the
// parameter's choices but not here.
LONG menuKindOf(const std::string& word) {
    if (word == "call") return static_cast<LONG>(client::ClientMenuKind::Call);
    if (word == "chat") return static_cast<LONG>(client::ClientMenuKind::Chat);
    if (word == "contact") return static_cast<LONG>(client::ClientMenuKind::Contact);
    return static_cast<LONG>(client::ClientMenuKind::None);
}

// The values a step gives, over `button`.
void apply(const Args& args, client::ToolbarHost::Button& button) {
    // Each field is written only if the step gives its argument. That lets doAdd lay the values
    // over a fresh button's defaults and doUpdate lay them over a copy of the current button.
    if (args.has("enabled")) button.enabled = args.on("enabled");
    if (args.has("tooltip")) button.tooltip = orlim::toWideString(args.text("tooltip"));
    if (args.has("picture")) button.picture = static_cast<LONG>(args.number("picture"));
    if (args.has("mode")) button.mode = static_cast<LONG>(args.number("mode"));
    // Without the argument the kind the button already has is kept, which is different from
    // menu=none, where None is written explicitly.
    if (args.has("menu")) button.menuKind = menuKindOf(args.choice("menu"));
}

// Hands back a copy, so changes to it don't reach the toolbar until they are passed to
// updateButton. Names are compared exactly, including upper and lower case.
std::optional<client::ToolbarHost::Button> existing(Runner& runner, const wchar_t* toolbar, const std::wstring& name) {
    for (const auto& b : runner.client().host().toolbarHost.buttons(toolbar))
        if (b.name == name) return b;
    return std::nullopt;
}

// The button is filled in before the host gets it, so it arrives with all its values in one call
// instead of being added bare and changed afterwards.
Outcome doAdd(Runner& runner, const Step& step) {
    const wchar_t* toolbar = toolbarName(step.args);
    client::ToolbarHost::Button button;
    button.name = orlim::toWideString(step.args.text("NAME"));
    apply(step.args, button);
    // A false result is reported as a name already in use on that toolbar, and the step ends there
    // without settling.
    if (!runner.client().host().toolbarHost.addButton(toolbar, button))
        return Outcome::error("toolbar add: the " + step.args.choice("TOOLBAR") + " toolbar already has a button " +
                              step.args.text("NAME") + " (toolbar update changes it)");
    runner.settle();
    return Outcome::ok();
}

// Reads the current button, overlays the given values and writes the whole button back. For a
// button with the tooltip "Chat", a step with just enabled=off therefore keeps "Chat".
Outcome doUpdate(Runner& runner, const Step& step) {
    const wchar_t* toolbar = toolbarName(step.args);
    auto button = existing(runner, toolbar, orlim::toWideString(step.args.text("NAME")));
    if (!button)
        return Outcome::error("toolbar update: the " + step.args.choice("TOOLBAR") + " toolbar has no button " +
                              step.args.text("NAME"));
    apply(step.args, *button);
    // No result is looked at here, because a missing name has already ended the step above.
    runner.client().host().toolbarHost.updateButton(toolbar, *button);
    runner.settle();
    return Outcome::ok();
}

// Goes straight to the host with the name and the switch, without the copy and write-back of
// doUpdate. A false result is reported as an unknown name.
Outcome doEnable(Runner& runner, const Step& step) {
    if (!runner.client().host().toolbarHost.enableButton(toolbarName(step.args),
                                                         orlim::toWideString(step.args.text("NAME")),
                                                         step.args.on("SWITCH")))
        return Outcome::error("toolbar enable: the " + step.args.choice("TOOLBAR") + " toolbar has no button " +
                              step.args.text("NAME"));
    runner.settle();
    return Outcome::ok();
}

// The host's result again decides between success and the missing-button error, so removing the
// same button twice makes the second step fail.
Outcome doRemove(Runner& runner, const Step& step) {
    if (!runner.client().host().toolbarHost.removeButton(toolbarName(step.args),
                                                         orlim::toWideString(step.args.text("NAME"))))
        return Outcome::error("toolbar remove: the " + step.args.choice("TOOLBAR") + " toolbar has no button " +
                              step.args.text("NAME"));
    runner.settle();
    return Outcome::ok();
}

// toolbarName compares against "list" literally, so a further choice added here would act on the
// detail toolbar until that function knows it.
Param toolbarParam() {
    return {"TOOLBAR", ArgType::Choice, false, true, false, {"detail", "list"},
            "detail (the detail view's actions) or list (the rows' call button)"};
}
// Free text, so a wrong name is not caught by the parameter itself; it shows up when the step runs
// and the toolbar has no such button.
Param nameParam() {
    return {"NAME", ArgType::Text, false, true, false, {},
            "the button's name: CallButton, CallArrowButton, ChatButton, AddContactButton or any other"};
}
// Shared by add and update. The defaults named in the texts apply to add; under update an omitted
// value stays as it is. The parameter names are the keys that apply() looks up, so the two have to
// change together.
std::vector<Param> buttonParams() {
    return {toolbarParam(),
            nameParam(),
            {"enabled", ArgType::Switch, true, false, false, {}, "whether it can be used (default on)"},
            {"tooltip", ArgType::Text, true, false, false, {}, "its tooltip (default none)"},
            {"picture", ArgType::Integer, true, false, false, {}, "a picture of the plug-in's module (default none)"},
            {"mode", ArgType::Integer, true, false, false, {}, "its mode; 1 puts a row's call button over the time"},
            {"menu", ArgType::Choice, true, false, false, {"call", "chat", "contact", "none"},
             "the client's menu for it (default: by its name)"}};
}

}  // namespace

void addToolbarVerbs(std::vector<Verb>& verbs) {
    const std::string group = "client toolbars";
    // Begins with a space because it is appended directly to the last sentence of the help for
    // "toolbar add".
    const std::string menus =
        " A click on the button reaches the client (toolbar.click) with the button's rectangle on the screen, "
        "the window that owns the menu and the selection, and the client opens its menu there (menu.client): "
        "CallButton and CallArrowButton the call menu (the selection's numbers and addresses), ChatButton the "
        "chat menu, AddContactButton the contact menu; answer menu chooses in it.";
    verbs.push_back({"toolbar add", group, "the client puts a button on one of the plug-in's toolbars",
                     "The plug-in hears of it at once when it has named the toolbar (the detail toolbar at the first "
                     "selection), otherwise when it does; the client reports every button of a toolbar again each "
                     "time the plug-in asks it to look at the toolbar for a selection." + menus,
                     "toolbar add detail ChatButton tooltip=Chat\ntoolbar add detail CallButton enabled=off\n"
                     "toolbar add list CallButton picture=53182 mode=1",
                     buttonParams(), false, false, doAdd});
    verbs.push_back({"toolbar update", group, "the client changes one of its toolbar buttons",
                     "Values not given stay as they are; the plug-in hears of the button again as an added one.",
                     "toolbar add detail CallButton\ntoolbar update detail CallButton enabled=off tooltip=\"Call Ada\"",
                     buttonParams(), false, false, doUpdate});
    // SWITCH is a parameter of its own here, read by doEnable, and is separate from the enabled
    // option that add and update take through buttonParams.
    verbs.push_back({"toolbar enable", group, "the client enables or disables one of its toolbar buttons", "",
                     "toolbar add detail CallButton\ntoolbar enable detail CallButton off",
                     {toolbarParam(), nameParam(), {"SWITCH", ArgType::Switch, false, true, false, {}, "on or off"}},
                     false, false, doEnable});
    verbs.push_back({"toolbar remove", group, "the client takes one of its buttons off a toolbar", "",
                     "toolbar add detail ChatButton\ntoolbar remove detail ChatButton",
                     {toolbarParam(), nameParam()}, false, false, doRemove});
}

// The client's toolbars exist before the plug-in does; it hears of their buttons once it names them.
void declareToolbarVerbs(Declarations& d) {
    // The space belongs to the verb's name; each string must equal the one registered in
    // addToolbarVerbs.
    for (const char* verb : {"toolbar add", "toolbar update", "toolbar enable", "toolbar remove"}) d.add(verb, {});
}

}  // namespace chsim
