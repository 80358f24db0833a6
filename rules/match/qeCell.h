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
    static constexpr uint8_t cNorthWest = 0x01;
    static constexpr uint8_t cNorth     = 0x02;
    static constexpr uint8_t cNorthEast = 0x04;
    static constexpr uint8_t cWest      = 0x08;
    static constexpr uint8_t cEast      = 0x10;
    static constexpr uint8_t cSouthWest = 0x20;
    static constexpr uint8_t cSouth     = 0x40;
    static constexpr uint8_t cSouthEast = 0x80;

    // Flag bits.
    static constexpr uint8_t cMatched   = 0x01; // found by a pattern or by cascade gravity
    static constexpr uint8_t cKilled    = 0x02; // to be removed
    static constexpr uint8_t cDirty     = 0x04; // masks must be recomputed
    static constexpr uint8_t cVisited   = 0x08; // scratch mark of the walks
    static constexpr uint8_t cMark      = 0x10;
    static constexpr uint8_t cMark2     = 0x20;
    static constexpr uint8_t cFresh     = 0x40; // part of the piece that locked last
    static constexpr uint8_t cAnimating = 0x80; // animation attached, or moved down by a row removal

    // Flags a reset keeps: dirty, visited and fresh.
    static constexpr uint8_t cKeptByReset = cDirty | cVisited | cFresh;
    // Both masks after a reset or set: north-west only, which no walk follows.
    static constexpr uint8_t cResetMask = cNorthWest;

    // Empties the cell: no mino, value 0, no animation, masks 1, only the kept flags.
    void     reset();
    // As reset, then the mino and the value.
    void     set(const qeMino* mino, int32_t value);
    // Takes everything of the other cell; the animating flag follows its animation.
    void     copyFrom(const qeCell& other);
    // The mino's id, 0 for an empty cell.
    uint32_t minoId() const;

    bool     hasMino() const { return mMino != nullptr; }
    bool     hasFlag(uint8_t flag) const { return (mFlags & flag) != 0; }
    // A mino that is neither killed nor matched; a mino that is not killed.
    bool     isLive() const { return mMino && !(mFlags & (cKilled | cMatched)); }
    bool     isUnkilled() const { return mMino && !(mFlags & cKilled); }

    const qeMino*      mMino = nullptr;
    int32_t      mValue = 0;
    qeAnimation* mAnimation = nullptr;
    uint8_t      mJoinMask = 0;
    uint8_t      mStickMask = 0;
    uint8_t      mFlags = 0;
};
