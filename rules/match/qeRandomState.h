// qeRandomState: the match's random generator, 17 sixteen-bit words and two indices.
#pragma once

#include <cstdint>

// Every random number of a match comes from this one generator, in a fixed order, so that a
// game replays exactly from its 16-bit seed and its input.
class qeRandomState {
public:
    static constexpr int      kWords      = 17;
    static constexpr int      kDiscarded  = 100;   // draws thrown away after seeding
    static constexpr uint16_t kSeedStep   = 0x61;  // added to each seed word after its rotation
    static constexpr int      kResultMask = 0x7FF; // draws are 11-bit: 0..2047
    // Seeds are 16-bit: a wider value (a session's, a recording header's word) keeps these bits.
    static constexpr uint32_t kSeedMask = 0xFFFF;

    // Fills the words from the seed, sets the indices and discards the first draws.
    void seed(uint16_t seed);
    // The next draw, 0..2047.
    int next();

    uint16_t word(int k) const { return mX[k]; }
    int      indexI() const { return mI; }
    int      indexJ() const { return mJ; }

private:
    uint16_t mX[kWords] = {};
    int      mI         = 0;
    int      mJ         = 10;
};
