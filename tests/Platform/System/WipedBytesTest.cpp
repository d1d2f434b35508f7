// Key bytes are gone from their memory once they are dropped.
#include "Platform/System/WipedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

TEST(WipedBytesTest, TheBytesAreZeroOnceDropped)
{
    using TKey = TWipedBytes<32>;
    // The key is built inside a buffer that outlives it, so its bytes can still be read after the
    // destructor call.
    alignas(TKey) unsigned char storage[sizeof(TKey)];
    TKey* key = new (storage) TKey;
    std::fill(key->Span().begin(), key->Span().end(), std::uint8_t{0xA5});
    // Unless the nonzero fill reached every byte of the object, zeros found afterwards would prove
    // nothing.
    ASSERT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0xA5; }));
    key->~TKey();
    EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0; }));
}
