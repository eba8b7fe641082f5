// People behind the records: a contact's name, presence, photo and Vistrel text change while the
// plug-in shows them, and portraits to use as photos.
#include <filesystem>

#include "client/record/transcript.h"
#include "client/services/contactdirectory.h"
#include "client/sim/party.h"
#include "client/sim/portrait.h"
#include "client/sim/runner.h"

namespace chsim {
namespace {

// Reads the photo first, then writes the event, then applies the given values one kind at a time
// and settles. A photo that cannot be read therefore ends the step before the transcript or the
// directory has changed. An argument that is absent skips its call, so the person keeps that
// value.
Outcome doContact(Runner& runner, const Step& step) {
    const Args& a = step.args;
    const std::string uri = a.text("URI");
    std::string error;
    auto photo = readPhoto(runner, a, error);
    if (!error.empty()) return Outcome::error("contact: " + error);
    auto& directory = client::ContactDirectory::instance();
    // The contacts field is the number of objects followed for the URI, counted before a change is
    // made. The given arguments are added as typed, so photo= appears as its text and not as image
    // bytes.
    std::vector<std::pair<std::string, std::string>> fields{
        {"uri", uri}, {"contacts", std::to_string(directory.followed(uri).size())}};
    for (const char* name : {"name", "presence", "activity", "ooo", "alert", "photo", "vistrel"})
        if (a.has(name)) fields.emplace_back(name, a.text(name));
    client::record("client.contactChanged", fields);
    if (a.has("name")) directory.rename(uri, a.text("name"));
    // Asks whether photo= was given, not whether there are bytes: photo=none takes a photo away
    // and has to reach setPhoto as well.
    if (a.has("photo")) directory.setPhoto(uri, photo);
    if (a.has("vistrel")) directory.setVistrelText(uri, a.text("vistrel"));
    // The presence values go through a single call, so presence=busy activity=presenting is one
    // change and not two. The lambda holds its own copy of the arguments and does not depend on
    // how long the step lives.
    if (hasPresenceValues(a)) directory.changePresence(uri, [a](client::PresenceData& p) { applyPresence(a, p); });
    runner.settle();
    return Outcome::ok();
}

// Refuses an empty URI, then a step that names no change, and leaves the values themselves to
// checkContact. The word list is the one in doContact; a new argument has to be added to both and
// to the filter in addContactVerbs, or a step that gives just that one is refused here.
std::string checkContactChange(const Args& a) {
    if (a.text("URI").empty()) return "URI: expected the contact's URI";
    bool any = false;
    for (const char* name : {"name", "presence", "activity", "ooo", "alert", "photo", "vistrel"}) any = any || a.has(name);
    if (!any) return "say what changes (name=, presence=, activity=, ooo=, alert=, photo=, vistrel=)";
    return checkContact(a);
}

Outcome doPortrait(Runner& runner, const Step& step) {
    const Args& a = step.args;
    const std::string name = a.text("FILE");
    // Lower case, so that ADA.PNG and ada.png choose the same format. A name without an extension
    // gives an empty string and is refused below.
    const std::string extension = lower(std::filesystem::path(name).extension().string());
    const bool jpeg = extension == ".jpg" || extension == ".jpeg";
    if (!jpeg && extension != ".png") return Outcome::error("portrait: FILE must end in .png, .jpg or .jpeg");
    auto path = runner.outputPath(name);
    std::error_code ec;
    // A name such as faces/ada.png needs its folder before the file can be written. With ec the
    // call reports a failure there instead of throwing.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const int size = static_cast<int>(a.number("size", 128));
    // An empty string from writePortrait means success, so the step fails just when there is a
    // text to show.
    if (auto error = writePortrait(path.string(), static_cast<int>(a.number("look", 0)), size,
                                   jpeg ? PortraitFormat::Jpeg : PortraitFormat::Png);
        !error.empty())
        return Outcome::error("portrait: " + error);
    runner.print("# portrait " + path.string());
    return Outcome::ok();
}

Outcome doPresenceStyle(Runner& runner, const Step& step) {
    auto system = runner.services().system;
    if (!system) return Outcome::error("presence-style: the client has no system service");
    const bool newStyle = step.args.choice("STYLE") == "new";
    client::record("client.presenceStyle", {{"style", newStyle ? "new" : "classic"}});
    system->setNewPresenceStyle(newStyle);
    return Outcome::ok();
}

}  // namespace

void addContactVerbs(std::vector<Verb>& verbs) {
    const std::string group = "contacts";
    verbs.push_back({"presence-style", group, "the client's presence style: classic or new",
                     "The client starts classic. The new style has other presence pictures over the avatars, "
                     "subscribes presence by address in batches and shows the detail view's Vistrel button for a "
                     "contact with a Vistrel text. The plug-in reads it when the client registers the tab area, so "
                     "give it before boot (or before tab area).",
                     "presence-style new\nboot",
                     {{"STYLE", ArgType::Choice, false, true, false, {"classic", "new"}, "the style"}}, false, false,
                     doPresenceStyle});
    std::vector<Param> change = {{"URI", ArgType::Text, false, true, false, {}, "the contact's URI (any case)"}};
    // The record verbs take contactParams() whole; here the seven values that doContact handles
    // are copied behind the URI.
    for (auto& p : contactParams())
        if (p.name == "name" || p.name == "presence" || p.name == "activity" || p.name == "ooo" || p.name == "alert" ||
            p.name == "photo" || p.name == "vistrel")
            change.push_back(p);
    // Rewrites the help of the last parameter copied, which has to be vistrel: this relies on
    // contactParams() listing vistrel after the other six.
    change.back().help = "the contact's Vistrel profile text (empty: none)";
    verbs.push_back({"contact", group, "a contact's name, presence, photo or Vistrel text changes",
                     "The client's directory changes the person with that URI: every contact object of the URI that "
                     "a script made (call ended, record add) or that the plug-in follows gets the new values, and each "
                     "one's notifier reports the change on the UI thread. A photo is the person's: it shows on every "
                     "contact of the URI that has no photo of its own, also on records the history store loads later "
                     "(photo=none takes it away). A contact that had no presence gets one; rows drawn before that "
                     "show it from their next redraw. Values not given stay as they are; activity= replaces the whole "
                     "activity.",
                     "contact sip:ada@example.org presence=busy activity=presenting\n"
                     "contact sip:ada@example.org name=\"Ada Park-Lee\" ooo=\"Back on Monday\" alert=on\n"
                     "contact sip:ada@example.org photo=ada.png",
                     change, false, false, doContact, checkContactChange});
    verbs.push_back({"portrait", group, "draw a portrait to use as a contact's photo",
                     "Draws a head and shoulders in flat colours (nobody real; eight looks) as PNG or JPEG, by the "
                     "file's extension, into the output folder, where photo= finds it.",
                     "portrait ada.png look=1\nportrait ben.jpg look=2 size=256",
                     {{"FILE", ArgType::Text, false, true, false, {}, "the file: .png, .jpg or .jpeg"},
                      {"look", ArgType::Integer, true, false, false, {}, "which look, 0 to 7 (default 0)"},
                      {"size", ArgType::Integer, true, false, false, {}, "the side in pixels, 16 to 1024 (default 128)"}},
                     false, false, doPortrait, [](const Args& a) -> std::string {
                         // Both ends are allowed: 16 and 1024 pass, 15 and 1025 are refused.
                         // Without size= the test is skipped and doPortrait uses 128.
                         if (a.has("size") && (a.number("size") < 16 || a.number("size") > 1024))
                             return "size: expected 16 to 1024, got '" + a.text("size") + "'";
                         return {};
                     }});
}

// Contacts, portraits and the presence style are the client's: they need no plug-in.
void declareContactVerbs(Declarations& d) {
    for (const char* verb : {"presence-style", "contact", "portrait"}) d.add(verb, {});
}

}  // namespace chsim
