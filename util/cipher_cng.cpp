// The cipher on Windows CNG (bcrypt).
#if defined(_WIN32)
#include "util/cipher.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace varnel::cipher {
namespace {

// Success and informational codes are zero or positive; warnings and errors have the top bit set
// and so are negative.
bool ok(NTSTATUS status) { return status >= 0; }

// One AES provider in chaining mode CBC, with a key object made from the key's bytes.
class AesKey {
public:
    // Nothing is thrown on failure: get() then returns null, and the caller has to check it.
    explicit AesKey(const unsigned char* key) {
        if (!ok(BCryptOpenAlgorithmProvider(&m_algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0))) {
            // Keeps the destructor from closing a provider that never opened.
            m_algorithm = nullptr;
            return;
        }
        const wchar_t* mode = BCRYPT_CHAIN_MODE_CBC;
        // The size is in bytes and includes the terminating null. The mode is set before the key
        // is made, because the key takes it over from the provider.
        if (!ok(BCryptSetProperty(m_algorithm, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(mode)),
                                  static_cast<ULONG>((wcslen(mode) + 1) * sizeof(wchar_t)), 0)))
            return;
        // With no buffer given for the key object, CNG allocates it and BCryptDestroyKey frees it.
        if (!ok(BCryptGenerateSymmetricKey(m_algorithm, &m_key, nullptr, 0, const_cast<PUCHAR>(key),
                                           static_cast<ULONG>(kKeyLength), 0)))
            m_key = nullptr;
    }
    ~AesKey() {
        // The key goes before the provider it was made from.
        if (m_key) BCryptDestroyKey(m_key);
        if (m_algorithm) BCryptCloseAlgorithmProvider(m_algorithm, 0);
    }
    // A copy would close the same handles a second time.
    AesKey(const AesKey&) = delete;
    AesKey& operator=(const AesKey&) = delete;
    BCRYPT_KEY_HANDLE get() const { return m_key; }

private:
    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    BCRYPT_KEY_HANDLE m_key = nullptr;
};

bool run(bool encrypting, const unsigned char* key, const unsigned char* iv, const unsigned char* in,
         std::size_t length, unsigned char* out, std::size_t capacity, std::size_t& written) {
    // Set first, so every failing return leaves it at 0.
    written = 0;
    // Padding adds 1 to 16 bytes: 20 become 32, and 32 become 48. The first test also keeps length
    // + kBlockLength from wrapping in the second. Decrypting is held to the same room, though its
    // result is shorter.
    if (length > static_cast<std::size_t>(ULONG_MAX) - kBlockLength || capacity < length + kBlockLength) return false;
    AesKey aes(key);
    if (!aes.get()) return false;
    // CNG updates the vector it is given: it works on a copy.
    unsigned char vector[kIvLength];
    std::memcpy(vector, iv, kIvLength);
    ULONG result = 0;
    const auto n = static_cast<ULONG>(length);
    // Clamped because a plain cast would drop the high bits of a larger capacity.
    const auto room = static_cast<ULONG>(capacity > ULONG_MAX ? ULONG_MAX : capacity);
    // A null input with length 0 is still a text: CNG wants a pointer either way.
    unsigned char none = 0;
    PUCHAR input = in ? const_cast<PUCHAR>(in) : &none;
    const NTSTATUS status =
        encrypting ? BCryptEncrypt(aes.get(), input, n, nullptr, vector, static_cast<ULONG>(kIvLength), out, room,
                                   &result, BCRYPT_BLOCK_PADDING)
                   : BCryptDecrypt(aes.get(), input, n, nullptr, vector, static_cast<ULONG>(kIvLength), out, room,
                                   &result, BCRYPT_BLOCK_PADDING);
    // Before the status check, so the copy is cleared on failure too.
    wipe(vector, sizeof vector);
    if (!ok(status)) return false;
    written = result;
    return true;
}

}  // namespace

bool randomBytes(unsigned char* bytes, std::size_t length) {
    // Refused, since the cast would cut the length and leave the rest of the buffer unfilled while
    // reporting success.
    if (length > static_cast<std::size_t>(ULONG_MAX)) return false;
    // The null algorithm handle is allowed only together with this flag.
    return ok(BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(length), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool encrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* text, std::size_t length,
             unsigned char* out, std::size_t capacity, std::size_t& written) {
    return run(true, key, iv, text, length, out, capacity, written);
}

bool decrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* ciphertext,
             std::size_t length, unsigned char* out, std::size_t capacity, std::size_t& written) {
    return run(false, key, iv, ciphertext, length, out, capacity, written);
}

void wipe(void* bytes, std::size_t length) {
    // Null is accepted and does nothing.
    if (bytes) SecureZeroMemory(bytes, length);
}

}  // namespace varnel::cipher
#endif
