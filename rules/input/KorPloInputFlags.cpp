// KorPloInputFlags: the held game keys with the parking of the opposite direction.
#include "rules/input/KorPloInputFlags.h"

void KorPloInputFlags::reset(void* /*owner*/)
{
    mHeld = 0;
    mParkedRight = false;
    mParkedLeft = false;
}

void KorPloInputFlags::keyDown(uint8_t bits)
{
    // Both parking tests look at held before this press is added.
    if ((bits & cMoveLeft) && (mHeld & cMoveRight)) {
        mParkedRight = true;
        mHeld &= static_cast<uint8_t>(~cMoveRight);
    }
    if ((bits & cMoveRight) && (mHeld & cMoveLeft)) {
        mParkedLeft = true;
        mHeld &= static_cast<uint8_t>(~cMoveLeft);
    }
    mHeld |= bits;
}

void KorPloInputFlags::keyUp(uint8_t bits)
{
    // Each restore runs before the released bits are cleared, so releasing both at once
    // brings nothing back.
    if (bits & cMoveLeft) {
        mParkedLeft = false;
        if (mParkedRight) {
            mHeld |= cMoveRight;
            mParkedRight = false;
        }
    }
    if (bits & cMoveRight) {
        mParkedRight = false;
        if (mParkedLeft) {
            mHeld |= cMoveLeft;
            mParkedLeft = false;
        }
    }
    mHeld &= static_cast<uint8_t>(~bits);
}
