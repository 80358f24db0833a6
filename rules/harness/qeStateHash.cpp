// qeStateHash: the match's state in whole words, four multiply-rotate lanes.
#include "rules/harness/qeStateHash.h"

#include "rules/data/qeMino.h"
#include "rules/data/qePlomirino.h"
#include "rules/lang/qeDArray.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"

#include <cstddef>
#include <cstring>

namespace {

// Folds a snapshot of the match into four running 64-bit lanes. Each add() continues from the
// lanes the previous one left, so the result depends on every step and on their order. value()
// combines the lanes in a local copy and can be called between steps. Which word goes to which
// lane, and when, is part of the result: moving one mix() call changes the hashes.
constexpr uint64_t kPrime    = 0x9e3779b97f4a7c15ull; // odd: the multiply loses nothing
constexpr uint64_t kStateTag = 0x5354415445ull;       // "STATE": opens every step

uint64_t pair(uint32_t high, uint32_t low)
{
    return uint64_t(high) << 32 | low;
}
uint32_t bits(float value)
{
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}
// n must stay within 1 to 63, because a shift by 64 is undefined; the callers pass 29 and 31.
uint64_t rotate(uint64_t x, int n)
{
    return x << n | x >> (64 - n);
}

} // namespace

// The rotation brings the high bits, where a multiply gathers its changes, down to where the next
// multiply can spread them again.
inline void qeStateHash::mix(int lane, uint64_t word)
{
    mLanes[lane] = rotate((mLanes[lane] ^ word) * kPrime, 29);
}

uint64_t qeStateHash::value() const
{
    uint64_t h = mLanes[0];
    for (int k = 1; k < 4; ++k)
        h = rotate((h ^ mLanes[k]) * kPrime, 31);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

void qeStateHash::add(const qePlayfield& match)
{
    mix(0, kStateTag);
    mix(1, pair(uint32_t(match.gameTimeMs()), uint32_t(match.phaseId())));
    mix(2, pair(uint32_t(match.phaseTimeMs()), uint32_t(match.levelTimeMs())));
    mix(3, pair(uint32_t(match.level()), uint32_t(match.lines())));
    mix(0, uint32_t(match.endState()));

    // Two cells a round, each as two words: (mino id, value) and (flags, join, stick).
    const qePlayfieldGrid& grid  = match.grid();
    const qeCell*          cell  = grid.cells();
    const size_t           count = size_t(grid.width()) * size_t(grid.height());
    auto                   masks = [](const qeCell& c) {
        // Not the flags a reset keeps: scratch marks left over from the match before.
        const uint32_t flags = c.mFlags & ~qeCell::kKeptByReset;
        // Flags 3, join 5 and stick 2 give 0x00030502.
        return uint64_t(flags << 16 | uint32_t(c.mJoinMask) << 8 | c.mStickMask);
    };
    auto   content = [](const qeCell& c) { return pair(c.mMino ? c.mMino->id() : 0, uint32_t(c.mValue)); };
    size_t k       = 0;
    for (; k + 1 < count; k += 2) {
        mix(0, content(cell[k]));
        mix(1, masks(cell[k]));
        mix(2, content(cell[k + 1]));
        mix(3, masks(cell[k + 1]));
    }
    // An odd cell count leaves one cell over: with 25 cells the loop stops at k = 24 and that cell
    // is mixed here.
    if (k < count) {
        mix(0, content(cell[k]));
        mix(1, masks(cell[k]));
    }

    const float* d = match.dValues();
    // Pairs take the lanes in turn: j = 0, 2, 4, 6 go to lanes 0 to 3, and j = 8 is back at lane
    // 0.
    for (int j = 0; j + 1 < qeDArray::kSize; j += 2)
        mix(j / 2 % 4, pair(bits(d[j]), bits(d[j + 1])));
    if (qeDArray::kSize % 2)
        mix(0, bits(d[qeDArray::kSize - 1]));

    if (const qePlayer* player = match.player()) {
        mix(1, pair(uint32_t(player->score()), uint32_t(player->gain())));
        mix(2, pair(uint32_t(player->goal()), player->polledInput()));
        if (const qePiece* piece = player->activePiece()) {
            mix(3, pair(piece->shape() ? piece->shape()->id() : 0, uint32_t(piece->column())));
            mix(0, pair(uint32_t(piece->rowMillionths()), uint32_t(piece->direction())));
        } else {
            // A marker stands in for the missing piece, so its absence is not hashed like a piece
            // with id 0 in column 0.
            mix(3, 0xFFFFFFFFFFFFFFFFull);
        }
    } else {
        mix(1, 0xFFFFFFFFFFFFFFFEull);
    }
    const qePieceQueue& queue = match.queue();
    // The count goes in ahead of the pieces, so queues of different length differ even where the
    // extra entries hash as 0.
    mix(1, pair(uint32_t(queue.count()), uint32_t(queue.nextDirection())));
    for (int j = 0; j < queue.count(); ++j) {
        const qePlomirino* next = queue.peek(j);
        mix(2, next ? next->id() : 0);
    }
    mix(3, match.heldPiece() ? match.heldPiece()->id() : 0);
}
