// qeTamperGuard: keeps the player's score, gain and goal away from casual memory edits.
#pragma once

#include <cstdint>

// The three values are stored masked with a key made from the match's guard value, next to a
// check word over all three. A value changed in memory from outside no longer fits the check,
// which the session asks before it stores a finished game. It is a tripwire, not a secret:
// the key and the mixing are plain code, and nothing may rely on them for security.
class qeTamperGuard {
public:
    enum Slot { kScore = 0, kGain = 1, kGoal = 2, kSlots = 3 };

    qeTamperGuard() { reset(0); }

    // All three values 0 under a key made from the guard value; the guard is intact after it.
    void    reset(uint32_t guardValue);
    int32_t get(Slot slot) const;
    void    set(Slot slot, int32_t value);
    void    add(Slot slot, int32_t amount);
    // False once a stored word was changed other than through set and add, until the next reset;
    // a later set or add does not make an edit good.
    bool intact() const;

    // The raw stored word of a slot, for tests that play the memory editor.
    uint32_t& storedWord(Slot slot) { return mStored[slot]; }

private:
    uint32_t mask(int slot) const;
    // The check word the three values as stored now give.
    uint32_t currentCheck() const;
    bool     fitsCheck() const;
    void     seal();

    uint32_t mKey            = 0;
    uint32_t mStored[kSlots] = {};
    uint32_t mCheck          = 0;
    bool     mTampered       = false; // an edit was seen when the words were sealed again
};
