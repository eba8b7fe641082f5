// AES-256-CBC with PKCS#7 padding, and random bytes, from the system's cryptography: CNG (bcrypt)
// on Windows, OpenSSL's libcrypto elsewhere. The two give the same bytes for the same key, vector
// and text. Any thread; nothing is kept between calls.
#pragma once

#include <cstddef>

namespace varnel::cipher {

inline constexpr std::size_t kKeyLength = 32;
inline constexpr std::size_t kIvLength = 16;
inline constexpr std::size_t kBlockLength = 16;

// Fills `bytes` from the system's random generator; false when it gives none.
bool randomBytes(unsigned char* bytes, std::size_t length);

// Encrypts `length` bytes of `text` (any length, also 0) into `out`, which has room for `capacity`
// bytes (length + kBlockLength is always enough); `written` gets the ciphertext's length. False on
// any failure, `out` then holding nothing usable.
bool encrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* text, std::size_t length,
             unsigned char* out, std::size_t capacity, std::size_t& written);

// The reverse: false also when the padding is not what encrypt writes.
bool decrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* ciphertext,
             std::size_t length, unsigned char* out, std::size_t capacity, std::size_t& written);

// Zero-fills memory in a way the optimiser keeps.
void wipe(void* bytes, std::size_t length);

}  // namespace varnel::cipher
