// qeCell: one cell of the playfield grid.
#pragma once

#include <cstdint>

class qeAnimation;
class qeMino;

// A grid cell: the mino in it (not owned), the value the piece or match that placed it gave,
// an attached animation, the join and stick masks of its eight neighbours, and state flags.
class qeCell {
public:
    // Neighbour bits of the join and stick masks.
    static constexpr uint8_t kNorthWest = 0x01;
    static constexpr uint8_t kNorth     = 0x02;
    static constexpr uint8_t kNorthEast = 0x04;
    static constexpr uint8_t kWest      = 0x08;
    static constexpr uint8_t kEast      = 0x10;
    static constexpr uint8_t kSouthWest = 0x20;
    static constexpr uint8_t kSouth     = 0x40;
    static constexpr uint8_t kSouthEast = 0x80;

    // Flag bits.
    static constexpr uint8_t kMatched   = 0x01; // found by a pattern or by cascade gravity
    static constexpr uint8_t kKilled    = 0x02; // to be removed
    static constexpr uint8_t kDirty     = 0x04; // masks must be recomputed
    static constexpr uint8_t kVisited   = 0x08; // scratch mark of the walks
    static constexpr uint8_t kMark      = 0x10;
    static constexpr uint8_t kMark2     = 0x20;
    static constexpr uint8_t kFresh     = 0x40; // part of the piece that locked last
    static constexpr uint8_t kAnimating = 0x80; // animation attached, or moved down by a row removal

    // Flags a reset keeps: dirty, visited and fresh.
    static constexpr uint8_t kKeptByReset = kDirty | kVisited | kFresh;
    // Both masks after a reset or set: north-west only, which no walk follows.
    static constexpr uint8_t kResetMask = kNorthWest;

    // Empties the cell: no mino, value 0, no animation, masks 1, only the kept flags.
    void reset();
    // As reset, then the mino and the value.
    void set(const qeMino* mino, int32_t value);
    // Takes everything of the other cell; the animating flag follows its animation.
    void copyFrom(const qeCell& other);
    // The mino's id, 0 for an empty cell.
    uint32_t minoId() const;

    bool hasMino() const { return mMino != nullptr; }
    bool hasFlag(uint8_t flag) const { return (mFlags & flag) != 0; }
    // A mino that is neither killed nor matched; a mino that is not killed.
    bool isLive() const { return mMino && !(mFlags & (kKilled | kMatched)); }
    bool isUnkilled() const { return mMino && !(mFlags & kKilled); }
    // No mino, no animation and no flag: a cell the field phases pass over (its masks aside).
    bool isBlank() const { return !mMino && !mAnimation && mFlags == 0; }

    const qeMino* mMino      = nullptr;
    int32_t       mValue     = 0;
    qeAnimation*  mAnimation = nullptr;
    uint8_t       mJoinMask  = 0;
    uint8_t       mStickMask = 0;
    uint8_t       mFlags     = 0;
};
