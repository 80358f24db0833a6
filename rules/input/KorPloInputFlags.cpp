// KorPloInputFlags: the held game keys with the parking of the opposite direction.
#include "rules/input/KorPloInputFlags.h"

void KorPloInputFlags::reset(void* /*owner*/)
{
    mHeld        = 0;
    mParkedRight = false;
    mParkedLeft  = false;
}

void KorPloInputFlags::keyDown(uint8_t bits)
{
    // Both parking tests look at held before this press is added.
    if ((bits & kMoveLeft) && (mHeld & kMoveRight)) {
        mParkedRight = true;
        mHeld &= static_cast<uint8_t>(~kMoveRight);
    }
    if ((bits & kMoveRight) && (mHeld & kMoveLeft)) {
        mParkedLeft = true;
        mHeld &= static_cast<uint8_t>(~kMoveLeft);
    }
    mHeld |= bits;
}

void KorPloInputFlags::keyUp(uint8_t bits)
{
    // Each restore runs before the released bits are cleared, so releasing both at once
    // brings nothing back.
    if (bits & kMoveLeft) {
        mParkedLeft = false;
        if (mParkedRight) {
            mHeld |= kMoveRight;
            mParkedRight = false;
        }
    }
    if (bits & kMoveRight) {
        mParkedRight = false;
        if (mParkedLeft) {
            mHeld |= kMoveLeft;
            mParkedLeft = false;
        }
    }
    mHeld &= static_cast<uint8_t>(~bits);
}
