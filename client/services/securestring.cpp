/*
 * Decrypts the secure strings handed to the telephony side and supplies the key they are encrypted
 * with. fillSecureStringKey copies out one key per process, and revealSecureString fetches that
 * same key, decrypts into a scratch buffer and returns the text. Both ends of an exchange
 * therefore have to live in the same process run: a ciphertext kept across a restart meets a
 * different key.
 */
#include "client/services/securestring.h"

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace client {
namespace {

// The system's cryptography: CNG on Windows, OpenSSL's libcrypto elsewhere.
void cleanse(void* bytes, std::size_t length) {
#if defined(_WIN32)
    // A plain memset on a buffer that is about to die may be dropped by the optimizer; this call
    // is not.
    SecureZeroMemory(bytes, length);
#else
    OPENSSL_cleanse(bytes, length);
#endif
}

bool randomBytes(unsigned char* bytes, std::size_t length) {
#if defined(_WIN32)
    // An NTSTATUS of zero or above means success, here and in the CNG calls below.
    return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(length), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
#else
    return RAND_bytes(bytes, static_cast<int>(length)) == 1;
#endif
}

// AES-256-CBC with PKCS#7 padding; `plain` has room for the ciphertext's length.
bool decryptAes256Cbc(const unsigned char* key, const unsigned char* iv, const unsigned char* ciphertext,
                      std::size_t length, unsigned char* plain, std::size_t* written) {
#if defined(_WIN32)
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE handle = nullptr;
    std::array<unsigned char, varnel::kSecureStringIvLength> vector{};
    std::memcpy(vector.data(), iv, vector.size());  // CNG updates the vector it is given
    ULONG out = 0;
    wchar_t mode[] = BCRYPT_CHAIN_MODE_CBC;
    // Each step runs only if the one before it succeeded, so a handle not reached stays null and
    // the cleanup frees just what was made.
    const bool ok =
        BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0) >= 0 &&
        BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(mode), sizeof mode, 0) >= 0 &&
        BCryptGenerateSymmetricKey(algorithm, &handle, nullptr, 0, const_cast<PUCHAR>(key),
                                   static_cast<ULONG>(varnel::kSecureStringKeyLength), 0) >= 0 &&
        BCryptDecrypt(handle, const_cast<PUCHAR>(ciphertext), static_cast<ULONG>(length), nullptr, vector.data(),
                      static_cast<ULONG>(vector.size()), plain, static_cast<ULONG>(length), &out,
                      BCRYPT_BLOCK_PADDING) >= 0;
    if (handle) BCryptDestroyKey(handle);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    cleanse(vector.data(), vector.size());
    *written = out;
    return ok;
#else
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int updated = 0;
    int finished = 0;
    // The update holds back the last block until the final call has checked its padding. 32 bytes
    // of ciphertext for a 20-byte text give 16 bytes from the update and 4 from the final call, so
    // 20 are written.
    const bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                    EVP_DecryptUpdate(context.get(), plain, &updated, ciphertext, static_cast<int>(length)) == 1 &&
                    EVP_DecryptFinal_ex(context.get(), plain + updated, &finished) == 1;
    *written = ok ? static_cast<std::size_t>(updated + finished) : 0;
    return ok;
#endif
}

// The key exists only in this process: made from random bytes on first use, the way a client keeps
// a session secret, never written anywhere.
struct KeyStore {
    std::once_flag made;
    bool valid = false;
    std::array<unsigned char, varnel::kSecureStringKeyLength> key{};

    ~KeyStore() { cleanse(key.data(), key.size()); }
};

KeyStore& keyStore() {
    static KeyStore store;
    std::call_once(store.made, [] {
        // A failure sticks: call_once counts this as done, valid stays false and later requests
        // for the key fail too.
        store.valid = randomBytes(store.key.data(), store.key.size());
    });
    return store;
}

}  // namespace

std::optional<std::string> revealSecureString(const VarnelUnified::SecureString& secure) {
    // Padding makes even an empty text one block long, so a ciphertext of length 0 is no string at
    // all. The INT_MAX bound is there because OpenSSL takes the length as an int.
    if (!secure || secure->state != 0 || !secure->iv || secure->ivLength != varnel::kSecureStringIvLength ||
        !secure->ciphertext || secure->ciphertextLength == 0 ||
        secure->ciphertextLength > secure->ciphertextCapacity || secure->ciphertextLength > INT_MAX)
        return std::nullopt;

    std::array<unsigned char, varnel::kSecureStringKeyLength> key{};
    if (!varnel::fillSecureStringKey(key.data(), key.size())) return std::nullopt;
    // One block more than the ciphertext, the room OpenSSL asks for in an update's output.
    std::vector<unsigned char> plain(secure->ciphertextLength + varnel::kSecureStringIvLength);
    std::size_t written = 0;
    const bool decrypted =
        decryptAes256Cbc(key.data(), secure->iv, secure->ciphertext, secure->ciphertextLength, plain.data(), &written);
    cleanse(key.data(), key.size());
    std::optional<std::string> text;
    if (decrypted) text.emplace(reinterpret_cast<const char*>(plain.data()), written);
    // Wipes the whole buffer, not just the written bytes, since a failed decryption can leave part
    // of the text in it.
    cleanse(plain.data(), plain.size());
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
