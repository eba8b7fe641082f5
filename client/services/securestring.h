// The telephony side of secure strings: the client's key and the decryption of what the module
// hands over. Any thread.
#pragma once

#include <optional>
#include <string>

#include "varnel/telephony.h"

namespace client {

// The text a secure string holds, or nothing when it holds no usable ciphertext (null, state 1,
// damaged buffers, a wrong key).
std::optional<std::string> revealSecureString(const VarnelUnified::SecureString& secure);

}  // namespace client
