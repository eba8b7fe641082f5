/*
 * Holds the current language tag behind a mutex, counts how often it is set, and turns tags into
 * Windows language ids through a fixed table. The setter stores whatever tag it gets; whether the
 * tag is known is decided when an id is asked for.
 */
#include "client/host/uilanguage.h"

#include <atomic>
#include <iterator>
#include <mutex>

#include "orlimutils/stringutils.h"

namespace client {
namespace {
std::mutex g_mutex;
std::wstring g_language = L"EN";
std::atomic<std::uint64_t> g_changes{0};

constexpr std::uint16_t kEnglish = 0x0409;

// The languages the client ships, with the locale ids their overlays carry.
struct Language {
    const wchar_t* tag;
    std::uint16_t id;
};
constexpr Language kLanguages[] = {
    {L"AR", 1025}, {L"BG", 1026},    {L"CA", 1027},    {L"CS", 1029}, {L"DA", 1030},    {L"DE", 1031},
    {L"EL", 1032}, {L"EN", 1033},    {L"ES", 1034},    {L"FI", 1035}, {L"FR", 1036},    {L"HE", 1037},
    {L"HR", 1050}, {L"HU", 1038},    {L"IT", 1040},    {L"JP", 1041}, {L"KO", 1042},    {L"NB", 1044},
    {L"NL", 1043}, {L"PL", 1045},    {L"PT-BR", 1046}, {L"PT-PT", 2070}, {L"RO", 1048}, {L"RU", 1049},
    {L"SK", 1051}, {L"SL", 1060},    {L"SR", 2074},    {L"SV", 1053}, {L"TH", 1054},    {L"TR", 1055},
    {L"ZH-CN", 2052}, {L"ZH-TW", 1028},
};
}  // namespace

std::wstring uiLanguage() {
    std::lock_guard lock(g_mutex);
    return g_language;
}

void setUiLanguage(std::wstring tag) {
    std::lock_guard lock(g_mutex);
    g_language = std::move(tag);
    // Raised even when the same tag is set again, and after the tag is stored, so a reader who
    // sees the new count also reads the new tag.
    ++g_changes;
}

std::uint64_t uiLanguageChanges() { return g_changes; }

std::uint16_t languageIdOf(const std::wstring& tag) {
    for (const auto& language : kLanguages)
        if (orlim::caseInsensitiveStringEquals(tag, language.tag)) return language.id;
    return 0;
}

std::uint16_t uiLanguageId() {
    // "pt-br" gives 1046; "XX" gives 0 from the table and so ends as 0x0409.
    const std::uint16_t id = languageIdOf(uiLanguage());
    return id ? id : kEnglish;
}

}  // namespace client
