// IxoRandom: the runtime's random generator, our own, never the C library's.
#pragma once

#include <cstdint>

// state = state * 214013 + 2531011 (mod 2^32); a draw is bits 16..30 of the new state, 0..32767.
// The profile's storage key depends on these exact draws.
class IxoRandom {
public:
    static constexpr uint32_t kMultiplier = 214013u;
    static constexpr uint32_t kIncrement  = 2531011u;
    static constexpr int32_t  kMax        = 32767;
    // The state before any seed is set.
    static constexpr uint32_t kDefaultSeed = 1u;

    constexpr explicit IxoRandom(uint32_t seed = kDefaultSeed) : mState(seed) {}

    constexpr void    seed(uint32_t seed) { mState = seed; }
    constexpr int32_t next()
    {
        mState = step(mState);
        return draw(mState);
    }
    constexpr uint32_t state() const { return mState; }

    static constexpr uint32_t step(uint32_t state) { return state * kMultiplier + kIncrement; }
    static constexpr int32_t  draw(uint32_t state) { return static_cast<int32_t>((state >> 16) & 0x7FFFu); }

private:
    uint32_t mState;
};

// The one process-wide generator; safe to call from several threads.
void    ixoSrand(uint32_t seed);
int32_t ixoRand();
