// FileUtils: paths of the client's installation (the folder of the client's library) and the avatar
// photos' sizes.
#include "orlimutils/fileutils.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <mutex>

#include "client/utils/installation.h"

namespace client {
namespace {

std::mutex g_mutex;
std::filesystem::path g_override;

std::filesystem::path libraryFolder() {
    static const std::filesystem::path folder = [] {
#if defined(_WIN32)
        // The module (DLL or program) this code is linked into.
        HMODULE self = nullptr;
        std::wstring name(MAX_PATH, L'\0');
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&libraryFolder), &self))
            return std::filesystem::current_path();
        DWORD n = GetModuleFileNameW(self, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0 || n >= name.size()) return std::filesystem::current_path();
        name.resize(n);
        return std::filesystem::path(name).parent_path();
#else
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
            return std::filesystem::current_path();
        std::error_code ec;
        auto path = std::filesystem::canonical(info.dli_fname, ec);
        return ec ? std::filesystem::path(info.dli_fname).parent_path() : path.parent_path();
#endif
    }();
    return folder;
}

}  // namespace

std::filesystem::path installationFolder() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty()) return g_override;
    }
    return libraryFolder();
}

void setInstallationFolder(std::filesystem::path folder) {
    std::lock_guard lock(g_mutex);
    g_override = std::move(folder);
}

}  // namespace client

std::wstring FileUtils::getAbsolutePath(const std::wstring& relativePath) {
    // The module names installation files the Windows way.
    std::wstring relative = relativePath;
    std::replace(relative.begin(), relative.end(), L'\\', L'/');
    // Relative to the installation even when it starts with a separator.
    const std::size_t first = relative.find_first_not_of(L'/');
    relative.erase(0, first == std::wstring::npos ? relative.size() : first);
    // In the platform's own separators (backslashes on Windows).
    return (client::installationFolder() / relative).make_preferred().wstring();
}

std::string FileUtils::getDpiAppropriateAvatarIdentifier(UINT dpi, int size) {
    if (dpi == 0) dpi = 96;
    // Rounded to the nearest pixel, as the toolkit scales a unit.
    const long long pixels = std::max(1LL, (static_cast<long long>(std::max(size, 1)) * dpi + 48) / 96);
    const std::string side = std::to_string(pixels);
    return side + "x" + side;
}

