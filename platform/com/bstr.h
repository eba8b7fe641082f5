// COM strings. Implemented by the client (oleaut32 on Windows, client/win here).
// A BSTR points at wide characters preceded by their byte length and followed by a terminator;
// the caller of SysAllocString owns the result and frees it with SysFreeString.
#pragma once

#include "com/com.h"

#if defined(_WIN32)
#include <oleauto.h>  // wchar_t is UTF-16 there, as a BSTR's characters are
#else
using OLECHAR = wchar_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

extern "C" {
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
}
#endif
