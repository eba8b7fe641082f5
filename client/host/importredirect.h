// Windows: points a loaded module's imports at other functions by rewriting its import address
// table, so the shipped DLL calls the real API and a test's private copy of it calls the stand-in's
// steered versions instead (client/win/steered.h). Only the image given changes: other copies of the
// file, and other modules, keep the system's functions. UI thread, before the module runs code
// that calls what is redirected.
#pragma once

#if defined(_WIN32)

#include <windows.h>

#include <string>
#include <vector>

namespace client {

struct ImportRedirect {
    const char* dll;       // as the import table names it, compared ignoring case ("KERNEL32.dll")
    const char* function;  // imported by name
    void* replacement;
};

struct RedirectedImport {
    std::string name;    // "dll!function"
    void** slot;         // in the module's import address table
    void* original;      // what the slot held
};

// Rewrites every slot of the module that imports one of `redirects`; returns what it changed.
std::vector<RedirectedImport> redirectImports(HMODULE module, const std::vector<ImportRedirect>& redirects);
// Puts the slots back as they were.
void restoreImports(const std::vector<RedirectedImport>& redirected);

// What a module's import slot of dll!function holds now, or null when it does not import it.
void* importedFunction(HMODULE module, const char* dll, const char* function);

// The steered calls under their system names: tick counts, the time and local time, timer queues,
// key states, the debugger switch and its output, module file names, system colours and the
// foreground window.
const std::vector<ImportRedirect>& steeredImports();

}  // namespace client

#endif  // _WIN32
