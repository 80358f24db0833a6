// IxoClock: the system millisecond clock and the frame clock built on it.
#pragma once

#include <cstdint>
#include <functional>

// Milliseconds of the system's monotonic clock, as an unsigned 32-bit count that wraps.
uint32_t ixoMilliseconds();

// Replaces the clock's source (tests drive time with it); an empty function restores the
// system clock. Answers the previous source.
using IxoMillisecondSource = std::function<uint32_t()>;
IxoMillisecondSource ixoSetMillisecondSource(IxoMillisecondSource source);

// Turns clock readings into frame times. The last reading is kept as the raw 32-bit count and
// dt is the unsigned difference in seconds, so neither a long uptime nor the counter's wrap
// coarsens or stops it. The first tick only starts the clock.
class IxoFrameClock {
public:
    // Reads the clock (twice on the first call) and answers dt in seconds; the last reading
    // moves on only when dt is positive.
    float tick();
    void  restart() { mStarted = false; }

private:
    bool     mStarted = false;
    uint32_t mLastMs  = 0;
};
