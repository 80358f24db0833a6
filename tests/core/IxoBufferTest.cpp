// The owned byte block.
#include "engine/core/IxoBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Copies the block into a vector so that one EXPECT_EQ compares length and contents together.
std::vector<uint8_t> bytesOf(const IxoBuffer& buffer)
{
    // Null data gives an empty vector without looking at size(), so no range is built from a null
    // pointer.
    if (buffer.data() == nullptr)
        return {};
    return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.size());
}

} // namespace

TEST(IxoBuffer, ConstructionCopiesOrStaysEmpty)
{
    const uint8_t source[] = {1, 2, 3};
    IxoBuffer     copy(3, source);
    EXPECT_EQ(bytesOf(copy), (std::vector<uint8_t>{1, 2, 3}));
    // A different address shows that the constructor made its own copy instead of keeping the
    // caller's array.
    EXPECT_NE(copy.data(), source);

    // A null source overrides the positive size: the result is an empty buffer of size 0, not an
    // unfilled one of size 3.
    IxoBuffer fromNull(3, nullptr);
    EXPECT_TRUE(fromNull.empty());
    EXPECT_EQ(fromNull.size(), 0);

    for (int32_t size : {0, -5}) {
        IxoBuffer none(size);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(none.size(), 0);
    }
    IxoBuffer some(16);
    EXPECT_FALSE(some.empty());
    EXPECT_EQ(some.size(), 16);
}

// Each bit flips, so 0x7F (0111 1111) becomes 0x80 (1000 0000), and a second pass flips it back.
// An empty buffer must accept the call too.
TEST(IxoBuffer, InvertComplementsEveryByteAndTwiceRestores)
{
    const uint8_t source[] = {0x00, 0x7F, 0xFF};
    IxoBuffer     buffer(3, source);
    buffer.invert();
    EXPECT_EQ(bytesOf(buffer), (std::vector<uint8_t>{0xFF, 0x80, 0x00}));
    buffer.invert();
    EXPECT_EQ(bytesOf(buffer), (std::vector<uint8_t>{0x00, 0x7F, 0xFF}));

    IxoBuffer empty;
    empty.invert();
    EXPECT_TRUE(empty.empty());
}

TEST(IxoBuffer, ResizeKeepsContentsAndZeroEmpties)
{
    const uint8_t source[] = {9, 8, 7, 6};
    IxoBuffer     buffer(4, source);
    buffer.resize(2);
    EXPECT_EQ(bytesOf(buffer), (std::vector<uint8_t>{9, 8}));
    // Growing from 2 to 64 has to keep the first two bytes. The other 62 are not compared, so
    // their values are left open.
    buffer.resize(64);
    EXPECT_EQ(buffer.size(), 64);
    EXPECT_EQ(buffer.data()[0], 9);
    EXPECT_EQ(buffer.data()[1], 8);
    buffer.resize(0);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.size(), 0);
    buffer.resize(3); // an empty buffer can grow again
    EXPECT_EQ(buffer.size(), 3);
}

TEST(IxoBuffer, RequestBufferReplacesTheBlock)
{
    IxoBuffer buffer(8);
    buffer.requestBuffer(32);
    EXPECT_EQ(buffer.size(), 32);
    // A negative request drops the 32-byte block instead of leaving it in place.
    buffer.requestBuffer(-1);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.size(), 0);
}

TEST(IxoBuffer, SetStringGrowsButNeedsABlockAndAText)
{
    // With no block to write into, the text is ignored and nothing is allocated, unlike the
    // two-byte buffer below, which grows.
    IxoBuffer empty;
    empty.setString("abc");
    EXPECT_TRUE(empty.empty());

    IxoBuffer small(2);
    small.setString("longer text");
    // The 11 characters plus the terminating null make 12 bytes.
    EXPECT_EQ(small.size(), 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(small.data()), "longer text");

    IxoBuffer large(32);
    large.setString("hi");
    EXPECT_EQ(large.size(), 32); // never shrinks
    EXPECT_STREQ(reinterpret_cast<const char*>(large.data()), "hi");
    // A null text is ignored, so the earlier contents stay.
    large.setString(nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(large.data()), "hi");
}

// Under the leak checker this also shows that attach frees the block it replaces.
TEST(IxoBuffer, AttachTakesTheBlockAndFreesTheOldOne)
{
    IxoBuffer buffer(100);
    // Comes from malloc and is not freed in this test, because attach hands it to the buffer.
    uint8_t*  block = static_cast<uint8_t*>(std::malloc(5));
    std::memcpy(block, "\x01\x02\x03\x04\x05", 5);
    buffer.attach(block, 5);
    EXPECT_EQ(buffer.data(), block);
    EXPECT_EQ(bytesOf(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    buffer.attach(block, 5); // its own block again: kept, not freed
    EXPECT_EQ(buffer.data(), block);
    EXPECT_EQ(buffer.data()[4], 5);

    // A null block empties the buffer, and the size of 10 passed with it is ignored.
    buffer.attach(nullptr, 10);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.size(), 0);
}
