// qeCell: one cell of the playfield grid.
#include "rules/match/qeCell.h"

#include "rules/data/qeMino.h"

// Clears, fills and copies a grid cell; a cell filled anew keeps its dirty, visited and fresh
// flags but loses killed, matched and animating.
void qeCell::reset()
{
    mMino      = nullptr;
    mValue     = 0;
    mAnimation = nullptr;
    mJoinMask  = kResetMask;
    mStickMask = kResetMask;
    mFlags &= kKeptByReset;
}

void qeCell::set(const qeMino* mino, int32_t value)
{
    reset();
    mMino  = mino;
    mValue = value;
}

void qeCell::copyFrom(const qeCell& other)
{
    mMino      = other.mMino;
    mValue     = other.mValue;
    mAnimation = other.mAnimation;
    mJoinMask  = other.mJoinMask;
    mStickMask = other.mStickMask;
    // The animating bit is rebuilt from the copied pointer: a source with flags 0x84 and no
    // animation gives 0x04.
    mFlags     = static_cast<uint8_t>((other.mFlags & ~kAnimating) | (other.mAnimation ? kAnimating : 0));
}

uint32_t qeCell::minoId() const
{
    return mMino ? mMino->id() : 0;
}
