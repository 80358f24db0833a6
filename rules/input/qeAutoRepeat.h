// qeAutoRepeat: the auto-repeat state of one repeatable action (a move or a rotation).
#pragma once

// Timings are counted in ticks of the piece phases. A held key acts in the tick it is first
// seen, again after the delay, then every repeat ticks; a repeat of 0 or 1 acts in every tick
// and a delay of 0 behaves like 1. The countdown moves only in ticks whose phase calls tick(),
// and a record goes back to its start only when it is asked while its key is up.
struct qeAutoRepeat {
    int  mCountdown = 0;
    bool mStarted   = false;

    void clear()
    {
        mCountdown = 0;
        mStarted   = false;
    }
    // Start of a tick: a running countdown comes one tick closer.
    void tick()
    {
        if (mCountdown > 0)
            --mCountdown;
    }
    // Whether the action acts in this tick, given whether its key is held.
    bool wants(bool held, int delay, int repeat)
    {
        if (!held) {
            clear();
            return false;
        }
        if (mCountdown >= 1)
            return false;
        mCountdown = mStarted ? repeat : delay;
        mStarted   = true;
        return true;
    }
};
