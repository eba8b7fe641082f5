#include "util/securestring.h"

#include <climits>
#include <cstring>
#include <memory>

#include "util/cipher.h"

namespace varnel {
namespace {

constexpr std::int32_t kStateEmpty = 1;
constexpr std::int32_t kStateEncrypted = 0;
// Room for the padding block and then some, so the cipher never writes past the buffer.
constexpr std::size_t kCiphertextSlack = 32;
static_assert(kCiphertextSlack >= cipher::kBlockLength);
constexpr unsigned char kFillByte = 0xFF;

void wipeAndFree(unsigned char*& buffer, std::size_t length) {
    if (!buffer) return;
    cipher::wipe(buffer, length);
    delete[] buffer;
    buffer = nullptr;
}

unsigned char* allocateFilled(std::size_t length) {
    auto* buffer = new unsigned char[length];
    std::memset(buffer, kFillByte, length);
    return buffer;
}

// The key lives only while one encryption runs and is zero-filled before its memory goes back.
class KeyBuffer {
public:
    KeyBuffer() : m_bytes(allocateFilled(kSecureStringKeyLength)) {}
    ~KeyBuffer() { wipeAndFree(m_bytes, kSecureStringKeyLength); }
    KeyBuffer(const KeyBuffer&) = delete;
    KeyBuffer& operator=(const KeyBuffer&) = delete;
    unsigned char* data() { return m_bytes; }

private:
    unsigned char* m_bytes;
};

}  // namespace

SecureStringData::SecureStringData()
    : state(kStateEmpty), iv(nullptr), ivLength(0), ciphertext(nullptr), ciphertextLength(0), ciphertextCapacity(0) {}

SecureStringData::~SecureStringData() {
    wipeAndFree(ciphertext, ciphertextCapacity);
    wipeAndFree(iv, ivLength);
}

void EncryptSecureString(SecureStringData& holder, const char* text, std::size_t length) {
    if (!text) return;
    // Encrypted only once the new ciphertext is there: a step that fails or throws on the way leaves
    // a holder that says it has nothing usable.
    holder.state = kStateEmpty;
    if (length == 0) return;

    KeyBuffer key;
    const bool haveKey = fillSecureStringKey(key.data(), kSecureStringKeyLength);

    wipeAndFree(holder.iv, holder.ivLength);
    holder.ivLength = 0;
    holder.iv = allocateFilled(kSecureStringIvLength);
    holder.ivLength = kSecureStringIvLength;
    // A predictable vector would undo CBC's protection: no random bytes, no encryption.
    const bool haveIv = cipher::randomBytes(holder.iv, kSecureStringIvLength);

    wipeAndFree(holder.ciphertext, holder.ciphertextCapacity);
    holder.ciphertextCapacity = 0;
    holder.ciphertextLength = 0;
    // The cipher counts in int; a text it cannot take is not encrypted at all.
    if (length > static_cast<std::size_t>(INT_MAX) - kCiphertextSlack) return;
    holder.ciphertext = allocateFilled(length + kCiphertextSlack);
    holder.ciphertextCapacity = length + kCiphertextSlack;
    holder.ciphertextLength = holder.ciphertextCapacity;

    std::size_t written = 0;
    const bool encrypted = haveKey && haveIv &&
                           cipher::encrypt(key.data(), holder.iv, reinterpret_cast<const unsigned char*>(text), length,
                                           holder.ciphertext, holder.ciphertextCapacity, written);
    if (!encrypted) return;
    holder.ciphertextLength = written;
    holder.state = kStateEncrypted;
}

VarnelUnified::SecureString MakeSecureString(const char* text, std::size_t length) {
    auto holder = std::make_shared<SecureStringData>();
    EncryptSecureString(*holder, text, length);
    return holder;
}

}  // namespace varnel
