// A module file loaded into the process: by dlopen here, by LoadLibraryW on Windows. A fresh load
// maps a private copy of the file, so the module's globals start from zero (a new process, as far as
// the module can tell) and changes to its image (a test's import redirections) stay with that copy.
// One thread at a time.
#pragma once

#include <string>

#include "win/win.h"

namespace client {

class ModuleImage {
public:
    enum class Copy { Shared, Fresh };

    ModuleImage(const std::string& path, Copy copy);
    ~ModuleImage();
    ModuleImage(const ModuleImage&) = delete;
    ModuleImage& operator=(const ModuleImage&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }
    // The module handle Windows would give: the image's load base.
    HINSTANCE instance() const { return m_instance; }
    // The file that was loaded (the copy for a fresh load).
    const std::string& path() const { return m_loadedPath; }
    // An exported function, or null.
    void* symbol(const char* name) const;

    // Unmaps the image and removes a private copy.
    void unload();

private:
    void* m_handle = nullptr;
    HINSTANCE m_instance = nullptr;
    std::string m_loadedPath;
    std::string m_copyPath;
    std::string m_error;
};

}  // namespace client
