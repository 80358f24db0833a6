// The runtime's random generator.
#include "engine/core/IxoRandom.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The generator written out longhand, in 64-bit arithmetic, as an independent reference.
std::vector<int32_t> referenceDraws(uint32_t seed, int count)
{
    // A state below 2^32 times 214013 stays under 2^50, so the 64-bit product never overflows and
    // the remainder alone does the 32-bit wrap.
    uint64_t             state = seed;
    std::vector<int32_t> draws;
    for (int i = 0; i < count; ++i) {
        state = (state * 214013u + 2531011u) % 4294967296u;
        // Drops the low 16 bits and keeps the next 15, so a draw lies in 0..32767. Seed 0 gives
        // state 2531011, and 2531011 / 65536 is 38, the first draw listed below.
        draws.push_back(static_cast<int32_t>((state / 65536u) % 32768u));
    }
    return draws;
}

} // namespace

TEST(IxoRandom, KnownFirstDraws)
{
    struct Case {
        uint32_t             seed;
        std::vector<int32_t> first;
    };
    const Case cases[] = {
        {0u, {38, 7719, 21238, 2437, 8855}},
        {1u, {41, 18467, 6334, 26500, 19169}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Checks the reference itself against fixed numbers, since the later tests rely on it.
        EXPECT_EQ(referenceDraws(c.seed, 5), c.first);
        IxoRandom generator(c.seed);
        for (int32_t draw : c.first)
            EXPECT_EQ(generator.next(), draw);
    }
}

TEST(IxoRandom, MatchesTheReferenceForManySeeds)
{
    for (uint32_t seed : {2u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        IxoRandom generator(seed);
        for (int32_t expected : referenceDraws(seed, 1000)) {
            const int32_t draw = generator.next();
            ASSERT_EQ(draw, expected);
            ASSERT_GE(draw, 0);
            ASSERT_LE(draw, IxoRandom::kMax);
        }
    }
}

TEST(IxoRandom, TheProcessGeneratorFollowsItsSeed)
{
    // ixoRand draws from state shared by the whole process, so each test seeds it first and does
    // not depend on what ran before.
    ixoSrand(0);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 5; ++i)
        drawn.push_back(ixoRand());
    EXPECT_EQ(drawn, referenceDraws(0, 5));

    ixoSrand(1);
    EXPECT_EQ(ixoRand(), 41);
    ixoSrand(1);
    EXPECT_EQ(ixoRand(), 41);
}

// Draws from several threads are each one whole step: together they are exactly the sequence.
TEST(IxoRandom, ConcurrentDrawsLoseNoStep)
{
    constexpr int kThreads = 4;
    constexpr int kEach    = 5000;
    // Seeding comes before any thread starts, so that all 20000 draws belong to this one sequence.
    ixoSrand(99);
    std::vector<std::vector<int32_t>> drawn(kThreads);
    std::vector<std::thread>          threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kEach; ++i)
                drawn[t].push_back(ixoRand());
        });
    for (std::thread& thread : threads)
        thread.join();

    // Which thread gets which draw is not fixed, so the drawn values are not compared. Only the
    // number of steps taken is: a lost step would leave the process generator behind this one.
    IxoRandom alone(99);
    for (int i = 0; i < kThreads * kEach; ++i)
        alone.next();
    // The next process draw continues exactly where the whole sequence ends.
    EXPECT_EQ(ixoRand(), alone.next());
}
