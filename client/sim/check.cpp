/*
 * Finds the mistakes in a parsed script that no single line shows: unbalanced batches, marks used
 * before they are named and ids used before a step gives them. checkAcrossSteps walks the steps
 * once in script order, carrying the open batch, the marks and the ids seen so far, and compares
 * each step's values with its verb's declaration. The helpers search the verb table for names to
 * put in the messages. Errors are appended, so one pass can report many.
 */
#include "client/sim/check.h"

#include <algorithm>
#include <map>
#include <set>

#include "client/sim/suggest.h"

namespace chsim {
namespace {

std::string verbList(const std::vector<std::string>& names) {
    std::string out;
    // The first name gets no separator, and that test comes first, so a single name never gets an
    // "or". Three names give "`a`, `b` or `c`", two give "`a` or `b`", none an empty string.
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("`" + names[i] + "`");
    return out;
}

// Takes the id without its leading $, the form in which declarations list it.
std::vector<std::string> giversOf(const std::string& id) {
    std::vector<std::string> names;
    for (const auto& verb : allVerbs())
        if (std::find(verb.declaration.ids.begin(), verb.declaration.ids.end(), id) != verb.declaration.ids.end())
            names.push_back(verb.name);
    return names;
}

std::vector<std::string> batchable() {
    std::vector<std::string> names;
    for (const auto& verb : allVerbs())
        if (verb.declaration.batchable) names.push_back(verb.name);
    return names;
}

}  // namespace

const char* needName(Need need) {
    // With no default case, a compiler that checks enum switches can point out a Need added
    // without a name.
    switch (need) {
    case Need::Plugin: return "plug-in";
    case Need::Tab: return "tab";
    }
    return "state";
}

void checkAcrossSteps(const std::vector<Step>& steps, std::vector<ScriptError>& errors) {
    int batchLine = 0;  // the open batch's line, 0 when none is open
    std::vector<std::string> marks;
    std::set<std::string> given;
    for (const auto& step : steps) {
        const Declaration& d = step.verb->declaration;
        const std::string where = step.verb->name + ": ";
        if (d.block == Declaration::Block::Begins) {
            if (batchLine)
                errors.push_back({step.line, where + "a batch is open already (begun on line " + std::to_string(batchLine) + ")"});
            else
                batchLine = step.line;
        } else if (d.block == Declaration::Block::Ends) {
            if (!batchLine) errors.push_back({step.line, where + "no batch is open (`batch begin` comes first)"});
            batchLine = 0;
        } else if (batchLine && !d.batchable) {
            errors.push_back({step.line, where + "cannot stand in a batch (begun on line " + std::to_string(batchLine) +
                                             "); a batch holds " + verbList(batchable())});
        }
        for (const auto& [name, value] : step.args.values()) {
            // substr(1) drops the $ to match the declared ids.
            if (value.id && !given.count(value.text.substr(1)))
                errors.push_back({step.line, where + name + ": " + value.text + " is known only after " +
                                                 verbList(giversOf(value.text.substr(1)))});
            if (!d.sinceParam.empty() && name == d.sinceParam) {
                std::string since = value.text;
                if (since != "step" && since != "start" && std::find(marks.begin(), marks.end(), since) == marks.end()) {
                    std::vector<std::string> candidates = marks;
                    candidates.push_back("step");
                    candidates.push_back("start");
                    errors.push_back({step.line, where + name + ": expected step, start or a mark named before "
                                                         "(`mark NAME`), got '" + since + "'" +
                                                         didYouMean(since, candidates)});
                }
            }
        }
        for (std::size_t at : step.args.patternIds()) {
            const Token& t = step.args.pattern()[at];
            if (!given.count(t.value.substr(1)))
                errors.push_back({step.line, where + t.key + ": " + t.value + " is known only after " +
                                                 verbList(giversOf(t.value.substr(1)))});
        }
        // Marks and ids are recorded after the step's own values are checked, so a step cannot
        // refer to what it gives itself.
        if (!d.markParam.empty())
            if (auto* v = step.args.find(d.markParam)) marks.push_back(v->text);
        for (const auto& id : d.ids) given.insert(id);
    }
    // Reported on the line where the batch began, after the other errors, so the list need not be
    // in line order.
    if (batchLine) errors.push_back({batchLine, "batch begin: the batch is never ended (`batch end`)"});
}

}  // namespace chsim
