// KorPloInputSource: the seven yes/no input queries the player polls once per tick.
#pragma once

#include <cstdint>

// The rules engine reads no keys: the player asks its input source which actions are wanted,
// one virtual query per action, and keeps the answers in the polled input byte. The player
// owns the source and manages both fields (its reset clears them). The queries answer false
// and the hooks do nothing unless a derived class says otherwise.
class KorPloInputSource {
public:
    // Bits of the polled input byte, as the input recording stores them.
    static constexpr uint8_t kMoveLeft    = 0x01;
    static constexpr uint8_t kMoveRight   = 0x02;
    static constexpr uint8_t kRotateRight = 0x04;
    static constexpr uint8_t kRotateLeft  = 0x08;
    static constexpr uint8_t kSoftDrop    = 0x10;
    static constexpr uint8_t kHardDrop    = 0x20;
    static constexpr uint8_t kHold        = 0x40;

    virtual ~KorPloInputSource() = default;

    // At every match start; owner is the game session (opaque to the rules engine).
    virtual void reset(void* owner) { (void)owner; }
    // Once per qePlayfield::step call.
    virtual void beginStep() {}
    // Once per tick of the piece phases, before their auto-repeat counts move.
    virtual void beginTick() {}
    virtual bool isMoveLeft() { return false; }
    virtual bool isMoveRight() { return false; }
    virtual bool isRotateRight() { return false; }
    virtual bool isRotateLeft() { return false; }
    virtual bool isSoftDrop() { return false; }
    virtual bool isHardDrop() { return false; }
    virtual bool isHold() { return false; }
    // Kept free for a later source; nothing calls it.
    virtual void reserved(uint32_t word) { (void)word; }

    uint8_t mPolledInput = 0;     // the input byte of the current tick
    bool    mReleaseWait = false; // set at a lock; the poll clears it once hard drop is let go
};
