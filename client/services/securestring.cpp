#include "client/services/securestring.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace client {
namespace {

// The key exists only in this process: made from random bytes on first use, the way a client keeps
// a session secret, never written anywhere.
struct KeyStore {
    std::once_flag made;
    bool valid = false;
    std::array<unsigned char, varnel::kSecureStringKeyLength> key{};

    ~KeyStore() { OPENSSL_cleanse(key.data(), key.size()); }
};

KeyStore& keyStore() {
    static KeyStore store;
    std::call_once(store.made, [] {
        store.valid = RAND_bytes(store.key.data(), static_cast<int>(store.key.size())) == 1;
    });
    return store;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

std::optional<std::string> revealSecureString(const VarnelUnified::SecureString& secure) {
    if (!secure || secure->state != 0 || !secure->iv || secure->ivLength != varnel::kSecureStringIvLength ||
        !secure->ciphertext || secure->ciphertextLength == 0 ||
        secure->ciphertextLength > secure->ciphertextCapacity || secure->ciphertextLength > INT_MAX)
        return std::nullopt;

    std::array<unsigned char, varnel::kSecureStringKeyLength> key{};
    if (!varnel::fillSecureStringKey(key.data(), key.size())) return std::nullopt;
    std::vector<unsigned char> plain(secure->ciphertextLength + varnel::kSecureStringIvLength);
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    int updated = 0;
    int finished = 0;
    const bool decrypted =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), secure->iv) == 1 &&
        EVP_DecryptUpdate(context.get(), plain.data(), &updated, secure->ciphertext,
                          static_cast<int>(secure->ciphertextLength)) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plain.data() + updated, &finished) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    std::optional<std::string> text;
    if (decrypted) text.emplace(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(updated + finished));
    OPENSSL_cleanse(plain.data(), plain.size());
    return text;
}

}  // namespace client

namespace varnel {

bool fillSecureStringKey(unsigned char* key, std::size_t length) {
    if (!key || length != kSecureStringKeyLength) return false;
    client::KeyStore& store = client::keyStore();
    if (!store.valid) return false;
    std::memcpy(key, store.key.data(), length);
    return true;
}

}  // namespace varnel
