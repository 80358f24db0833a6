// Tests of the match generator against vectors and an independent statement of its algorithm.
#include "rules/match/qeRandomState.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// The algorithm in its plainest form, kept apart from the engine's code: words in 32-bit
// arithmetic reduced mod 2^16, indices stepped down mod 17.
struct ReferenceGenerator {
    uint32_t        x[17];
    int             i, j;
    // Rotates a 16-bit value held in 32 bits. It needs v below 65536 and k from 1 to 15; the mask
    // drops what the left shift pushes past bit 15.
    static uint32_t rotl(uint32_t v, int k) { return ((v << k) | (v >> (16 - k))) & 0xFFFF; }
    explicit ReferenceGenerator(uint32_t s)
    {
        s &= 0xFFFF;
        for (uint32_t& w : x) {
            w = s;
            // Seed 0 still fills the table with differing words: 0, then 0x61 = 97, then 97 * 32 +
            // 97 = 3201.
            s = (rotl(s, 5) + 0x61) % 65536;
        }
        i = 0;
        j = 10;
        // The warm-up draws also move the indices, so their count is part of the algorithm.
        for (int k = 0; k < 100; ++k)
            next();
    }
    int next()
    {
        // Both words are read before x[i] is overwritten with the result.
        uint32_t v = (rotl(x[j], 5) + rotl(x[i], 3)) % 65536;
        x[i]       = v;
        // Adding 16 mod 17 steps down by one without going negative: 0 becomes 16.
        i          = (i + 16) % 17;
        j          = (j + 16) % 17;
        // Keeps the low 11 bits, hence draws from 0 to 2047.
        return static_cast<int>(v % 2048);
    }
};

// Produced by tests/tools/random_vectors.py.
struct Vector {
    uint16_t            seed;
    std::array<int, 10> draws;
};
const Vector cVectors[] = {
    {0x0000, {252, 899, 168, 239, 183, 24, 1870, 1256, 1567, 1899}},
    {0x0001, {772, 1922, 128, 1619, 1931, 1801, 1427, 970, 243, 2019}},
    {0x1234, {784, 1523, 1924, 1190, 550, 30, 476, 1763, 528, 1064}},
    {0xFFFF, {254, 554, 1754, 1165, 530, 1725, 1617, 1227, 1570, 797}},
    {0xBEEF, {1467, 995, 455, 1282, 540, 681, 550, 1651, 1833, 1845}},
};

} // namespace

TEST(qeRandomState, FirstDrawsAfterSeedingMatchTheVectors)
{
    for (const Vector& v : cVectors) {
        qeRandomState g;
        g.seed(v.seed);
        // 100 discarded draws leave both indices 100 mod 17 = 15 places down.
        EXPECT_EQ(g.indexI(), 2) << v.seed;
        // Index j starts at 10, and 10 - 15 wraps to 12.
        EXPECT_EQ(g.indexJ(), 12) << v.seed;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(g.next(), v.draws[k]) << "seed " << v.seed << " draw " << k;
    }
}

TEST(qeRandomState, AgreesWithTheReferenceOverManySeedsAndDraws)
{
    const uint32_t seeds[] = {0, 1, 2, 0x61, 0x7FF, 0x8000, 0x1234, 0xABCD, 0xFFFE, 0xFFFF};
    for (uint32_t seed : seeds) {
        qeRandomState g;
        g.seed(static_cast<uint16_t>(seed));
        ReferenceGenerator ref(seed);
        for (int k = 0; k < 5000; ++k) {
            const int a = g.next();
            // Stops at the first difference, since one wrong word feeds into later draws.
            ASSERT_EQ(a, ref.next()) << "seed " << seed << " draw " << k;
            ASSERT_GE(a, 0);
            ASSERT_LE(a, 2047);
        }
    }
}

TEST(qeRandomState, ReseedingStartsTheSameSequenceAgain)
{
    qeRandomState g;
    g.seed(0x4242);
    std::vector<int> first;
    for (int k = 0; k < 50; ++k)
        first.push_back(g.next());
    // Another seed and an extra draw disturb both the words and the indices, so seeding must reset
    // all of them for the sequence to repeat.
    g.seed(0x4243);
    g.next();
    g.seed(0x4242);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(g.next(), first[k]);
}
