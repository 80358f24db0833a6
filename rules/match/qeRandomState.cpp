// qeRandomState: the match's random generator.
#include "rules/match/qeRandomState.h"

namespace {

constexpr int cStartJ = 10;

uint16_t rotl16(uint16_t v, int k) {
    return static_cast<uint16_t>((v << k) | (v >> (16 - k)));
}

} // namespace

void qeRandomState::seed(uint16_t seed) {
    for (int k = 0; k < cWords; ++k) {
        mX[k] = seed;
        seed = static_cast<uint16_t>(rotl16(seed, 5) + cSeedStep);
    }
    mI = 0;
    mJ = cStartJ;
    for (int k = 0; k < cDiscarded; ++k)
        next();
}

int qeRandomState::next() {
    const uint16_t v = static_cast<uint16_t>(rotl16(mX[mJ], 5) + rotl16(mX[mI], 3));
    mX[mI] = v;
    mI = (mI == 0) ? cWords - 1 : mI - 1;
    mJ = (mJ == 0) ? cWords - 1 : mJ - 1;
    return v & cResultMask;
}
