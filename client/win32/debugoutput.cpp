/*
 * Each function first notes the call in the state that winstate.h reads back, then hands the
 * caller's unchanged arguments to the system function.
 */
#include "client/win32/debugoutput.h"

#include <string>

#include "client/win/winstate.h"
#include "orlimutils/stringutils.h"

namespace client {
namespace steered {

void WINAPI outputDebugStringA(LPCSTR text) {
    // A std::string cannot be built from null, so null is recorded as empty text.
    recordDebuggerOutput(text ? text : "");
    OutputDebugStringA(text);
}

void WINAPI outputDebugStringW(LPCWSTR text) {
    recordDebuggerOutput(text ? orlim::toNarrowString(std::wstring(text)) : "");
    OutputDebugStringW(text);
}

DWORD WINAPI getModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    countModuleFileNameCall();
    return GetModuleFileNameA(module, fileName, size);
}

}  // namespace steered
}  // namespace client
