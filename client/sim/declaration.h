// What a verb declares beyond its values, for checking a script before it runs and a step before it
// is done: the client state it needs, the state and the ids it gives, and the blocks and marks it
// opens or names. Each verb file declares its own verbs; every verb has a declaration.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace chsim {

// Client states a step may need.
enum class Need { Plugin, Tab };

struct Declaration {
    std::vector<Need> needs;          // checked when the step runs, before it does anything
    std::vector<Need> gives;          // what the step brings about (named in the error of a step that needs it)
    std::vector<std::string> ids;     // ids a script may name as $ID once the step has run
    enum class Block { None, Begins, Ends } block = Block::None;  // a batch of steps
    bool batchable = false;           // may stand inside a batch
    std::string markParam;            // the value that names a new mark
    std::string sinceParam;           // the value that is step, start or a mark
};

class Declarations {
public:
    void add(const std::string& verb, Declaration declaration) { m_byVerb[verb] = std::move(declaration); }
    const std::map<std::string, Declaration>& all() const { return m_byVerb; }

private:
    std::map<std::string, Declaration> m_byVerb;
};

// "plug-in", "tab".
const char* needName(Need need);

// The declarations of each verb file.
void declareLifecycleVerbs(Declarations& d);
void declareConfigVerbs(Declarations& d);
void declareTelephonyVerbs(Declarations& d);
void declareHistoryVerbs(Declarations& d);
void declareInputVerbs(Declarations& d);
void declareDialpadVerbs(Declarations& d);
void declareTimeVerbs(Declarations& d);
void declareLookVerbs(Declarations& d);
void declareCheckVerbs(Declarations& d);
void declareSessionVerbs(Declarations& d);
void declareToolbarVerbs(Declarations& d);
void declareContactVerbs(Declarations& d);

}  // namespace chsim
