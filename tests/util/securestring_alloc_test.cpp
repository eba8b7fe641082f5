// The secure string when memory runs out: a holder never says "encrypted" without its ciphertext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "client/services/securestring.h"
#include "util/securestring.h"

namespace {

// Array allocations of this size fail once; 0 fails none. The holder's buffers are arrays, so this
// reaches exactly the allocation a test names by its size.
std::size_t g_failArrayOfSize = 0;

}  // namespace

void* operator new[](std::size_t size) {
    if (size != 0 && size == g_failArrayOfSize) {
        g_failArrayOfSize = 0;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(SecureStringAllocationTest, AFailedAllocationLeavesTheHolderUnencrypted) {
    constexpr std::size_t kSlack = 32;
    constexpr std::size_t kIvLength = 16;
    const struct {
        const char* name;
        std::size_t failing;
    } kCases[] = {
        {"the initialisation vector", kIvLength},
        {"the ciphertext", 20 + kSlack},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        varnel::SecureStringData holder;
        varnel::EncryptSecureString(holder, "+4930111", 8);
        ASSERT_EQ(holder.state, 0);
        g_failArrayOfSize = c.failing;
        EXPECT_THROW(varnel::EncryptSecureString(holder, "+4930222222222222222", 20), std::bad_alloc);
        g_failArrayOfSize = 0;
        EXPECT_EQ(holder.state, 1) << "no ciphertext, so nothing usable";
        const VarnelUnified::SecureString view(&holder, [](varnel::SecureStringData*) {});
        EXPECT_FALSE(client::revealSecureString(view).has_value());
        // The holder is still sound: the next encryption works and its end frees what it holds.
        varnel::EncryptSecureString(holder, "+4930333", 8);
        EXPECT_EQ(holder.state, 0);
        EXPECT_EQ(client::revealSecureString(view), "+4930333");
    }
}

}  // namespace
