// The big-endian memory reader: values, blocks, strings, positioning and reads past the end.
#include "rules/format/KorPloMemoryReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the big-endian reader through a table of byte blocks, each paired with a lambda holding its
// expectations. The loop copies a case's bytes into a heap block of exactly their size, builds a
// new reader on it and hands that to the lambda. Within a lambda the order of the lines matters,
// because the read position carries over from one call to the next. Separate tests cover a null
// block, the route of bool and string-length reads through the virtual byte read, and the defaults
// of the base stream.
struct ReaderCase {
    const char*                              name;
    std::vector<uint8_t>                     bytes;
    std::function<void(KorPloMemoryReader&)> check;
};

// Room for a copied string, its NUL and a guard byte that must stay untouched.
struct Text {
    // Larger than the biggest capacity passed below, 256, so a faulty copy would still land inside
    // the array.
    char chars[300];
    Text() { std::memset(chars, '#', sizeof chars); }
};

} // namespace

TEST(KorPloMemoryReader, ReadsAndEdgeCases)
{
    const ReaderCase cases[] = {
        {"u32 and two u16",
         {0x12, 0x34, 0x56, 0x78},
         [](KorPloMemoryReader& r) {
             // The first byte is the most significant. Rewinding then reads the same four bytes as
             // two halves, 0x1234 and 0x5678.
             EXPECT_EQ(r.readU32(), 0x12345678u);
             r.rewind();
             EXPECT_EQ(r.readU16(), 0x1234u);
             EXPECT_EQ(r.readU16(), 0x5678u);
             EXPECT_EQ(r.position(), 4u);
             // A read at the end gives 0 and consumes nothing, so the position stays at 4.
             EXPECT_EQ(r.readU8(), 0u);
             EXPECT_EQ(r.position(), 4u);
         }},
        {"signed partners",
         {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD},
         [](KorPloMemoryReader& r) {
             // The seven bytes split as 1 + 2 + 4: 0xFF is -1, 0xFFFE is -2 and 0xFFFFFFFD is -3.
             EXPECT_EQ(r.readS8(), -1);
             EXPECT_EQ(r.readS16(), -2);
             EXPECT_EQ(r.readS32(), -3);
             r.rewind();
             EXPECT_EQ(r.readU8(), 255u);
             EXPECT_EQ(r.readU16(), 0xFFFEu);
             EXPECT_EQ(r.readU32(), 0xFFFFFFFDu);
         }},
        {"float",
         {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x49, 0x0F, 0xDB, 0x3F},
         [](KorPloMemoryReader& r) {
             EXPECT_EQ(r.readFloat(), 1.0f);
             // 0xC0490FDB is the single-precision value nearest to minus pi. One byte is left
             // after it, too few for a third float, so the next read gives 0 and the position
             // stays at 8.
             EXPECT_EQ(r.readFloat(), -3.14159274f);
             EXPECT_EQ(r.readFloat(), 0.0f);
             EXPECT_EQ(r.position(), 8u);
         }},
        {"bool",
         {0x00, 0x01, 0x80},
         [](KorPloMemoryReader& r) {
             EXPECT_FALSE(r.readBool());
             EXPECT_TRUE(r.readBool());
             // 0x80 has its lowest bit clear and still reads as true, so bit 0 alone does not
             // decide.
             EXPECT_TRUE(r.readBool());
             EXPECT_FALSE(r.readBool());
             EXPECT_EQ(r.position(), 3u);
         }},
        {"3-byte block: no partial value",
         {0x0A, 0x0B, 0x0C},
         [](KorPloMemoryReader& r) {
             // Four bytes are wanted and three remain: the result is 0, not 0x0A0B0C. The position
             // does not move, which is why the byte reads below still get all three values.
             EXPECT_EQ(r.readU32(), 0u);
             EXPECT_EQ(r.readS32(), 0);
             EXPECT_EQ(r.readFloat(), 0.0f);
             EXPECT_EQ(r.position(), 0u);
             EXPECT_EQ(r.readU8(), 0x0Au);
             EXPECT_EQ(r.readU8(), 0x0Bu);
             EXPECT_EQ(r.readU8(), 0x0Cu);
             EXPECT_EQ(r.readU8(), 0u);
             EXPECT_EQ(r.readS16(), 0);
             EXPECT_EQ(r.position(), 3u);
         }},
        {"1-byte block: u16",
         {0x7F},
         [](KorPloMemoryReader& r) {
             EXPECT_EQ(r.readU16(), 0u);
             EXPECT_EQ(r.position(), 0u);
             EXPECT_EQ(r.length(), 1u);
         }},
        {"block reads",
         {1, 2, 3},
         [](KorPloMemoryReader& r) {
             // The 9s are markers: a refused read must leave them in place, and a 3-byte read must
             // not touch the fourth.
             uint8_t out[4] = {9, 9, 9, 9};
             EXPECT_FALSE(r.readBytes(out, 4));
             EXPECT_EQ(r.position(), 0u);
             EXPECT_EQ(out[0], 9);
             // Zero bytes can be read at any point here, and the position stays at 0 for the full
             // read that follows.
             EXPECT_TRUE(r.readBytes(out, 0));
             EXPECT_TRUE(r.readBytes(out, 3));
             EXPECT_EQ(out[2], 3);
             EXPECT_EQ(out[3], 9);
             EXPECT_FALSE(r.readBytes(out, 1));
             EXPECT_EQ(r.position(), 3u);
         }},
        {"alloc of length 0 gives null",
         {0x00},
         [](KorPloMemoryReader& r) {
             // Null stands for an empty string as well as for a cut one. The position is 1 in this
             // case and in the next, so it does not tell them apart either.
             EXPECT_EQ(r.readString8Alloc(), nullptr);
             EXPECT_EQ(r.position(), 1u);
         }},
        {"alloc of a cut string keeps its length byte consumed",
         {0x03, 'a', 'b'},
         [](KorPloMemoryReader& r) {
             EXPECT_EQ(r.readString8Alloc(), nullptr);
             EXPECT_EQ(r.position(), 1u);
         }},
        {"alloc reads whole strings",
         {0x02, 'h', 'i', 0x00, 0x03, 'a', 'b', 'c'},
         [](KorPloMemoryReader& r) {
             std::unique_ptr<char[]> a = r.readString8Alloc();
             ASSERT_NE(a, nullptr);
             EXPECT_STREQ(a.get(), "hi");
             // This string has a two-byte length, 0x00 0x03. The position ends at 1 + 2 + 2 + 3 =
             // 8, and the terminating NUL is added by the reader, as the block holds none.
             std::unique_ptr<char[]> b = r.readString16Alloc();
             ASSERT_NE(b, nullptr);
             EXPECT_STREQ(b.get(), "abc");
             EXPECT_EQ(r.position(), 8u);
         }},
        {"string8 needs capacity bytes, not L",
         {0x02, 'o', 'k', 0, 0, 0},
         [](KorPloMemoryReader& r) {
             Text t;
             // Five bytes remain after the length byte, fewer than the capacity of 256, so the
             // call fails although the string itself is only 2 long. The length byte stays
             // consumed and the buffer is untouched.
             EXPECT_FALSE(r.readString8(t.chars, 256));
             EXPECT_EQ(r.position(), 1u);
             EXPECT_EQ(t.chars[0], '#');
             r.rewind();
             // Capacity 5 equals what remains, which is enough. The position moves by the string's
             // length, 1 + 2 = 3, not by the capacity.
             EXPECT_TRUE(r.readString8(t.chars, 5));
             EXPECT_STREQ(t.chars, "ok");
             EXPECT_EQ(r.position(), 3u);
         }},
        {"string8 copies at most capacity and passes the end",
         {0x05, 'a', 'b', 'c', 'd', 'e'},
         [](KorPloMemoryReader& r) {
             Text t;
             // Two of the five characters are copied and the NUL goes to index 2, so the
             // destination needs capacity + 1 bytes. The position still passes the whole string, 1
             // + 5 = 6.
             EXPECT_TRUE(r.readString8(t.chars, 2));
             EXPECT_STREQ(t.chars, "ab");
             EXPECT_EQ(t.chars[3], '#');
             EXPECT_EQ(r.position(), 6u);
             r.rewind();
             r.skip(3); // at the 'c'; length byte 'c' (99) runs far past the end
             // Two bytes remain after the length byte and the capacity is 2, so the copy succeeds.
             // The advance by 99 is not clamped to the block.
             EXPECT_TRUE(r.readString8(t.chars, 2));
             EXPECT_STREQ(t.chars, "de");
             EXPECT_EQ(r.position(), 4u + 99u);
             // Past the end everything reads as the end.
             EXPECT_EQ(r.readU8(), 0u);
             EXPECT_EQ(r.readU32(), 0u);
             EXPECT_FALSE(r.readBytes(t.chars, 1));
             EXPECT_FALSE(r.readString8(t.chars, 1));
             EXPECT_EQ(r.readString16Alloc(), nullptr);
             EXPECT_EQ(r.position(), 103u);
             EXPECT_TRUE(r.readString8(t.chars, 0)); // capacity 0 needs nothing to remain
             EXPECT_STREQ(t.chars, "");
             // The step back counts from the unclamped position: 103 - 100 = 3. From there a skip
             // of 200 stops at the end, 6.
             r.seekBack(100);
             EXPECT_EQ(r.position(), 3u);
             r.skip(200);
             EXPECT_EQ(r.position(), 6u);
             // Any skip from past the end, even of nothing, lands on the end.
             r.seekBack(3);
             EXPECT_TRUE(r.readString8(t.chars, 2));
             EXPECT_EQ(r.position(), 4u + 99u);
             r.skip(0);
             EXPECT_EQ(r.position(), 6u);
         }},
        {"string16 needs L bytes and advances past them",
         {0x00, 0x03, 'a', 'b', 'c', 0x00, 0x04, 'x'},
         [](KorPloMemoryReader& r) {
             Text t;
             EXPECT_TRUE(r.readString16(t.chars, 2));
             EXPECT_STREQ(t.chars, "ab");
             EXPECT_EQ(r.position(), 5u);
             // The length says 4 but one byte remains, so the call fails with its two length bytes
             // consumed, 5 + 2 = 7.
             EXPECT_FALSE(r.readString16(t.chars, 10));
             EXPECT_EQ(r.position(), 7u);
             EXPECT_EQ(r.readString16Alloc(), nullptr); // a 1-byte length is no length
             EXPECT_EQ(r.position(), 7u);
         }},
        {"seekBack and skip clamp",
         {0, 1, 2, 3, 4, 5, 6, 7},
         [](KorPloMemoryReader& r) {
             r.skip(4);
             // Going back 10 from 4 stops at 0 instead of wrapping round to a huge unsigned
             // position.
             r.seekBack(10);
             EXPECT_EQ(r.position(), 0u);
             r.skip(4);
             r.skip(10);
             EXPECT_EQ(r.position(), 8u);
             r.seekBack(3);
             EXPECT_EQ(r.readU8(), 5u);
             // The position is 6 here. A plain 32-bit sum with 0xFFFFFFFF would wrap to 5 and move
             // backwards; the skip must end at 8.
             r.skip(0xFFFFFFFFu);
             EXPECT_EQ(r.position(), 8u);
             r.rewind();
             EXPECT_EQ(r.position(), 0u);
         }},
        {"empty block",
         {},
         [](KorPloMemoryReader& r) {
             Text t;
             EXPECT_EQ(r.readU8(), 0u);
             // No length byte reads as length 0, and capacity 0 needs nothing to remain.
             EXPECT_TRUE(r.readString8(t.chars, 0));
             EXPECT_STREQ(t.chars, "");
             // With capacity 1 a byte would have to remain, even though the missing length reads
             // as 0.
             EXPECT_FALSE(r.readString8(t.chars, 1));
             EXPECT_EQ(r.length(), 0u);
         }},
    };
    for (const ReaderCase& c : cases) {
        // Adds the case name to failure messages; the expectations sit in lambdas, so a line alone
        // would not name the case.
        SCOPED_TRACE(c.name);
        // A copy with no spare room after it, so the sanitizer sees any read past the end.
        std::unique_ptr<uint8_t[]> block(new uint8_t[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), block.get());
        // For the empty case the array has size 0 but its pointer is not null, so that case
        // differs from the null block tested below.
        KorPloMemoryReader reader(block.get(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(reader.position(), 0u);
        c.check(reader);
    }
}

TEST(KorPloMemoryReader, ANullBlockReadsAsEmpty)
{
    // The null pointer overrides the length of 100 that comes with it.
    KorPloMemoryReader reader(nullptr, 100);
    EXPECT_EQ(reader.length(), 0u);
    EXPECT_EQ(reader.readU32(), 0u);
    EXPECT_EQ(reader.readString8Alloc(), nullptr);
}

namespace {

// Counts the bytes taken through readU8, to show that bool and string reads go through it.
class CountingReader : public KorPloMemoryReader {
public:
    using KorPloMemoryReader::KorPloMemoryReader;
    uint8_t readU8() override
    {
        // Counts the call before passing it on, so a read at the end would count too.
        ++mU8Reads;
        return KorPloMemoryReader::readU8();
    }
    int mU8Reads = 0;
};

} // namespace

TEST(KorPloMemoryReader, BoolAndString8LengthsGoThroughTheVirtualByteRead)
{
    // The 1 is the bool and the 0 is the string length. An empty string takes nothing further, so
    // 'x' stays unread and the count is 2.
    const uint8_t  bytes[] = {1, 0, 'x'};
    CountingReader reader(bytes, sizeof bytes);
    EXPECT_TRUE(reader.readBool());
    EXPECT_EQ(reader.readString8Alloc(), nullptr);
    EXPECT_EQ(reader.mU8Reads, 2);
}

TEST(KorPloInputStream, DefaultsGiveZeroAndReportBlockReadsAsDone)
{
    KorPloInputStream stream;
    char              text[4] = "abc";
    EXPECT_EQ(stream.readU32(), 0u);
    EXPECT_EQ(stream.readS8(), 0);
    EXPECT_EQ(stream.readFloat(), 0.0f);
    EXPECT_FALSE(stream.readBool());
    // The base class answers true without writing, so the buffer still holds "abc" afterwards.
    // With this class, true does not mean that data arrived.
    EXPECT_TRUE(stream.readBytes(text, 3));
    EXPECT_TRUE(stream.readString8(text, 3));
    EXPECT_TRUE(stream.readString16(text, 3));
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(stream.readString8Alloc(), nullptr);
    EXPECT_EQ(stream.readString16Alloc(), nullptr);
    stream.skip(5);
    EXPECT_EQ(stream.length(), 0u);
}
