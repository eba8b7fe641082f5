// "did you mean" for a word that names nothing: the closest of the words that would have worked.
#pragma once

#include <string>
#include <vector>

namespace chsim {

// " (did you mean 'row'?)" when one of `candidates` is close to `word` (case ignored), else empty.
std::string didYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace chsim
