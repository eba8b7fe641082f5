// The cipher on OpenSSL's libcrypto (every platform but Windows).
#if !defined(_WIN32)
#include "util/cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace varnel::cipher {
namespace {

// Ties the context to the scope of run, so that its early returns free it too.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Shared body of encrypt and decrypt. The length test comes first, so neither the sum with
// kBlockLength nor the later cast to int can overflow. On failure written stays 0, though out may
// already hold some bytes.
bool run(bool encrypting, const unsigned char* key, const unsigned char* iv, const unsigned char* in,
         std::size_t length, unsigned char* out, std::size_t capacity, std::size_t& written) {
    written = 0;
    // The library counts in int; the output may be a block longer than the input.
    if (length > static_cast<std::size_t>(INT_MAX) - kBlockLength || capacity < length + kBlockLength) return false;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    int updated = 0;
    int finished = 0;
    const int n = static_cast<int>(length);
    // Each step runs only if the one before returned 1, and the final call writes right behind
    // what the update wrote. Padding is on by default: 20 bytes of text give 16 from the update
    // and 16 from the final call, so written is 32. Decrypting, the final call checks the padding
    // and fails if it is malformed.
    const bool ok = encrypting
                        ? EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                              EVP_EncryptUpdate(context.get(), out, &updated, in, n) == 1 &&
                              EVP_EncryptFinal_ex(context.get(), out + updated, &finished) == 1
                        : EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                              EVP_DecryptUpdate(context.get(), out, &updated, in, n) == 1 &&
                              EVP_DecryptFinal_ex(context.get(), out + updated, &finished) == 1;
    if (!ok) return false;
    written = static_cast<std::size_t>(updated) + static_cast<std::size_t>(finished);
    return true;
}

}  // namespace

bool randomBytes(unsigned char* bytes, std::size_t length) {
    if (length > static_cast<std::size_t>(INT_MAX)) return false;
    // Only 1 means success; the library reports failure as 0 or -1.
    return RAND_bytes(bytes, static_cast<int>(length)) == 1;
}

bool encrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* text, std::size_t length,
             unsigned char* out, std::size_t capacity, std::size_t& written) {
    return run(true, key, iv, text, length, out, capacity, written);
}

// The capacity must exceed the ciphertext length by a block here as well, although the text comes
// out shorter.
bool decrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* ciphertext,
             std::size_t length, unsigned char* out, std::size_t capacity, std::size_t& written) {
    return run(false, key, iv, ciphertext, length, out, capacity, written);
}

void wipe(void* bytes, std::size_t length) {
    // Unlike a plain memset, this is not optimised away when the buffer is freed straight
    // afterwards.
    if (bytes) OPENSSL_cleanse(bytes, length);
}

}  // namespace varnel::cipher
#endif
