// Looking at the tab: as text (show), as a picture (snapshot), and as the raw window tree (tree).
#include <filesystem>

#include "client/lum/toolkit.h"
#include "client/sim/runner.h"
#include "client/sim/session.h"
#include "client/sim/show.h"
#include "client/sim/snapshot.h"

namespace chsim {
namespace {

// Settles first, so the text shows the state after the effects of earlier steps.
Outcome doShow(Runner& runner, const Step&) {
    runner.settle();
    std::string text = showText(runner);
    // Takes off one line break at most, so a deliberate blank line at the end survives. The empty
    // check is needed because back() and pop_back() are undefined on an empty string.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    runner.print(text);
    return Outcome::ok();
}

// Refuses a bad name or folder before anything is drawn. Missing pictures and cut texts do not
// fail the step; they are added to the printed note, where a script's output shows them.
Outcome doSnapshot(Runner& runner, const Step& step) {
    runner.settle();
    std::string name = step.args.text("FILE");
    // The comparison is case-sensitive: "a.PNG" and "a" are refused. So is a file called just
    // ".png", since a leading dot starts a name and not an extension.
    if (std::filesystem::path(name).extension() != ".png") return Outcome::error("snapshot: FILE must end in .png");
    auto path = runner.outputPath(name);
    // Only the output folder --out names is made; any other folder must be there already.
    std::error_code ec;
    // An error here is not reported at once. If the folder could not be made, the directory test
    // below finds it missing and returns the message. Passing ec to both calls keeps them from
    // throwing on file-system errors.
    if (runner.options().outputDirNamed) std::filesystem::create_directories(runner.options().outputDir, ec);
    if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec))
        return Outcome::error("snapshot: the folder " + path.parent_path().string() +
                              " does not exist (--out names the folder snapshots go to)");
    std::string area = step.args.choice("area", "all");
    // Anything but "tab" or "detail" means the whole picture, which covers the default "all". The
    // scale has been limited to 1 to 4 by the check registered with the verb, not here.
    auto result = takeSnapshot(runner, path.string(),
                               area == "tab" ? SnapshotArea::Tab : area == "detail" ? SnapshotArea::Detail : SnapshotArea::All,
                               static_cast<double>(step.args.number("scale", 1)));
    if (!result.ok) return Outcome::error("snapshot: " + result.error);
    std::string note = "# snapshot " + path.string() + " (" + std::to_string(result.width) + "x" +
                       std::to_string(result.height) + ")";
    // The extras are appended to the same line, as in "# snapshot out/a.png (600x900), 2
    // picture(s) missing", followed by one entry for each cut text.
    if (result.missingPictures) note += ", " + std::to_string(result.missingPictures) + " picture(s) missing";
    for (const auto& text : result.cutTexts) note += ", text cut by its box: \"" + text + "\"";
    runner.print(note);
    return Outcome::ok();
}

// Picks the root window by area, then prints the toolkit's dump of it. Hidden windows are left out
// unless hidden=on is given.
Outcome doTree(Runner& runner, const Step& step) {
    runner.settle();
    std::string area = step.args.choice("area", "tab");
    // Each area has its own source, and the popup comes from the toolkit and not from the runner.
    // Any of them can be null, which the next test handles before dumpTree gets the window.
    HWND root = area == "detail" ? runner.detailParent() : area == "popup" ? client::lum::openedPopup() : runner.tabParent();
    if (!root) {
        // The tab and detail areas come with the tab, a drop-down from its controls: without a tab,
        // say which step brings one.
        if (auto problem = unmetNeed(runner, "tree", Need::Tab); !problem.empty()) return Outcome::error(problem);
        // Reached when the tab is there but the wanted window is not: "tree area=popup" with no
        // drop-down open answers "tree: there is no popup window".
        return Outcome::error("tree: there is no " + area + " window");
    }
    std::string text = client::lum::dumpTree(root, step.args.on("hidden", false));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    runner.print(text);
    return Outcome::ok();
}

}  // namespace

// Registers the three verbs that only observe. Their names must match the list in
// declareLookVerbs.
void addLookVerbs(std::vector<Verb>& verbs) {
    const std::string group = "looking";
    verbs.push_back({"show", group, "print the Recents tab as text",
                     "Prints the hub tab with its badge and the task-bar counter; the filter buttons; every row in "
                     "list order, numbered as click row N counts them, shown or hidden, with its name line, second "
                     "line, time text (or [call] while the call button replaces it), line indicator and avatar "
                     "(not loaded while the row was never on screen, placeholder or photo, then the presence "
                     "picture drawn over it and out of office), then its marks (outgoing, missed, no photo, alert, "
                     "selected, viewed, focus); the empty-state view and its texts; the dial pad (open or closed; "
                     "when open its number field's text with the caret or selection and whether it reads right to "
                     "left, the call button and the close button) and the dial-pad button; the detail view with its "
                     "avatar, the presence line's icon and its action buttons (each one shown, marked (disabled) when "
                     "it cannot be used, with its tooltip; none when none shows); and the open drop-down with its items "
                     "(* marks the focused one). A row is viewed once it has been selected; a replaced row starts "
                     "unviewed.",
                     "show", {}, false, false, doShow});
    verbs.push_back({"snapshot", group, "draw the client's windows into a PNG file",
                     "Draws the hub's tab and detail areas (or one of them) and any open drop-down from the toolkit's "
                     "real geometry, skins, pictures and texts, in the screen's pixels (at 144 DPI a 400-unit area is 600 "
                     "pixels wide). FILE is written in the output folder.",
                     "snapshot recents.png\nsnapshot detail.png area=detail scale=2",
                     {{"FILE", ArgType::Text, false, true, false, {}, "the PNG file"},
                      {"area", ArgType::Choice, true, false, false, {"all", "tab", "detail"}, "what to draw (default all)"},
                      {"scale", ArgType::Integer, true, false, false, {}, "pixels per screen pixel, 1 to 4 (default 1)"}},
                     false, false, doSnapshot, [](const Args& a) -> std::string {
                         // An empty string means the arguments are fine, any other text is the
                         // complaint. A missing scale passes, because doSnapshot then uses 1;
                         // scale=5 gives "scale: expected 1 to 4, got '5'". The lambda has to name
                         // its return type, since none can be deduced from the empty braces.
                         if (a.has("scale") && (a.number("scale") < 1 || a.number("scale") > 4))
                             return "scale: expected 1 to 4, got '" + a.text("scale") + "'";
                         return {};
                     }});
    verbs.push_back({"tree", group, "print the toolkit's window tree (for finding controls)",
                     "One line per window with its object and control ids and effective attributes.",
                     "tree\ntree area=popup hidden=on",
                     {{"area", ArgType::Choice, true, false, false, {"tab", "detail", "popup"}, "which tree (default tab)"},
                      {"hidden", ArgType::Switch, true, false, false, {}, "include hidden windows (default off)"}},
                     false, false, doTree});
}

void declareLookVerbs(Declarations& d) {
    // Declared without needs, so these verbs may run before there is a plug-in or tab. doTree
    // therefore looks for its missing window itself and names the unmet need.
    for (const char* verb : {"show", "snapshot", "tree"}) d.add(verb, {});
}

}  // namespace chsim
