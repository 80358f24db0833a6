// The stored replay data: its header words, and stored bytes that lie about their lengths.
#include "rules/harness/qeReplayData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Checks the 20 header bytes literally, as five little-endian 32-bit words, and the stream through
// the round trip. The second word is the total size, 20 + 125 = 145.
TEST(qeReplayData, HeaderWordsAndRoundTrip)
{
    // A recorder that wrote 1,000 bits has written into 125 bytes: {9, 145, mode, seed, 125}.
    qeReplayData data;
    data.mode = 2;
    data.seed = 0xBEEF;
    data.stream.assign(125, 0x5A);
    const std::vector<uint8_t> bytes = data.bytes();
    ASSERT_EQ(bytes.size(), 145u);
    const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 20);
    EXPECT_EQ(header,
              (std::vector<uint8_t>{9, 0, 0, 0, 145, 0, 0, 0, 2, 0, 0, 0, 0xEF, 0xBE, 0, 0, 125, 0, 0, 0}));

    qeReplayData back;
    ASSERT_TRUE(back.parse(bytes.data(), bytes.size()));
    EXPECT_EQ(back.mode, 2u);
    EXPECT_EQ(back.seed, 0xBEEF);
    EXPECT_EQ(back.stream, data.stream);
}

TEST(qeReplayData, RefusesBytesThatDisagreeWithTheirHeader)
{
    qeReplayData data;
    data.stream.assign(10, 1);
    const std::vector<uint8_t> good = data.bytes();
    // Takes the bytes by value, so the good copy stays intact and calls can be nested to change
    // two words. The word is written low byte first.
    auto                       word = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<uint8_t>(v >> (8 * k));
        return b;
    };
    struct Case {
        const char*          name;
        std::vector<uint8_t> bytes;
        bool                 accepted;
    };
    // The good bytes have length 10 and total 30. Changing only the total to 31 breaks their
    // agreement; changing both to 11 and 31 keeps it but claims one byte more than is there. In
    // the wrapping case 20 + 0xFFFFFFF0 is 4 in 32 bits, so a 32-bit sum would match the stored
    // total.
    const Case cases[] = {
        {"as written", good, true},
        {"trailing bytes are not read",
         [&] {
             auto b = good;
             b.push_back(7);
             return b;
         }(),
         true},
        {"empty", {}, false},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 19), false},
        {"stream cut", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
        {"tag 8", word(good, 0, 8), false},
        {"total disagrees", word(good, 4, 31), false},
        {"length beyond the bytes", word(word(good, 16, 11), 4, 31), false},
        {"length wraps the total", word(word(good, 16, 0xFFFFFFF0u), 4, 4), false},
        {"longer than the stream area", word(word(good, 16, 0x1E001), 4, 0x1E015), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.bytes); // exact size, for the sanitizer build
        qeReplayData         parsed;
        EXPECT_EQ(parsed.parse(bytes.data(), bytes.size()), c.accepted);
        // The extra trailing byte must not end up in the stream either.
        if (c.accepted) {
            EXPECT_EQ(parsed.stream, data.stream);
        }
    }
    qeReplayData none;
    // The size given is that of a whole header, so a length check alone would not refuse the null
    // pointer.
    EXPECT_FALSE(none.parse(nullptr, 20));
}
