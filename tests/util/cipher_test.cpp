/*
 * Checks the module's AES-256-CBC functions against fixed test vectors in both directions, then
 * their refusals and the random source. One table of texts and ciphertexts drives both the
 * encryption and the decryption test, so a new entry is tried both ways. The functions write into
 * a buffer of the caller's and report the bytes used through their last argument, and the tests
 * cut the buffer to that length before comparing.
 */
#include "util/cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace cipher = varnel::cipher;

// Reads two hex digits per byte. A single digit left at the end is dropped, so "0a1" gives the one
// byte 0x0a.
std::vector<unsigned char> bytes(const std::string& hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}
std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The key and vector of the AES-256-CBC example of NIST SP 800-38A (F.2.5).
const std::vector<unsigned char> kKey = bytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
// A fixed vector is right only here, where the output must match known bytes.
const std::vector<unsigned char> kIv = bytes("000102030405060708090a0b0c0d0e0f");

struct Vector {
    const char* name;
    std::vector<unsigned char> text;
    std::vector<unsigned char> ciphertext;
};

// The first four blocks are NIST's; the padding blocks and the short texts are what the other
// platform's cipher wrote for the same key and vector, so each side decrypts what the other encrypted.
std::vector<Vector> vectors() {
    // Padding always adds 1 to 16 bytes, so an empty text still gives one block, 15 bytes give 16,
    // and 16 bytes give 32.
    return {
        {"NIST example, four blocks",
         bytes("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
               "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"),
         bytes("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
               "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"
               "3f461796d6b0d6b2e0c2a72b4d80e644")},
        {"empty", {}, bytes("7e9248e5d829ca7593f0c549db2f5b8c")},
        {"one byte", bytesOf("a"), bytes("0ad0834b56f4b1cafb4ccdddd29ba721")},
        {"phone number", bytesOf("+441632960961"), bytes("c9caf2f47851341774192df91967db6f")},
        {"a byte short of a block", bytesOf("0123456789abcde"), bytes("84c475ded8232dd965502bb7084dbcb1")},
        {"one block", bytesOf("0123456789abcdef"),
         bytes("af7982f678f498be053f0ec06bc547caf81dab9022f1009991cdf5a02a864a5d")},
        {"a byte past a block", bytesOf("0123456789abcdefg"),
         bytes("af7982f678f498be053f0ec06bc547cab200447bb7e3f52415bfa8a9a5a4fb5f")},
    };
}

TEST(CipherTest, EncryptsToTheSameBytesOnEveryPlatform) {
    for (const auto& v : vectors()) {
        SCOPED_TRACE(v.name);
        // One block more than the text is enough room for any padding. The filler 0xEE makes bytes
        // that were counted but never written stand out.
        std::vector<unsigned char> out(v.text.size() + cipher::kBlockLength, 0xEE);
        std::size_t written = 0;
        ASSERT_TRUE(cipher::encrypt(kKey.data(), kIv.data(), v.text.data(), v.text.size(), out.data(), out.size(),
                                    written));
        out.resize(written);
        EXPECT_EQ(out, v.ciphertext);
    }
}

TEST(CipherTest, DecryptsWhatTheOtherPlatformEncrypted) {
    for (const auto& v : vectors()) {
        SCOPED_TRACE(v.name);
        std::vector<unsigned char> out(v.ciphertext.size() + cipher::kBlockLength, 0xEE);
        std::size_t written = 0;
        ASSERT_TRUE(cipher::decrypt(kKey.data(), kIv.data(), v.ciphertext.data(), v.ciphertext.size(), out.data(),
                                    out.size(), written));
        out.resize(written);
        EXPECT_EQ(out, v.text);
    }
}

TEST(CipherTest, RefusesWhatItCannotDoRight) {
    const auto text = bytesOf("+441632960961");
    std::vector<unsigned char> out(64);
    // Starts at a value no call here would give, so the check for 0 below shows that a refused
    // call resets it.
    std::size_t written = 99;
    // Too little room for the padding block.
    EXPECT_FALSE(cipher::encrypt(kKey.data(), kIv.data(), text.data(), text.size(), out.data(), text.size(), written));
    EXPECT_EQ(written, 0u);
    const auto ciphertext = bytes("c9caf2f47851341774192df91967db6f");
    std::vector<unsigned char> plain(64);
    // Not whole blocks.
    EXPECT_FALSE(cipher::decrypt(kKey.data(), kIv.data(), ciphertext.data(), 15, plain.data(), plain.size(), written));
}

// Both arrays start as zeros, so a source that reported success without writing anything would
// leave them equal and fail. Two real draws of 16 bytes match with a chance of 1 in 2^128.
TEST(CipherTest, RandomBytesDiffer) {
    unsigned char a[16] = {};
    unsigned char b[16] = {};
    ASSERT_TRUE(cipher::randomBytes(a, sizeof a));
    ASSERT_TRUE(cipher::randomBytes(b, sizeof b));
    EXPECT_NE(std::vector<unsigned char>(a, a + 16), std::vector<unsigned char>(b, b + 16));
}

}  // namespace
