/*
 * Loads a module file through the platform's loader, either directly or from a private copy in the
 * temporary folder. The constructor does the copying and loading and reports failure through
 * m_error instead of throwing on a failed copy or load. unload is the single way back: the
 * destructor and the failed-load paths all go through it, so the copy's path is stored before the
 * load is tried.
 */
#include "client/host/moduleimage.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "client/lum/resourcetable.h"

namespace client {
namespace {

// Gives each copy its own file name, because the loader hands back the module it already has when
// the same file is loaded again. The third copy of a.dll in process 4120 is
// chsim-module-4120/2-a.dll.
std::atomic<int> g_copies{0};

long processId() {
#if defined(_WIN32)
    return static_cast<long>(GetCurrentProcessId());
#else
    return static_cast<long>(getpid());
#endif
}

#if defined(_WIN32)
// Must run before another system call replaces the last error. System messages end in a line
// break, which is trimmed; when there is no message text, only "error 126" or the like remains.
std::string lastErrorText() {
    DWORD code = GetLastError();
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) text[--n] = '\0';
    return "error " + std::to_string(code) + (n ? ": " + std::string(text) : std::string());
}
#endif

// Paths are UTF-8 here and in the client's strings on every platform.
std::filesystem::path pathOf(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

std::string textOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

ModuleImage::ModuleImage(const std::string& path, Copy copy) {
    namespace fs = std::filesystem;
    fs::path loadPath = pathOf(path);
    if (copy == Copy::Fresh) {
        std::error_code ec;
        fs::path dir = fs::temp_directory_path(ec) / ("chsim-module-" + std::to_string(processId()));
        fs::create_directories(dir, ec);
        fs::path target = dir / (std::to_string(g_copies++) + "-" + textOf(loadPath.filename()));
        fs::copy_file(loadPath, target, fs::copy_options::overwrite_existing, ec);
        // Only the copy's own result counts here: copy_file sets ec anew, and a folder that could
        // not be created shows up as a failed copy.
        if (ec) {
            m_error = "cannot copy " + path + ": " + ec.message();
            return;
        }
        m_copyPath = textOf(target);
        loadPath = target;
    }
#if defined(_WIN32)
    // The copy's folder has none of the DLLs the module imports: they come from the program's folder
    // and the system's, as for the shared file.
    m_handle = LoadLibraryW(loadPath.wstring().c_str());
    if (!m_handle) {
        // The text is taken before unload, whose own system calls could change the last error.
        m_error = lastErrorText();
        unload();
        return;
    }
    m_instance = static_cast<HINSTANCE>(m_handle);
#else
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call. RTLD_LOCAL keeps
    // this copy's symbols from being used to resolve those of modules loaded later.
    m_handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? why : "dlopen failed";
        unload();
        return;
    }
    m_instance = lum::moduleHandleOf(m_handle);
#endif
    m_loadedPath = textOf(loadPath);
}

ModuleImage::~ModuleImage() { unload(); }

void* ModuleImage::symbol(const char* name) const {
    if (!m_handle) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    return dlsym(m_handle, name);
#endif
}

// Can be called again without effect, since each part is guarded and then cleared. The image is
// unmapped before the file is removed, because Windows does not delete a DLL that is still mapped.
// m_error is left alone, so the reason for a failed load survives.
void ModuleImage::unload() {
    if (m_handle) {
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(m_handle));
#else
        dlclose(m_handle);
#endif
        // Needs m_instance, so it comes before the reset below. A later module may be mapped at
        // the same address and must not meet what was kept for this one.
        lum::forgetResourceTable(m_instance);
    }
    m_handle = nullptr;
    m_instance = nullptr;
    m_loadedPath.clear();
    if (!m_copyPath.empty()) {
        std::error_code ec;
        // A profiler reads the module's symbols from its file after the run: CH_KEEP_MODULE_COPIES keeps it.
        if (!std::getenv("CH_KEEP_MODULE_COPIES")) std::filesystem::remove(pathOf(m_copyPath), ec);
        m_copyPath.clear();
    }
}

}  // namespace client
