// The client's configuration as the user or an administrator changes it: any key, and shorthands
// for the settings the plug-in reads; the UI language, the theme and the host's skin.
#include <cctype>

#include "client/host/uilanguage.h"
#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "client/sim/runner.h"
#include "orlimutils/configutils.h"

namespace chsim {
namespace {

// Turns configuration verbs into changes to the client's settings, UI language, theme and host
// skin. Most of them choose a key and a text and end in setConfig, which fails without a
// configuration service, records a client.config event, sets the value and then settles the
// runner. Recording first puts that event ahead of whatever the observers cause. Language and skin
// bypass the configuration: one sets the client's UI language, the other a name on the host
// object. Settings that the plug-in reads only at init or when the tab is made need that step
// afterwards.
Outcome setConfig(Runner& runner, const std::string& key, const std::string& value) {
    auto config = runner.services().config;
    if (!config) return Outcome::error("the client has no configuration service");
    client::record("client.config", {{"key", key}, {"value", value}});
    config->set(key, value);
    runner.settle();
    return Outcome::ok();
}

// Ties together the names one theme goes by: the script's word, the toolkit's skin and the
// configuration text.
struct Theme {
    const char* word;
    const wchar_t* skin;
    const char* schema;  // the client's "ThemeSchema" text
};
// The words are lower case because a Choice value arrives that way, and they must agree with the
// choices listed for the theme verb. A new theme needs an entry in both places.
const Theme kThemes[] = {
    {"default", L"SKIN_DEFAULT", "Default"},
    {"light", L"SKIN_LIGHT", "Light"},
    {"dark", L"SKIN_DARK", "Dark"},
    {"distinct", L"SKIN_DISTINCT", "Distinct"},
    {"highcontrast", L"SKIN_HIGHCONTRAST", "HighContrast"},
};

// Looks the word up in kThemes. For "dark" the toolkit gets SKIN_DARK, high contrast goes off and
// ThemeSchema becomes "Dark".
Outcome doTheme(Runner& runner, const Step& step) {
    std::string word = step.args.choice("NAME");
    for (const auto& t : kThemes) {
        if (word != t.word) continue;
        // The toolkit is switched before the configuration, because the ThemeSchema notification
        // makes the plug-in load the skin and the new theme must be current by then.
        client::lum::setTheme(t.skin);
        // Called for each theme, not just for highcontrast, so that moving from highcontrast to
        // another one turns the flag off again.
        client::lum::setHighContrast(word == "highcontrast");
        return setConfig(runner, "ThemeSchema", t.schema);
    }
    // Reached only when a choice the verb accepts has no entry in kThemes.
    return Outcome::error("theme: unknown theme");
}

// Maps on and full to the full view and compact to the compact view. The remaining choice, off,
// falls through to the false value, so a choice added to the verb would also mean off until it is
// handled here.
Outcome doPhotos(Runner& runner, const Step& step) {
    std::string how = step.args.choice("HOW");
    std::string value = how == "on" || how == "full"  ? CHSUtils::getPhotosFullView()
                        : how == "compact"             ? CHSUtils::getPhotosCompactView()
                                                       : CHSUtils::getFalseValue();
    return setConfig(runner, CHSUtils::getShowPhotosKey(), value);
}

// Upper-cases the tag first, so "pt-br" is recorded and set as "PT-BR"; an expectation on
// client.language has to use the upper-case form.
Outcome doLanguage(Runner& runner, const Step& step) {
    std::string tag = step.args.text("TAG");
    // toupper is undefined for negative values other than EOF, and a plain char can be negative,
    // hence the cast to unsigned char.
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    client::record("client.language", {{"tag", tag}});
    // Widens one char at a time without decoding, which suits the ASCII letters and hyphens of
    // language tags.
    client::setUiLanguage(std::wstring(tag.begin(), tag.end()));
    runner.settle();
    return Outcome::ok();
}

}  // namespace

void addConfigVerbs(std::vector<Verb>& verbs) {
    const std::string group = "configuration";
    verbs.push_back({"config set", group, "set a configuration value, as the user or an administrator",
                     "Sets the text of any key. When the value changes, its observers and change notifier fire, as "
                     "in the client. Keys the plug-in reads: ShowRecentsTab, Callhistory_Expire_Days, ThemeSchema, "
                     "ProductMode, ShowContactPhotos, AccessiblePresence, WARN_ON_PURGE_CALLHISTORY. The client "
                     "starts with ThemeSchema=Default, Callhistory_Expire_Days=0 (never), ShowContactPhotos=FullView, "
                     "AccessiblePresence=Disabled; every other key is unset.",
                     "config set ShowRecentsTab FALSE\nconfig set Callhistory_Expire_Days 30",
                     {{"KEY", ArgType::Text, false, true, false, {}, "the key, exactly as the client spells it"},
                      {"VALUE", ArgType::Text, false, true, false, {}, "its new text (quote it when it has blanks)"}},
                     false, false,
                     [](Runner& r, const Step& s) { return setConfig(r, s.args.text("KEY"), s.args.text("VALUE")); }});
    // Does not go through setConfig: there is no value to set, and the runner is not settled
    // afterwards.
    verbs.push_back({"config unset", group, "remove a configuration value",
                     "The key no longer exists for anyone who asks for it afterwards; observers already registered "
                     "with the old value hear nothing.",
                     "config unset ShowRecentsTab",
                     {{"KEY", ArgType::Text, false, true, false, {}, "the key"}}, false, false,
                     [](Runner& r, const Step& s) {
                         // Tested before recording, so a step that fails leaves no client.config
                         // event behind.
                         if (!r.services().config) return Outcome::error("the client has no configuration service");
                         // Carries unset=1 in place of a value, so a script can tell removal from
                         // an empty text with: expect event client.config unset=1.
                         client::record("client.config", {{"key", s.args.text("KEY")}, {"unset", "1"}});
                         r.services().config->unset(s.args.text("KEY"));
                         return Outcome::ok();
                     }});
    // The number is parsed and turned back into text, so the configuration receives plain decimal
    // digits whatever way the script wrote it.
    verbs.push_back({"product-mode", group, "the client's product mode (ProductMode)",
                     "Product mode 2 hides the dial-pad button and the rows' presence. Read when the tab is made.",
                     "product-mode 2", {{"N", ArgType::Integer, false, true, false, {}, "the mode"}}, false, false,
                     [](Runner& r, const Step& s) { return setConfig(r, "ProductMode", std::to_string(s.args.number("N"))); }});
    verbs.push_back({"photos", group, "whether contact photos are shown (ShowContactPhotos)",
                     "on and full set FullView, compact sets CompactView, off sets FALSE. Rows hide their avatar "
                     "for compact and off.",
                     "photos off",
                     {{"HOW", ArgType::Choice, false, true, false, {"on", "off", "full", "compact"}, "the setting"}},
                     false, false, doPhotos});
    // Writes the enabled or disabled text that CHSUtils supplies instead of the script's own word,
    // since the key does not hold on or off.
    verbs.push_back({"accessibility", group, "accessible presence on or off (AccessiblePresence)",
                     "On loads the module's accessibility skin; off goes back to the theme's skin.",
                     "accessibility on", {{"SWITCH", ArgType::Switch, false, true, false, {}, "on or off"}}, false,
                     false, [](Runner& r, const Step& s) {
                         return setConfig(r, CHSUtils::getAccessiblePresenceKey(),
                                          s.args.on("SWITCH") ? CHSUtils::getEnableAccessiblePresenceValue()
                                                              : CHSUtils::getDisableAccessiblePresenceValue());
                     }});
    verbs.push_back({"theme", group, "the client's theme (ThemeSchema and its skin)",
                     "Switches the toolkit's current theme and changes ThemeSchema, whose change notification makes "
                     "the plug-in load the theme's skin.",
                     "theme dark",
                     {{"NAME", ArgType::Choice, false, true, false,
                       {"default", "light", "dark", "distinct", "highcontrast"}, "the theme"}},
                     false, false, doTheme});
    verbs.push_back({"language", group, "the client's UI language",
                     "A language tag as the client names it: EN, DE, FR, PT-BR, ZH-CN, ... The plug-in's texts "
                     "follow it from the next init (the module's resources are loaded there).",
                     "language DE\ninit", {{"TAG", ArgType::Text, false, true, false, {}, "the language tag"}}, false,
                     false, doLanguage});
    // Only changes what the host object will answer. No event is recorded and nothing is reloaded,
    // so the example follows it with init.
    verbs.push_back({"skin", group, "the skin name the host object reports (getSkinName)",
                     "Read by the plug-in at init, when it loads its layout.", "skin SKIN_DEFAULT\ninit",
                     {{"NAME", ArgType::Text, false, true, false, {}, "the skin resource name"}}, false, false,
                     [](Runner& r, const Step& s) {
                         std::string name = s.args.text("NAME");
                         r.client().host().setSkinName(std::wstring(name.begin(), name.end()));
                         return Outcome::ok();
                     }});
}

// Each name has to match one registered in addConfigVerbs. The empty declaration still matters,
// because a verb without one keeps declared at false.
void declareConfigVerbs(Declarations& d) {
    for (const char* verb :
         {"config set", "config unset", "product-mode", "photos", "accessibility", "theme", "language", "skin"})
        d.add(verb, {});
}

}  // namespace chsim
