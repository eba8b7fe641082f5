// The numbers the module hands to the telephony service, wrapped so that they are kept only
// encrypted. Any thread; a holder is built and released on its caller's thread.
#pragma once

#include <cstddef>
#include <string>

#include "varnel/telephony.h"

namespace varnel {

// Replaces whatever `holder` held with `text` (`length` bytes) encrypted under the client's key.
// A null text leaves the holder as it is; an empty text leaves state 1 and no buffers; a failure
// leaves state 1. Throws std::bad_alloc when a buffer cannot be allocated.
void EncryptSecureString(SecureStringData& holder, const char* text, std::size_t length);

// A new holder with `text` encrypted into it.
VarnelUnified::SecureString MakeSecureString(const char* text, std::size_t length);
inline VarnelUnified::SecureString MakeSecureString(const std::string& text) {
    return MakeSecureString(text.data(), text.size());
}

}  // namespace varnel
