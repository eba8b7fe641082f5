// The verbs of the scenario language: what each one takes, its help, and the checked step a
// script line becomes. A step is checked completely before the script runs, so a typo on the last
// line is reported before the first step has done anything.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/sim/declaration.h"
#include "client/sim/script.h"
#include "client/sim/values.h"

namespace chsim {

class Runner;

enum class ArgType { Text, Integer, Switch, Duration, Time, Choice, Offset };

struct Param {
    std::string name;
    ArgType type = ArgType::Text;
    bool named = true;       // key=value; false: a word in its place
    bool required = false;
    bool repeat = false;     // a positional that takes every remaining word
    std::vector<std::string> choices;  // Choice: the accepted words (compared ignoring case)
    std::string help;
};

struct Value {
    std::string text;          // as written
    std::int64_t number = 0;   // Integer; Duration in microseconds; Offset in minutes
    bool on = false;           // Switch
    TimeSpec time;             // Time
    std::string choice;        // Choice, lower case
    bool id = false;           // $NAME: an id the client handed out, filled in when the step runs
};

struct Step;

class Args {
public:
    bool has(std::string_view name) const { return find(name) != nullptr; }
    const Value* find(std::string_view name) const;
    std::string text(std::string_view name, const std::string& fallback = "") const;
    std::int64_t number(std::string_view name, std::int64_t fallback = 0) const;
    bool on(std::string_view name, bool fallback = false) const;
    std::string choice(std::string_view name, const std::string& fallback = "") const;
    std::optional<TimeSpec> time(std::string_view name) const;
    // Every value of a repeated positional, in order.
    std::vector<Value> all(std::string_view name) const;
    // key=value and key~value pairs of verbs that take their own (expectations), in order.
    const std::vector<Token>& pattern() const { return m_pattern; }
    // The pairs of pattern() whose value is a $NAME, by their place there; filled in when the step runs.
    const std::vector<std::size_t>& patternIds() const { return m_patternIds; }
    // Words of verbs that take free words, in order.
    const std::vector<std::string>& words() const { return m_words; }
    // Every value given, by param name, in the order written.
    const std::vector<std::pair<std::string, Value>>& values() const { return m_values; }

private:
    friend std::optional<Step> makeStep(const ScriptLine& line, std::string& error);
    friend bool resolveIds(Step& step, const std::map<std::string, std::string>& ids, std::string& error);
    std::vector<std::pair<std::string, Value>> m_values;
    std::vector<Token> m_pattern;
    std::vector<std::size_t> m_patternIds;
    std::vector<std::string> m_words;
};

struct Outcome {
    enum class Kind { Ok, Error, Failed } kind = Kind::Ok;  // Failed: an expectation did not hold
    std::string message;

    static Outcome ok() { return {}; }
    static Outcome error(std::string message) { return {Kind::Error, std::move(message)}; }
    static Outcome failed(std::string message) { return {Kind::Failed, std::move(message)}; }
    bool isOk() const { return kind == Kind::Ok; }
};

struct Verb {
    std::string name;     // "login", "call ended": one or two words
    std::string group;    // heading in the verb list
    std::string summary;  // one line
    std::string details;  // what it does, for `chsim help VERB`
    std::string example;  // script lines
    std::vector<Param> params;
    bool takesPattern = false;  // accepts key=value / key~value pairs beyond its params
    bool takesWords = false;    // accepts words beyond its params: the target of a pointer step
    std::function<Outcome(Runner&, const Step&)> run;
    // Checks what the params alone cannot (a list syntax, a combination); the error, or empty.
    std::function<std::string(const Args&)> check = {};
    // From the verb file's declarations (declaration.h); `declared` is false for a verb without one.
    Declaration declaration = {};
    bool declared = false;
};

struct Step {
    int line = 0;
    std::string text;
    const Verb* verb = nullptr;
    Args args;
};

// Every verb, in the order of the help.
const std::vector<Verb>& allVerbs();
// The verb named `name` ("call ended"), or null.
const Verb* findVerb(std::string_view name);
// The verb the line's first words name, with its arguments checked; nothing with `error` set when
// the line names no verb or an argument is missing, unknown or malformed.
std::optional<Step> makeStep(const ScriptLine& line, std::string& error);

// Fills in the step's $NAME values from `ids` (name without the $ to its value); false with `error`
// set for one that is not known yet.
bool resolveIds(Step& step, const std::map<std::string, std::string>& ids, std::string& error);
// The ids scripts may name ($plugin, ...): every id some verb declares.
std::vector<std::string> knownIds();

// "login [telephony=on|off]"
std::string synopsis(const Verb& verb);
// The text of `chsim help VERB`.
std::string verbHelp(const Verb& verb);
// The verb list of `chsim --help`.
std::string verbList();
// What `chsim help WORD` lists for a first word several verbs share ("record"), in columns; empty
// when no verb starts with it.
std::string verbsStartingWith(const std::string& word);
// Every verb's help as Markdown sections ("### `verb`"), by group: the reference of docs/scenarios.md.
std::string verbReference();

// The verbs of each area, added to the registry in this order.
void addLifecycleVerbs(std::vector<Verb>& verbs);
void addConfigVerbs(std::vector<Verb>& verbs);
void addTelephonyVerbs(std::vector<Verb>& verbs);
void addHistoryVerbs(std::vector<Verb>& verbs);
void addToolbarVerbs(std::vector<Verb>& verbs);
void addContactVerbs(std::vector<Verb>& verbs);
void addInputVerbs(std::vector<Verb>& verbs);
void addDialpadVerbs(std::vector<Verb>& verbs);
void addTimeVerbs(std::vector<Verb>& verbs);
void addLookVerbs(std::vector<Verb>& verbs);
void addCheckVerbs(std::vector<Verb>& verbs);
void addSessionVerbs(std::vector<Verb>& verbs);

}  // namespace chsim
