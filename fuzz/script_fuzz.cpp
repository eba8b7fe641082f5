// Fuzzes the scenario language: the bytes as a whole script, split and checked line by line and
// across lines (verbs, values, targets, batches, marks, ids), as chsim check does. Nothing runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/sim/runner.h"
#include "client/sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<chsim::Step> steps;
    auto errors = chsim::Runner::check(text, &steps);
    // Every error names a line of the script, and a script with errors gives no steps to run.
    for (const auto& e : errors)
        if (e.line < 0) __builtin_trap();
    for (const auto& step : steps) (void)chsim::synopsis(*step.verb);
    std::vector<chsim::Token> tokens;
    std::string error;
    (void)chsim::splitLine(text, tokens, error);
    return 0;
}
