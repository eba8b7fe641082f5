// Localized strings of a module: the `message` texts of the overlay of the UI language, the English
// string table where the overlay has no such text.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "client/host/uilanguage.h"
#include "client/lum/bundleparser.h"
#include "client/lum/resourcetable.h"
#include "client/lum/toolkit.h"
#include "orlimutils/stringutils.h"
#include "pluginutils/lumlocalizationhelper.h"

namespace client::lum {
namespace {

// A fresh slot has a null source, so the first lookup with a real address sees a difference and
// parses. After that, texts belongs to the bytes at source.
struct Strings {
    const char* source = nullptr;  // the resource's bytes the texts were read from
    std::map<std::uint32_t, std::wstring> texts;
};

// Guards g_cache. The two functions below that are callable from outside take it for their whole
// run; textsOf takes no lock itself and relies on its caller holding it.
std::mutex g_mutex;
// Keyed by module and resource name. An overlay's name contains the language, so after a change of
// UI language the new texts get a slot of their own and the old ones stay until
// forgetLocalizedStrings.
std::map<std::pair<HINSTANCE, std::string>, Strings> g_cache;

// The texts of one resource, parsed once while the module keeps the same bytes. The string table
// is read as the platform stores it (resourcetable.h); its first block stands for its bytes.
const std::map<std::uint32_t, std::wstring>* textsOf(HINSTANCE module, const std::string& name, bool overlay) {
    // The result points into g_cache, so it may be used only while g_mutex is held. Null means
    // that the resource is missing, which leaves the cache untouched.
    const char* source = nullptr;
    std::string_view bytes;
    if (overlay) {
        auto resource = findResource(module, "23", name);
        if (!resource) return nullptr;
        bytes = resource->bytes;
        source = bytes.data();
    } else {
        auto blocks = listResources(module, "6");
        if (blocks.empty()) return nullptr;
        source = blocks.front().bytes.data();
    }
    Strings& slot = g_cache[{module, name}];
    // Addresses are compared, not contents: a lookup that finds the same source costs no parsing.
    if (slot.source != source) {
        slot.texts.clear();
        if (overlay) {
            ParseResult parsed = parseDocument(bytes, DocumentKind::Overlay);
            if (parsed.document) slot.texts = std::move(parsed.document->messages);
        } else if (auto table = loadStringTable(module)) {
            slot.texts = std::move(*table);
        }
        // Set even if parsing gave nothing, so a resource that can't be read counts as one without
        // texts and is not parsed again on each lookup.
        slot.source = source;
    }
    return &slot.texts;
}

}  // namespace

std::optional<std::wstring> localizedString(HINSTANCE module, UINT id) {
    std::lock_guard lock(g_mutex);
    // Built anew on each call, so a changed UI language takes effect with the next lookup. For the
    // language "de" the name is "LUMRES_de".
    const std::string overlay = "LUMRES_" + orlim::toNarrowString(uiLanguage());
    if (const auto* texts = textsOf(module, overlay, true)) {
        auto it = texts->find(id);
        // The text is copied while the lock is held, so a later forgetLocalizedStrings can't pull
        // it away from the caller. An empty text in the overlay counts as found and hides the
        // string table's.
        if (it != texts->end()) return it->second;
    }
    if (const auto* texts = textsOf(module, "STRINGTABLE", false)) {
        auto it = texts->find(id);
        if (it != texts->end()) return it->second;
    }
    return std::nullopt;
}

// Drops the module's slots under every name. Without this, a module loaded later at the same
// address could offer the same source pointer, and textsOf would answer with the texts of the old
// one.
void forgetLocalizedStrings(HINSTANCE module) {
    std::lock_guard lock(g_mutex);
    for (auto it = g_cache.begin(); it != g_cache.end();)
        it = it->first.first == module ? g_cache.erase(it) : std::next(it);
}

// Expands the format by hand: each number conversion is rebuilt as a narrow specification for
// snprintf, with the value widened to 64 bits. "%05d" with 42 becomes "%05lld" and gives 00042.
// Arguments are taken from args in the order of the conversions.
std::wstring formatPrintf(std::wstring_view format, va_list args) {
    std::wstring out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        wchar_t c = format[i];
        if (c != L'%') {
            out.push_back(c);
            continue;
        }
        // %[flags][width][.precision][length]conversion
        std::string spec = "%";
        std::size_t j = i + 1;
        while (j < format.size() && std::wstring_view(L"-+ #0").find(format[j]) != std::wstring_view::npos)
            spec.push_back(static_cast<char>(format[j++]));
        while (j < format.size() && format[j] >= L'0' && format[j] <= L'9') spec.push_back(static_cast<char>(format[j++]));
        if (j < format.size() && format[j] == L'.') {
            spec.push_back('.');
            ++j;
            while (j < format.size() && format[j] >= L'0' && format[j] <= L'9')
                spec.push_back(static_cast<char>(format[j++]));
        }
        // Only "l" is counted, as it decides the type to read: none int, one long, two or more
        // long long. "h" is skipped because a short is passed as an int through variadic arguments
        // anyway.
        int longs = 0;
        while (j < format.size() && (format[j] == L'l' || format[j] == L'h')) {
            if (format[j] == L'l') ++longs;
            ++j;
        }
        if (j >= format.size()) {  // a lone "%" at the end stands for itself
            out.append(format.substr(i));
            break;
        }
        wchar_t conversion = format[j];
        // snprintf is given this size, so a number takes at most 63 characters and its terminator;
        // a longer result is cut.
        char buffer[64];
        switch (conversion) {
        case L'%': out.push_back(L'%'); break;
        case L'd':
        case L'i': {
            long long value = longs >= 2 ? va_arg(args, long long) : longs == 1 ? va_arg(args, long) : va_arg(args, int);
            std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), value);
            out += orlim::toWideString(buffer);
            break;
        }
        case L'u':
        case L'x':
        case L'X': {
            unsigned long long value = longs >= 2   ? va_arg(args, unsigned long long)
                                       : longs == 1 ? va_arg(args, unsigned long)
                                                    : va_arg(args, unsigned);
            std::snprintf(buffer, sizeof buffer, (spec + "ll" + static_cast<char>(conversion)).c_str(), value);
            out += orlim::toWideString(buffer);
            break;
        }
        case L'c': out.push_back(static_cast<wchar_t>(va_arg(args, int))); break;
        // Both spellings read a wide string, and a null pointer gives a visible text instead of
        // being followed.
        case L's':
        case L'S': {
            const wchar_t* text = va_arg(args, const wchar_t*);
            out += text ? text : L"(null)";
            break;
        }
        default:  // unknown conversions are kept as written
            out.append(format.substr(i, j - i + 1));
            break;
        }
        // Leaves i on the conversion character, and the loop's ++i steps past it. In "%d!" j is 1,
        // so the next round starts at 2, the exclamation mark.
        i = j;
    }
    return out;
}

}  // namespace client::lum

// The lock is already released when the formatting starts, since localizedString hands out a copy.
// A missing text returns before va_start, so no argument is read for it.
std::wstring LUMLocalizationHelper::GetLocalizedCString(HINSTANCE module, UINT id, ...) {
    auto text = client::lum::localizedString(module, id);
    if (!text) return {};
    va_list args;
    va_start(args, id);
    std::wstring out = client::lum::formatPrintf(*text, args);
    va_end(args);
    return out;
}

// Placeholders such as "%d" stay in the text. A missing id and an empty text both give an empty
// string, so the caller can't tell them apart.
std::wstring LUMLocalizationHelper::GetUnformattedLocalizedCString(HINSTANCE module, UINT id) {
    return client::lum::localizedString(module, id).value_or(std::wstring());
}
