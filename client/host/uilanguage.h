// The client's UI language tag ("EN", "DE", "PT-BR", ...): what the runtime reports and what the
// toolkit picks overlays and strings by. Thread-safe.
#pragma once

#include <string>

namespace client {
std::wstring uiLanguage();
void setUiLanguage(std::wstring tag);
}  // namespace client
