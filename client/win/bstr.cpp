// BSTR: a 32-bit byte count, then the characters, then a terminator. The count sits right before
// the pointer handed out, as on Windows.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

#include "com/bstr.h"

namespace {
constexpr std::size_t kHeader = sizeof(std::uint32_t);
}

extern "C" {

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
    // The largest length whose header, characters and terminator together still fit in 32 bits;
    // the last minus one is the terminator's place.
    constexpr std::size_t kMax = (std::numeric_limits<std::uint32_t>::max() - kHeader) / sizeof(OLECHAR) - 1;
    if (length > kMax) return nullptr;
    std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    auto count = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &count, kHeader);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kHeader);
    // Null text gives a zero-filled string of the asked length, for the caller to fill in.
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(LPCOLESTR text) {
    if (!text) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text) {
    // The allocation begins at the count, so the pointer has to go back by the header before it is
    // freed.
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - kHeader);
}

// Reads the stored count instead of searching for a terminator, so zeros inside the text are
// counted too.
UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    std::uint32_t count;
    std::memcpy(&count, reinterpret_cast<unsigned char*>(text) - kHeader, kHeader);
    return count / sizeof(OLECHAR);
}

}  // extern "C"
