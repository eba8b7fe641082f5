// The remote party of a call or a record as scripts describe it: the contact's values (name, uri,
// email, phones, presence) and the words for call types, entry kinds and number types. Shared by the
// telephony and history verbs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/services/objects.h"
#include "client/sim/verb.h"

namespace chsim {

class Runner;

// The params that describe a contact: name= uri= email= phones= presence= preferred= address=
// activity= ooo= alert= photo= vistrel=.
std::vector<Param> contactParams();
// Whether any of them is given.
bool hasContactValues(const Args& args);
// A contact from them (every field empty when none is given).
std::shared_ptr<client::ContactData> makeContact(const Args& args);
// Writes the given ones into an existing contact (photo= apart: see readPhoto and introduce).
void applyContact(const Args& args, client::ContactData& contact);
// Writes presence= activity= ooo= alert= into a presence.
void applyPresence(const Args& args, client::PresenceData& presence);
bool hasPresenceValues(const Args& args);

// The photo= file's bytes, found from the script's folder, else the output folder. Null without
// photo= (or with photo=none); null with `error` set when the file cannot be read or holds no PNG
// or JPEG image.
std::shared_ptr<const std::vector<unsigned char>> readPhoto(Runner& runner, const Args& args, std::string& error);
// Gives a contact made by a script its photo (with a URI: the person's photo, on every contact of
// the URI) and lets the client's directory follow it, so that later `contact` steps reach it.
void introduce(const std::shared_ptr<client::ContactData>& contact,
               const std::shared_ptr<const std::vector<unsigned char>>& photo);

// meeting, event, presenting, call, separated by commas; nothing on a bad list.
struct Activity {
    bool meeting = false, event = false, presenting = false, call = false;
};
std::optional<Activity> parseActivity(const std::string& text);

// "+4930111:work,+49170222:mobile" (type optional, default other). Nothing on a bad list.
std::optional<std::vector<std::shared_ptr<client::PhoneNumberData>>> parsePhones(const std::string& text);
// available, away, busy, offline, brb, ooo, unknown, or a number.
std::optional<std::int32_t> parsePresence(const std::string& text);
// missed, outgoing, incoming, none, or a number.
std::optional<std::int32_t> parseCallType(const std::string& text);
// call, conference, chat, or a number.
std::optional<std::int32_t> parseEntryKind(const std::string& text);
// work, mobile, home, other, fax, pager, unknown, or a number.
std::optional<std::int32_t> parseNumberType(const std::string& text);

// Checks the contact values and the named words; the error, or empty.
std::string checkContact(const Args& args);
std::string checkWord(const Args& args, const char* name, std::optional<std::int32_t> (*parse)(const std::string&),
                      const char* words);

}  // namespace chsim
