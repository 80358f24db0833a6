// KorPloInputFlags: the held game keys, the input source the game session writes into.
#pragma once

#include "rules/input/KorPloInputSource.h"

#include <cstdint>

// A byte of held keys with one rule for the two horizontal directions: the later one pressed
// wins, and the earlier one is parked while it stays held, to come back when the later key is
// let go. So held never carries both directions from key presses.
class KorPloInputFlags : public KorPloInputSource {
public:
    // Every bit: keyUp(kAllKeys) lets go of whatever is held.
    static constexpr uint8_t kAllKeys = 0xFF;

    void reset(void* owner) override;
    bool isMoveLeft() override { return (mHeld & kMoveLeft) != 0; }
    bool isMoveRight() override { return (mHeld & kMoveRight) != 0; }
    bool isRotateRight() override { return (mHeld & kRotateRight) != 0; }
    bool isRotateLeft() override { return (mHeld & kRotateLeft) != 0; }
    bool isSoftDrop() override { return (mHeld & kSoftDrop) != 0; }
    bool isHardDrop() override { return (mHeld & kHardDrop) != 0; }
    bool isHold() override { return (mHeld & kHold) != 0; }

    // Keys of these bits went down, or up.
    void keyDown(uint8_t bits);
    void keyUp(uint8_t bits);

    uint8_t held() const { return mHeld; }
    bool    parkedRight() const { return mParkedRight; }
    bool    parkedLeft() const { return mParkedLeft; }

private:
    uint8_t mHeld        = 0;
    bool    mParkedRight = false; // right is held, hidden by a later left press
    bool    mParkedLeft  = false; // left is held, hidden by a later right press
};
