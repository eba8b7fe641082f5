/*
 * Holds the registry of script verbs, turns script lines into checked steps and writes the help.
 * The registry is built on the first allVerbs call, and lookups, suggestions, known ids and help
 * texts read that one list. makeStep finds the verb, sorts a line's tokens into values, target
 * words and pattern, and converts values by parameter type. A $NAME reference stays unconverted
 * and marked; resolveIds has to fill it in before the step runs, with the same conversion and the
 * check that was put off.
 */
#include "client/sim/verb.h"

#include <algorithm>
#include <cctype>

#include "client/sim/suggest.h"

namespace chsim {
namespace {

// Verbs and declarations are collected apart and joined by exact name; a verb without a
// declaration is left as it was added. The order of the add calls is also the order of the help,
// through groupsInOrder. The functions called here must not call allVerbs, knownIds or findVerb,
// because the static list those read is still being built.
std::vector<Verb> buildRegistry() {
    std::vector<Verb> verbs;
    addLifecycleVerbs(verbs);
    addConfigVerbs(verbs);
    addTelephonyVerbs(verbs);
    addHistoryVerbs(verbs);
    addToolbarVerbs(verbs);
    addContactVerbs(verbs);
    addInputVerbs(verbs);
    addDialpadVerbs(verbs);
    addTimeVerbs(verbs);
    addLookVerbs(verbs);
    addCheckVerbs(verbs);
    addSessionVerbs(verbs);
    Declarations declarations;
    declareLifecycleVerbs(declarations);
    declareConfigVerbs(declarations);
    declareTelephonyVerbs(declarations);
    declareHistoryVerbs(declarations);
    declareInputVerbs(declarations);
    declareDialpadVerbs(declarations);
    declareTimeVerbs(declarations);
    declareLookVerbs(declarations);
    declareCheckVerbs(declarations);
    declareSessionVerbs(declarations);
    declareToolbarVerbs(declarations);
    declareContactVerbs(declarations);
    for (auto& verb : verbs) {
        auto it = declarations.all().find(verb.name);
        if (it == declarations.all().end()) continue;
        verb.declaration = it->second;
        verb.declared = true;
    }
    return verbs;
}

// The groups in the order their first verb comes.
std::vector<std::string> groupsInOrder() {
    std::vector<std::string> groups;
    for (const auto& verb : allVerbs())
        if (std::find(groups.begin(), groups.end(), verb.group) == groups.end()) groups.push_back(verb.group);
    return groups;
}

// A named parameter already shows its name before the '=', so a text or number gets a placeholder
// there, as in name=TEXT, while a bare one shows its own name. A choice lists its words, as in
// a|b|c.
std::string typeHint(const Param& p) {
    switch (p.type) {
    case ArgType::Text: return p.named ? "TEXT" : p.name;
    case ArgType::Integer: return p.named ? "N" : p.name;
    case ArgType::Switch: return "on|off";
    case ArgType::Duration: return "DURATION";
    case ArgType::Time: return "TIME";
    case ArgType::Offset: return "OFFSET";
    case ArgType::Choice: {
        std::string out;
        for (const auto& c : p.choices) out += (out.empty() ? "" : "|") + c;
        return out;
    }
    }
    return p.name;
}

std::string expected(const Param& p) {
    switch (p.type) {
    case ArgType::Text: return "a text";
    case ArgType::Integer: return "a whole number";
    case ArgType::Switch: return "on or off";
    case ArgType::Duration: return "a duration such as 90s, 4m12s or 1h";
    case ArgType::Time: return "a time such as now, -5m, 09:30 or 2024-05-02T09:30";
    case ArgType::Offset: return "a UTC offset such as UTC, +02:00 or -05:30";
    case ArgType::Choice: {
        std::string out = "one of ";
        for (std::size_t i = 0; i < p.choices.size(); ++i)
            out += (i == 0 ? "" : i + 1 == p.choices.size() ? " or " : ", ") + p.choices[i];
        return out;
    }
    }
    return "a value";
}

// Fills the field of `value` that belongs to the type, and returns false when the text does not
// fit. Three types share `number`: plain integers, durations in microseconds and offsets in
// minutes, so a reader has to know the parameter's type. The text as written is kept for every
// type.
bool convert(const Param& p, const std::string& text, Value& value) {
    value.text = text;
    switch (p.type) {
    case ArgType::Text: return true;
    case ArgType::Integer: {
        auto n = parseInteger(text);
        if (!n) return false;
        value.number = *n;
        return true;
    }
    case ArgType::Switch: {
        auto on = parseSwitch(text);
        if (!on) return false;
        value.on = *on;
        return true;
    }
    case ArgType::Duration: {
        auto d = parseDuration(text);
        if (!d) return false;
        value.number = *d;
        return true;
    }
    case ArgType::Time: {
        auto t = parseTime(text);
        if (!t) return false;
        value.time = *t;
        return true;
    }
    case ArgType::Offset: {
        auto o = parseUtcOffset(text);
        if (!o) return false;
        value.number = *o;
        return true;
    }
    case ArgType::Choice: {
        std::string l = lower(text);
        for (const auto& c : p.choices)
            if (lower(c) == l) {
                // Stored in lower case, so that code comparing the choice need not care how the
                // script or the parameter list spelled it.
                value.choice = lower(c);
                return true;
            }
        return false;
    }
    }
    return false;
}

std::string quoteForMessage(const std::string& text) {
    constexpr std::size_t kShown = 60;
    return "'" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "'";
}

std::string badValue(const Verb& verb, const Param& p, const std::string& text) {
    std::string out = verb.name + ": " + p.name + ": expected " + expected(p) + ", got " + quoteForMessage(text);
    if (p.type == ArgType::Choice) out += didYouMean(text, p.choices);
    return out;
}

// An unquoted $NAME in a value that takes numbers or texts: filled in when the step runs.
bool isIdReference(const Token& t, const Param& p) {
    // Quotes make a '$' literal, and a lone "$" is ordinary text. In a parameter of another type,
    // $NAME gets no special treatment.
    return !t.quoted && t.value.size() > 1 && t.value[0] == '$' &&
           (p.type == ArgType::Integer || p.type == ArgType::Text);
}

// The known-id error for a $NAME, or empty.
std::string checkIdName(const std::string& text) {
    std::string name = text.substr(1);
    auto ids = knownIds();
    if (std::find(ids.begin(), ids.end(), name) != ids.end()) return {};
    std::vector<std::string> dollars;
    for (const auto& id : ids) dollars.push_back("$" + id);
    std::string list;
    for (const auto& id : dollars) list += (list.empty() ? "" : ", ") + id;
    return "unknown id " + quoteForMessage(text) + didYouMean(text, dollars) + "; scripts can name " + list;
}

}  // namespace

// Returns the first match, so for a repeated parameter the single-value getters see the earliest
// one and all() is needed for the rest. The pointer leads into m_values and holds until that list
// changes.
const Value* Args::find(std::string_view name) const {
    for (const auto& [key, value] : m_values)
        if (key == name) return &value;
    return nullptr;
}

std::string Args::text(std::string_view name, const std::string& fallback) const {
    const Value* v = find(name);
    return v ? v->text : fallback;
}

std::int64_t Args::number(std::string_view name, std::int64_t fallback) const {
    const Value* v = find(name);
    return v ? v->number : fallback;
}

bool Args::on(std::string_view name, bool fallback) const {
    const Value* v = find(name);
    return v ? v->on : fallback;
}

std::string Args::choice(std::string_view name, const std::string& fallback) const {
    const Value* v = find(name);
    return v ? v->choice : fallback;
}

std::optional<TimeSpec> Args::time(std::string_view name) const {
    const Value* v = find(name);
    if (!v) return std::nullopt;
    return v->time;
}

std::vector<Value> Args::all(std::string_view name) const {
    std::vector<Value> out;
    for (const auto& [key, value] : m_values)
        if (key == name) out.push_back(value);
    return out;
}

const std::vector<Verb>& allVerbs() {
    // Built once and const from then on, so pointers to verbs, such as the one in a Step, stay
    // valid until the program's statics are destroyed.
    static const std::vector<Verb> verbs = buildRegistry();
    return verbs;
}

const Verb* findVerb(std::string_view name) {
    // The wanted name is lowered and the registered one is not, so a verb registered with a
    // capital letter could not be found.
    std::string wanted = lower(name);
    for (const auto& verb : allVerbs())
        if (verb.name == wanted) return &verb;
    return nullptr;
}

// Works in order: find the verb, place the tokens, look for missing values, then run the verb's
// own check. The first problem sets `error` and returns nothing. The step points to the registry's
// verb and does not copy it.
std::optional<Step> makeStep(const ScriptLine& line, std::string& error) {
    const auto& tokens = line.tokens;
    if (tokens.empty() || !tokens[0].isWord() || tokens[0].quoted) {
        error = "a step starts with a verb";
        return std::nullopt;
    }
    const Verb* verb = nullptr;
    std::size_t used = 1;
    // Two words are tried before one, so a two-word verb wins over a one-word verb with the same
    // start. A quoted second word cannot be part of the name and is left to be a value.
    if (tokens.size() > 1 && tokens[1].isWord() && !tokens[1].quoted)
        if ((verb = findVerb(tokens[0].value + " " + tokens[1].value))) used = 2;
    if (!verb) verb = findVerb(tokens[0].value);
    if (!verb) {
        // A group word alone ("call", "tab") names no verb but its members do.
        std::string group = lower(tokens[0].value) + " ";
        std::string members;
        std::vector<std::string> names;
        for (const auto& v : allVerbs()) {
            if (v.name.rfind(group, 0) == 0) members += (members.empty() ? "" : ", ") + v.name;
            names.push_back(v.name);
        }
        if (!members.empty()) {
            error = "'" + tokens[0].value + "' needs a second word: " + members;
            if (tokens.size() > 1 && tokens[1].isWord())
                error = "unknown verb " + quoteForMessage(tokens[0].value + " " + tokens[1].value) +
                        didYouMean(lower(tokens[0].value + " " + tokens[1].value), names) + "; '" + tokens[0].value +
                        "' starts " + members;
            return std::nullopt;
        }
        std::string hint;
        if (tokens.size() > 1 && tokens[1].isWord() && !tokens[1].quoted)
            hint = didYouMean(tokens[0].value + " " + tokens[1].value, names);
        // A pair that resembles a two-word name gives the closer hint, so the first word is tried
        // alone when the pair gave none.
        if (hint.empty()) {
            // The first words of two-word verbs count as names too ("recrod" is near "record").
            for (const auto& v : allVerbs())
                if (auto blank = v.name.find(' '); blank != std::string::npos) names.push_back(v.name.substr(0, blank));
            hint = didYouMean(tokens[0].value, names);
        }
        error = "unknown verb " + quoteForMessage(tokens[0].value) + hint + " (chsim --help lists the verbs)";
        return std::nullopt;
    }

    Step step;
    step.line = line.number;
    step.text = line.text;
    step.verb = verb;
    std::vector<const Param*> positional;
    for (const auto& p : verb->params)
        if (!p.named) positional.push_back(&p);
    std::size_t nextPositional = 0;
    auto where = [&] { return verb->name + ": "; };

    for (std::size_t i = used; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.isWord()) {
            const Param* p = nullptr;
            if (nextPositional < positional.size()) {
                p = positional[nextPositional];
                // A repeating parameter stays current and takes the remaining bare words, so
                // unnamed parameters declared after it would get nothing, and neither would
                // m_words.
                if (!p->repeat) ++nextPositional;
            }
            if (!p) {
                if (verb->takesWords) {
                    step.args.m_words.push_back(t.value);
                    continue;
                }
                error = where() + "unexpected word " + quoteForMessage(t.value) + " (usage: " + synopsis(*verb) + ")";
                return std::nullopt;
            }
            Value value;
            // A known id is stored unconverted with `id` set, since its value comes from the map
            // given to resolveIds; an unknown name fails already here.
            if (isIdReference(t, *p)) {
                if (auto e = checkIdName(t.value); !e.empty()) {
                    error = where() + p->name + ": " + e;
                    return std::nullopt;
                }
                value.text = t.value;
                value.id = true;
            } else if (!convert(*p, t.value, value)) {
                error = badValue(*verb, *p, t.value);
                return std::nullopt;
            }
            step.args.m_values.emplace_back(p->name, std::move(value));
            continue;
        }
        const Param* p = nullptr;
        for (const auto& candidate : verb->params)
            if (candidate.named && candidate.name == t.key) p = &candidate;
        // Declared names win over the pattern. Other keys are kept as whole tokens, so they keep
        // their '=' or '~'.
        if (!p && verb->takesPattern) {
            // An expectation names the client's ids as the other steps do: id=$conversation.
            if (!t.quoted && t.value.size() > 1 && t.value[0] == '$') {
                if (auto e = checkIdName(t.value); !e.empty()) {
                    error = where() + t.key + ": " + e;
                    return std::nullopt;
                }
                // Taken before the push, so the size is the index the token is about to get.
                step.args.m_patternIds.push_back(step.args.m_pattern.size());
            }
            step.args.m_pattern.push_back(t);
            continue;
        }
        // Reached by declared names, and by unknown ones in verbs without a pattern. Testing the
        // operator first means an unknown KEY~ gets this message and not the one about names.
        if (t.op != Token::Op::Equals) {
            error = where() + "'" + t.key + "~' only works in expectations; use " + t.key + "=";
            return std::nullopt;
        }
        if (!p) {
            std::vector<std::string> names;
            for (const auto& candidate : verb->params)
                if (candidate.named) names.push_back(candidate.name);
            error = where() + "unknown value name " + quoteForMessage(t.key) + didYouMean(t.key, names) +
                    " (usage: " + synopsis(*verb) + ")";
            return std::nullopt;
        }
        if (step.args.has(p->name)) {
            error = where() + "'" + t.key + "' given twice";
            return std::nullopt;
        }
        Value value;
        if (isIdReference(t, *p)) {
            if (auto e = checkIdName(t.value); !e.empty()) {
                error = where() + p->name + ": " + e;
                return std::nullopt;
            }
            value.text = t.value;
            value.id = true;
        } else if (!convert(*p, t.value, value)) {
            error = badValue(*verb, *p, t.value);
            return std::nullopt;
        }
        step.args.m_values.emplace_back(p->name, std::move(value));
    }
    for (const auto& p : verb->params)
        if (p.required && !step.args.has(p.name)) {
            error = where() + "missing " + (p.named ? p.name + "=" : p.name) + " (usage: " + synopsis(*verb) + ")";
            return std::nullopt;
        }
    bool anyId = false;
    // Looks at the values and not at m_patternIds, so a check can run while the pattern still
    // holds a raw $NAME and must not depend on what that stands for.
    for (const auto& [name, value] : step.args.m_values) anyId = anyId || value.id;
    // A value filled in when the step runs is checked then.
    if (verb->check && !anyId) {
        std::string problem = verb->check(step.args);
        if (!problem.empty()) {
            error = where() + problem;
            return std::nullopt;
        }
    }
    return step;
}

// Replaces $NAME references in place with the ids passed in. A filled value is no longer marked,
// so a later call will not replace it with a newer id; that takes a fresh copy of the unfilled
// step. After a failure the values before the failing one stay filled.
bool resolveIds(Step& step, const std::map<std::string, std::string>& ids, std::string& error) {
    bool any = false;
    for (auto& [name, value] : step.args.m_values) {
        if (!value.id) continue;
        any = true;
        auto it = ids.find(value.text.substr(1));
        if (it == ids.end()) {
            // Collects the verbs whose declaration lists the id, so the message can tell which
            // step has to come earlier.
            std::string givers;
            for (const auto& verb : allVerbs())
                for (const auto& id : verb.declaration.ids)
                    if ("$" + id == value.text) givers += (givers.empty() ? "`" : " or `") + verb.name + "`";
            error = step.verb->name + ": " + value.text + " is not known yet" +
                    (givers.empty() ? std::string() : ": " + givers + " comes first");
            return false;
        }
        const Param* param = nullptr;
        for (const auto& p : step.verb->params)
            if (p.name == name) param = &p;
        Value filled;
        // The id goes through the conversion a literal value gets: an id "abc" for an integer
        // parameter ends here, with the reference still in place.
        if (!param || !convert(*param, it->second, filled)) {
            error = step.verb->name + ": " + value.text + " is " + quoteForMessage(it->second) + ", not " +
                    (param ? expected(*param) : std::string("a value"));
            return false;
        }
        value = filled;
    }
    // Pattern tokens have no parameter type, so the text is put in as it is. The indexes stay
    // right because nothing is removed from m_pattern here.
    for (std::size_t at : step.args.m_patternIds) {
        Token& t = step.args.m_pattern[at];
        auto it = ids.find(t.value.substr(1));
        if (it == ids.end()) {
            error = step.verb->name + ": " + t.value + " is not known yet";
            return false;
        }
        t.value = it->second;
    }
    // Cleared so that a second call does not treat filled text as a $NAME and strip its first
    // character.
    step.args.m_patternIds.clear();
    // Runs the check that makeStep put off. A step with ids in its pattern alone had its check
    // there already, and `any` stays false for it.
    if (any && step.verb->check) {
        std::string problem = step.verb->check(step.args);
        if (!problem.empty()) {
            error = step.verb->name + ": " + problem;
            return false;
        }
    }
    return true;
}

std::vector<std::string> knownIds() {
    std::vector<std::string> ids;
    for (const auto& verb : allVerbs())
        for (const auto& id : verb.declaration.ids)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

std::string synopsis(const Verb& verb) {
    // The words beyond a verb's values are the window it acts on, which its help calls TARGET.
    std::string out = verb.name + (verb.takesWords ? " TARGET" : "");
    for (const auto& p : verb.params) {
        std::string part = p.named ? p.name + "=" + typeHint(p) : typeHint(p);
        if (p.repeat) part += "...";
        out += " " + (p.required ? part : "[" + part + "]");
    }
    if (verb.takesPattern) out += " [KEY=VALUE|KEY~TEXT...]";
    return out;
}

std::string verbHelp(const Verb& verb) {
    std::string out = "usage: " + synopsis(verb) + "\n\n" + verb.summary + "\n";
    if (!verb.details.empty()) out += "\n" + verb.details + "\n";
    bool any = false;
    for (const auto& p : verb.params) {
        if (p.help.empty()) continue;
        if (!any) out += "\n";
        any = true;
        std::string name = p.named ? p.name + "=" : p.name;
        // Pads names to 18 characters: a 5-character name gets 13 spaces. The test guards the
        // unsigned subtraction, and a name of 18 or more gets one space.
        out += "  " + name + std::string(name.size() < 18 ? 18 - name.size() : 1, ' ') + p.help + "\n";
    }
    if (!verb.example.empty()) {
        out += "\nexample:\n";
        std::size_t start = 0;
        while (start < verb.example.size()) {
            std::size_t end = verb.example.find('\n', start);
            if (end == std::string::npos) end = verb.example.size();
            out += "  " + verb.example.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    return out;
}

namespace {
// A verb and its summary, the summaries of a listing starting in one column after `width`.
std::string summaryLine(const Verb& verb, std::size_t width) {
    // The subtraction is unsigned, so a name longer than width + 2 would wrap to a huge count;
    // callers pass the length of the longest name they list.
    return "  " + verb.name + std::string(width + 2 - verb.name.size(), ' ') + verb.summary + "\n";
}
}  // namespace

std::string verbList() {
    std::string out;
    std::size_t width = 0;
    for (const auto& verb : allVerbs()) width = std::max(width, verb.name.size());
    for (const auto& group : groupsInOrder()) {
        out += "\n" + group + ":\n";
        for (const auto& verb : allVerbs())
            if (verb.group == group) out += summaryLine(verb, width);
    }
    return out;
}

std::string verbsStartingWith(const std::string& word) {
    std::vector<const Verb*> members;
    std::size_t width = 0;
    // The added blank keeps a word from matching a longer word that begins with it. Case must
    // match, since nothing is lowered here.
    for (const auto& verb : allVerbs())
        if (verb.name.rfind(word + " ", 0) == 0) {
            members.push_back(&verb);
            width = std::max(width, verb.name.size());
        }
    if (members.empty()) return {};
    std::string out = "verbs that start with '" + word + "':\n";
    for (const Verb* verb : members) out += summaryLine(*verb, width);
    return out;
}

std::string verbReference() {
    std::string out;
    for (const auto& group : groupsInOrder()) {
        std::string title = group;
        title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
        out += "\n## " + title + "\n";
        for (const auto& verb : allVerbs()) {
            if (verb.group != group) continue;
            out += "\n### `" + verb.name + "`\n\n";
            std::string summary = verb.summary;
            summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
            // The full stop is added here while verbHelp prints the summary without one, so a
            // summary that ended in a full stop would show two.
            out += "`" + synopsis(verb) + "`\n\n" + summary + ".";
            if (!verb.details.empty()) out += " " + verb.details;
            out += "\n";
            bool any = false;
            for (const auto& p : verb.params) {
                if (p.help.empty()) continue;
                // The table head waits for the first parameter with help, so a verb with none gets
                // no empty table.
                if (!any) out += "\n| value | meaning |\n|---|---|\n";
                any = true;
                out += "| `" + (p.named ? p.name + "=" : p.name) + "` | " + p.help + " |\n";
            }
            out += "\n```\n" + verb.example + "\n```\n";
        }
    }
    return out;
}

}  // namespace chsim
