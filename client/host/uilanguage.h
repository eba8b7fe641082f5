// The client's UI language tag ("EN", "DE", "PT-BR", ...): what the runtime reports (as a Windows
// language id) and what the toolkit picks overlays and strings by. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace client {
std::wstring uiLanguage();
void setUiLanguage(std::wstring tag);
// How many times the tag has been set: what keeps texts worked out for one language knows it is
// still current without reading the tag.
std::uint64_t uiLanguageChanges();
// The Windows language id of the current tag (Arabic 0x0401, Hebrew 0x040D, ...); English
// (0x0409) for a tag the client has no translation for.
std::uint16_t uiLanguageId();
// The Windows language id of `tag` (compared ignoring case), or 0 when the client does not know it.
std::uint16_t languageIdOf(const std::wstring& tag);
}  // namespace client
