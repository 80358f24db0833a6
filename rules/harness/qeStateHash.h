// qeStateHash: a running 64-bit hash of the match's state after each step, read word by word.
#pragma once

#include <cstdint>

class qePlayfield;

// The state of the match: clocks, phase, level, lines, end state, every cell (mino id, value,
// join and stick masks, the flags a reset does not keep), the playfield's d numbers, score,
// gain, goal, the polled byte, the active piece, the queue's pieces and the held piece. Cells
// are read straight from the grid as whole words into four independent lanes, so a step costs
// a few hundred multiplies; every word is fixed-width and machine-independent, so two builds
// that play the same game give the same value.
class qeStateHash {
public:
    void reset() { *this = qeStateHash(); }
    // Folds the state of the match in; the match is only read.
    void add(const qePlayfield& match);
    // All four lanes folded into one value.
    uint64_t value() const;

private:
    void mix(int lane, uint64_t word);

    uint64_t mLanes[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                          0x27d4eb2f165667c5ull};
};
