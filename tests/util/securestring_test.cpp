// The secure string the module wraps numbers in: what a holder keeps, and that the telephony side
// gets the number back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/services/securestring.h"
#include "util/securestring.h"

namespace {

// Texts are at least three bytes long, so random bytes hold them by chance about never.
bool holds(const unsigned char* buffer, std::size_t length, const std::string& text) {
    // A missing buffer or an empty text counts as not held. Without the check, std::search would
    // find an empty text at the start of any non-empty buffer.
    if (!buffer || text.empty() || length < text.size()) return false;
    const auto* begin = reinterpret_cast<const char*>(buffer);
    return std::search(begin, begin + length, text.begin(), text.end()) != begin + length;
}

// A null buffer becomes an empty vector, so holders without data can be compared too.
std::vector<unsigned char> bytes(const unsigned char* buffer, std::size_t length) {
    return buffer ? std::vector<unsigned char>(buffer, buffer + length) : std::vector<unsigned char>{};
}

TEST(SecureStringTest, HolderKeepsOnlyCiphertextOfTheRightSize) {
    // The ciphertext length is the text rounded up to the next full block, with a whole block
    // added when it already fits: 3 gives 16, 16 gives 32, 40 gives 48. The capacity is the text
    // length plus 32, so 3 gives 35 and 40 gives 72. An empty text gets no buffers and state 1.
    const struct {
        const char* name;
        std::string text;
        std::int32_t state;
        std::size_t ivLength;
        std::size_t ciphertextLength;
        std::size_t capacity;
    } kCases[] = {
        {"empty", "", 1, 0, 0, 0},
        {"three characters", "112", 0, 16, 16, 35},
        {"five characters", "12345", 0, 16, 16, 37},
        {"one block exactly", "+49301234567890a", 0, 16, 32, 48},
        {"two blocks and a bit", "sip:someone.with.a.long.name@example.com", 0, 16, 48, 72},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto holder = varnel::MakeSecureString(c.text);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->state, c.state);
        EXPECT_EQ(holder->ivLength, c.ivLength);
        EXPECT_EQ(holder->iv != nullptr, c.ivLength != 0);
        EXPECT_EQ(holder->ciphertextLength, c.ciphertextLength);
        EXPECT_EQ(holder->ciphertextCapacity, c.capacity);
        EXPECT_EQ(holder->ciphertext != nullptr, c.capacity != 0);
        EXPECT_FALSE(holds(holder->iv, holder->ivLength, c.text));
        // Searches the whole capacity, not just the ciphertext length, so plain text left behind
        // in the spare bytes would be found as well.
        EXPECT_FALSE(holds(holder->ciphertext, holder->ciphertextCapacity, c.text));
        const auto revealed = client::revealSecureString(holder);
        if (c.state == 0) {
            ASSERT_TRUE(revealed.has_value());
            EXPECT_EQ(*revealed, c.text);
        } else {
            EXPECT_FALSE(revealed.has_value()) << "an empty holder gives the telephony side nothing";
        }
    }
}

TEST(SecureStringTest, NullTextLeavesANewHolderEmpty) {
    // The length 5 comes with a null text and must not lead to a read; the result is the same as
    // for an empty text.
    const auto holder = varnel::MakeSecureString(nullptr, 5);
    EXPECT_EQ(holder->state, 1);
    EXPECT_EQ(holder->iv, nullptr);
    EXPECT_EQ(holder->ciphertext, nullptr);
    EXPECT_FALSE(client::revealSecureString(holder).has_value());
}

TEST(SecureStringTest, EveryHolderGetsAFreshInitialisationVector) {
    const auto first = varnel::MakeSecureString("12345");
    const auto second = varnel::MakeSecureString("12345");
    EXPECT_NE(bytes(first->iv, first->ivLength), bytes(second->iv, second->ivLength));
    EXPECT_NE(bytes(first->ciphertext, first->ciphertextLength), bytes(second->ciphertext, second->ciphertextLength))
        << "the same number must not give the same ciphertext twice";
    // Both still decrypt, although their vectors differ, because each holder carries its own
    // vector along with the ciphertext.
    EXPECT_EQ(client::revealSecureString(first), "12345");
    EXPECT_EQ(client::revealSecureString(second), "12345");
}

TEST(SecureStringTest, EncryptingAgainReplacesTheOldText) {
    varnel::SecureStringData holder;
    varnel::EncryptSecureString(holder, "+4930111", 8);
    // Copied now, because the next encryption replaces the holder's vector.
    const auto firstIv = bytes(holder.iv, holder.ivLength);
    varnel::EncryptSecureString(holder, "+4930222222222222222", 20);
    EXPECT_EQ(holder.state, 0);
    EXPECT_NE(bytes(holder.iv, holder.ivLength), firstIv);
    // 20 characters plus 32 give 52 bytes of room, and 20 rounds up to two blocks, 32 bytes.
    EXPECT_EQ(holder.ciphertextCapacity, 52u);
    EXPECT_EQ(holder.ciphertextLength, 32u);
    // The holder is not shared yet; the telephony side reads it through a non-owning reference.
    const VarnelUnified::SecureString view(&holder, [](varnel::SecureStringData*) {});
    // The view points at the holder itself, so it shows the new text here and the emptied state
    // further down without being made again.
    EXPECT_EQ(client::revealSecureString(view), "+4930222222222222222");

    varnel::EncryptSecureString(holder, "", 0);
    EXPECT_EQ(holder.state, 1) << "an empty text leaves nothing usable";
    EXPECT_FALSE(client::revealSecureString(view).has_value());
}

TEST(SecureStringTest, TheTelephonySideRefusesWhatIsNotAnEncryptedNumber) {
    EXPECT_FALSE(client::revealSecureString(nullptr).has_value());
    auto holder = varnel::MakeSecureString("12345");
    // Only the state changes and the buffers stay as they were, so the refusal can come from
    // nothing but the state.
    holder->state = 1;
    EXPECT_FALSE(client::revealSecureString(holder).has_value()) << "state 1 means the ciphertext is not meaningful";
    holder->state = 0;
    // For five characters the capacity is 37, so 38 is the smallest length that goes past the
    // buffer. The state is back at 0, which leaves the length as the only reason to refuse.
    holder->ciphertextLength = holder->ciphertextCapacity + 1;
    EXPECT_FALSE(client::revealSecureString(holder).has_value()) << "a length past the buffer is not read";
    // Puts back the true length, one block for five characters, before the holder is destroyed.
    holder->ciphertextLength = 16;
}

}  // namespace
