/*
 * Turns the words a script gives about a remote party into client objects and numbers. The check
 * functions and the apply functions share the same parsers, but only the checks report a bad
 * value: the apply functions fall back to an old or default value without a word, so a script's
 * arguments need to pass checkContact first. Contact values run from makeContact through
 * applyContact to applyPresence. A photo takes its own path, read by readPhoto and handed over by
 * introduce once the contact has its URI.
 */
#include "client/sim/party.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "client/lum/photo.h"
#include "client/services/contactdirectory.h"
#include "client/sim/runner.h"
#include "varnel/history.h"
#include "varnel/presence.h"

namespace chsim {
namespace {

using Words = std::vector<std::pair<const char*, std::int32_t>>;

// Looks the text up without regard to case, then tries it as a number. The range test comes before
// the cast, so a number too large for 32 bits is refused instead of wrapped. A number need not be
// in the table: parseCallType gives 7 for "7".
std::optional<std::int32_t> fromWords(const std::string& text, const Words& words) {
    std::string l = lower(text);
    for (const auto& [word, value] : words)
        if (l == word) return value;
    auto n = parseInteger(text);
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

}  // namespace

std::vector<Param> contactParams() {
    return {
        {"name", ArgType::Text, true, false, false, {}, "the contact's display name"},
        {"uri", ArgType::Text, true, false, false, {}, "the contact's URI (sip:...)"},
        {"email", ArgType::Text, true, false, false, {}, "the contact's e-mail address"},
        {"phones", ArgType::Text, true, false, false, {},
         "the contact's phone numbers with types: +4930111:work,+49170222:mobile"},
        {"preferred", ArgType::Text, true, false, false, {}, "the contact's preferred number"},
        {"address", ArgType::Text, true, false, false, {}, "the contact's presence address"},
        {"presence", ArgType::Text, true, false, false, {},
         "available, away, busy, offline, brb, ooo or unknown (default: none known)"},
        {"activity", ArgType::Text, true, false, false, {},
         "what the presence adds: meeting, event, presenting, call, separated by commas (none: nothing)"},
        {"ooo", ArgType::Text, true, false, false, {}, "the contact's out-of-office note"},
        {"alert", ArgType::Switch, true, false, false, {}, "the contact's presence asks for attention (the row's alert marker)"},
        {"photo", ArgType::Text, true, false, false, {},
         "a PNG or JPEG file (from the script's folder, else the output folder); with a uri it is the person's "
         "photo, on every contact of that uri"},
        {"vistrel", ArgType::Text, true, false, false, {}, "the contact's Vistrel profile text"},
    };
}

// Walks contactParams, so a param added there counts here at once. It still needs its own line in
// applyContact to have an effect. photo= counts as well, although applyContact does not handle it.
bool hasContactValues(const Args& args) {
    for (const auto& p : contactParams())
        if (args.has(p.name)) return true;
    return false;
}

// Values that are not given leave their fields alone, which lets the same function fill a new
// contact and change an existing one.
void applyContact(const Args& args, client::ContactData& contact) {
    if (args.has("name")) contact.displayName = args.text("name");
    if (args.has("uri")) contact.uri = args.text("uri");
    if (args.has("email")) contact.email = args.text("email");
    if (args.has("preferred")) contact.preferredNumber = args.text("preferred");
    if (args.has("address")) contact.presenceAddress = args.text("address");
    if (args.has("phones")) {
        // The given list replaces the old one as a whole; an empty text therefore clears the
        // numbers. A list that does not parse leaves the old numbers in place.
        auto phones = parsePhones(args.text("phones"));
        if (phones) contact.phoneNumbers = *phones;
    }
    // Presence values make a new presence object (from the old one's values), as the client hands
    // out a changed presence.
    if (hasPresenceValues(args)) {
        // Whoever still holds the old presence keeps seeing its old values. The copy goes field by
        // field, so a field added to PresenceData has to be added here too, or it falls back to
        // its default at the next presence change.
        auto presence = std::make_shared<client::PresenceData>();
        if (contact.presence) {
            presence->state = contact.presence->state;
            presence->inMeeting = contact.presence->inMeeting;
            presence->inCalendarEvent = contact.presence->inCalendarEvent;
            presence->presenting = contact.presence->presenting;
            presence->onCall = contact.presence->onCall;
            presence->alert = contact.presence->alert;
            presence->outOfOfficeText = contact.presence->outOfOfficeText;
        }
        // Runs after the copy, so that only the given values override: ooo= alone keeps the
        // earlier state and activity flags.
        applyPresence(args, *presence);
        contact.presence = presence;
    }
    if (args.has("vistrel")) contact.vistrelText = args.text("vistrel");
}

// Guards the presence part of applyContact and has to name the same params that applyPresence
// reads. One left out here would be ignored when given on its own.
bool hasPresenceValues(const Args& args) {
    return args.has("presence") || args.has("activity") || args.has("ooo") || args.has("alert");
}

void applyPresence(const Args& args, client::PresenceData& presence) {
    if (args.has("presence"))
        presence.state = parsePresence(args.text("presence"))
                             .value_or(static_cast<std::int32_t>(VarnelUnified::PresenceState::Unknown));
    // The list sets all four flags, not just those it names: activity=meeting on a contact in a
    // call clears onCall, and activity=none clears everything.
    if (args.has("activity")) {
        const Activity activity = parseActivity(args.text("activity")).value_or(Activity{});
        presence.inMeeting = activity.meeting;
        presence.inCalendarEvent = activity.event;
        presence.presenting = activity.presenting;
        presence.onCall = activity.call;
    }
    if (args.has("ooo")) presence.outOfOfficeText = args.text("ooo");
    if (args.has("alert")) presence.alert = args.on("alert");
}

// An empty text and "none" both give an Activity with no flag set, which differs from the empty
// optional for a bad list. "none" counts only when it stands alone, so "none,call" is refused. A
// repeated word does no harm.
std::optional<Activity> parseActivity(const std::string& text) {
    Activity activity;
    if (lower(text) == "none" || text.empty()) return activity;
    std::size_t start = 0;
    // The comparison includes the end of the text so that a trailing comma is noticed. With
    // "call," the second round starts at 5, the text's size, reads an empty word and refuses the
    // list.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = lower(text.substr(start, end - start));
        if (word == "meeting")
            activity.meeting = true;
        else if (word == "event")
            activity.event = true;
        else if (word == "presenting")
            activity.presenting = true;
        else if (word == "call")
            activity.call = true;
        else
            return std::nullopt;
        if (end == text.size()) break;
        start = end + 1;
    }
    return activity;
}

// Null has two meanings, told apart only by the error text. That text is not cleared here, so the
// caller has to pass it in empty.
std::shared_ptr<const std::vector<unsigned char>> readPhoto(Runner& runner, const Args& args, std::string& error) {
    if (!args.has("photo") || lower(args.text("photo")) == "none") return nullptr;
    const std::string name = args.text("photo");
    std::filesystem::path path = runner.inputPath(name);
    std::error_code ec;
    // An absolute name gives the same path from both functions, so the second try changes nothing
    // for it. The error code form of exists() keeps a failed lookup from throwing; it counts as
    // not found.
    if (!std::filesystem::exists(path, ec)) path = runner.outputPath(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "photo: cannot read " + path.string();
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<unsigned char>>((std::istreambuf_iterator<char>(in)),
                                                              std::istreambuf_iterator<char>());
    // The crop serves only as a test that the bytes decode as an image. Its result is dropped, and
    // the caller gets the file's bytes unchanged.
    if (!client::lum::cropPhoto(bytes->data(), bytes->size(), 1, false)) {
        error = "photo: " + path.string() + " holds no PNG or JPEG image";
        return nullptr;
    }
    return bytes;
}

// The contact's URI decides where the photo goes, so it has to be set before this call. Without a
// photo the contact keeps the one it has and is still followed.
void introduce(const std::shared_ptr<client::ContactData>& contact,
               const std::shared_ptr<const std::vector<unsigned char>>& photo) {
    if (!contact) return;
    if (photo) {
        if (contact->uri.empty())
            contact->photo = photo;
        else
            client::ContactDirectory::instance().setPhoto(contact->uri, photo);
    }
    client::ContactDirectory::instance().follow(contact);
}

std::shared_ptr<client::ContactData> makeContact(const Args& args) {
    auto contact = std::make_shared<client::ContactData>();
    applyContact(args, *contact);
    return contact;
}

// Tells an empty list, which is what an empty text gives, from a bad one, which gives nothing. One
// bad item refuses the whole list. "+4930111:work,+49170222" gives +4930111 with type 1 and
// +49170222 with the default type Other.
std::optional<std::vector<std::shared_ptr<client::PhoneNumberData>>> parsePhones(const std::string& text) {
    std::vector<std::shared_ptr<client::PhoneNumberData>> phones;
    if (text.empty()) return phones;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        std::string number = item;
        std::int32_t type = static_cast<std::int32_t>(VarnelUnified::PhoneNumberType::Other);
        // The last colon separates the type, so a number may hold colons itself if a type follows
        // it: "sip:100:work" gives the number "sip:100" with type 1.
        if (auto colon = item.rfind(':'); colon != std::string::npos) {
            auto t = parseNumberType(item.substr(colon + 1));
            if (!t) return std::nullopt;
            type = *t;
            number = item.substr(0, colon);
        }
        // Catches ":work" as well as the empty items that a doubled or trailing comma leaves.
        if (number.empty()) return std::nullopt;
        phones.push_back(std::make_shared<client::PhoneNumberData>(static_cast<VarnelUnified::PhoneNumberType>(type),
                                                                   number));
        if (end == text.size()) break;
        start = end + 1;
    }
    return phones;
}

std::optional<std::int32_t> parsePresence(const std::string& text) {
    using S = VarnelUnified::PresenceState;
    static const Words kWords = {
        {"available", static_cast<std::int32_t>(S::Available)}, {"away", static_cast<std::int32_t>(S::Away)},
        {"busy", static_cast<std::int32_t>(S::Busy)},           {"offline", static_cast<std::int32_t>(S::Offline)},
        {"brb", static_cast<std::int32_t>(S::BeRightBack)},     {"ooo", static_cast<std::int32_t>(S::OutOfOffice)},
        {"unknown", static_cast<std::int32_t>(S::Unknown)},
    };
    return fromWords(text, kWords);
}

// Words and numbers are interchangeable here: "missed" and "1" give the same value.
std::optional<std::int32_t> parseCallType(const std::string& text) {
    static const Words kWords = {{"none", 0}, {"missed", 1}, {"outgoing", 2}, {"incoming", 3}};
    return fromWords(text, kWords);
}

std::optional<std::int32_t> parseEntryKind(const std::string& text) {
    static const Words kWords = {{"call", VarnelUnified::kEntryKindCall},
                                 {"conference", VarnelUnified::kEntryKindConferenceCall},
                                 {"chat", VarnelUnified::kEntryKindChat}};
    return fromWords(text, kWords);
}

// parsePhones casts these values straight to PhoneNumberType, so the numbers in the table have to
// agree with that enum.
std::optional<std::int32_t> parseNumberType(const std::string& text) {
    static const Words kWords = {{"unknown", 0}, {"work", 1}, {"mobile", 2}, {"home", 3},
                                 {"other", 4},   {"fax", 5},  {"pager", 6}};
    return fromWords(text, kWords);
}

// Takes the parser that later reads the value, so the check and the use accept the same words. A
// param that is not given passes. The `words` text only goes into the message and has to be kept
// in step with the parser's table by hand.
std::string checkWord(const Args& args, const char* name, std::optional<std::int32_t> (*parse)(const std::string&),
                      const char* words) {
    if (!args.has(name) || parse(args.text(name))) return {};
    return std::string(name) + ": expected " + words + ", got '" + args.text(name) + "'";
}

// Reports only the first problem, in the order phones, activity, presence. The photo file is not
// opened here; readPhoto reports its errors when it runs.
std::string checkContact(const Args& args) {
    if (args.has("phones") && !parsePhones(args.text("phones")))
        return "phones: expected NUMBER[:TYPE] items separated by commas (types: work, mobile, home, other, fax, "
               "pager, unknown), got '" +
               args.text("phones") + "'";
    if (args.has("activity") && !parseActivity(args.text("activity")))
        return "activity: expected meeting, event, presenting or call, separated by commas, got '" +
               args.text("activity") + "'";
    return checkWord(args, "presence", parsePresence, "available, away, busy, offline, brb, ooo or unknown");
}

}  // namespace chsim
