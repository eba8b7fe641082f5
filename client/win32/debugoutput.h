// Windows: what the module writes to the debugger and how often it asks for module file names, seen
// through its redirected imports (client/host/importredirect.h); the system's calls do the work.
#pragma once

#include <windows.h>

namespace client::steered {

void WINAPI outputDebugStringA(LPCSTR text);
void WINAPI outputDebugStringW(LPCWSTR text);
DWORD WINAPI getModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

}  // namespace client::steered
