#include "client/host/uilanguage.h"

#include <mutex>

namespace client {
namespace {
std::mutex g_mutex;
std::wstring g_language = L"EN";
}  // namespace

std::wstring uiLanguage() {
    std::lock_guard lock(g_mutex);
    return g_language;
}

void setUiLanguage(std::wstring tag) {
    std::lock_guard lock(g_mutex);
    g_language = std::move(tag);
}

}  // namespace client
