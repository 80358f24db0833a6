// qeRandomState: the match's random generator.
#include "rules/match/qeRandomState.h"

namespace {

// Each draw adds two rotated words, stores the 16-bit sum over one of them and returns its low 11
// bits.
constexpr int kStartJ = 10;

uint16_t rotl16(uint16_t v, int k)
{
    return static_cast<uint16_t>((v << k) | (v >> (16 - k)));
}

} // namespace

void qeRandomState::seed(uint16_t seed)
{
    for (int k = 0; k < kWords; ++k) {
        mX[k] = seed;
        // The cast wraps the sum to 16 bits. Seed 1 gives the words 1, 129 (32 + 97), 4225 (4128 +
        // 97).
        seed  = static_cast<uint16_t>(rotl16(seed, 5) + kSeedStep);
    }
    mI = 0;
    mJ = kStartJ;
    for (int k = 0; k < kDiscarded; ++k)
        next();
}

int qeRandomState::next()
{
    const uint16_t v = static_cast<uint16_t>(rotl16(mX[mJ], 5) + rotl16(mX[mI], 3));
    mX[mI]           = v;
    mI               = (mI == 0) ? kWords - 1 : mI - 1;
    mJ               = (mJ == 0) ? kWords - 1 : mJ - 1;
    return v & kResultMask;
}
