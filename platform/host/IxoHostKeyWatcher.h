// IxoHostKeyWatcher: sees the desktop's keys while the game's window is hidden.
#pragma once

#include <cstdint>

// Only runs while the window is hidden. It grabs nothing (every program still gets its keys),
// and what it reports is looked at for the hide key only, never kept.
class IxoHostKeyWatcher {
public:
    virtual ~IxoHostKeyWatcher() = default;
    // False when the desktop offers no way to watch (the window is then not hidden).
    virtual bool start() = 0;
    virtual void stop()  = 0;
    // Takes at most one key event seen since the last call: its virtual-key number and whether
    // it was a press. False when none is waiting.
    virtual bool poll(int32_t* key, bool* pressed) = 0;
};
