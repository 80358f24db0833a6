// IxoClock: the system millisecond clock and the frame clock built on it.
#include "engine/core/IxoClock.h"

#include <ctime>
#include <utility>

namespace {

// The function-local static is built on first use, so a source can be installed even while other
// files' statics are still being initialised.
IxoMillisecondSource& sourceSlot()
{
    static IxoMillisecondSource source;
    return source;
}

uint32_t systemMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The sum is made in 64 bits; the cast then keeps the low 32, which is where the count wraps.
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

} // namespace

uint32_t ixoMilliseconds()
{
    return sourceSlot() ? sourceSlot()() : systemMilliseconds();
}

IxoMillisecondSource ixoSetMillisecondSource(IxoMillisecondSource source)
{
    return std::exchange(sourceSlot(), std::move(source));
}

float IxoFrameClock::tick()
{
    if (!mStarted) {
        mLastMs  = ixoMilliseconds();
        mStarted = true;
    }
    const uint32_t nowMs = ixoMilliseconds();
    // The unsigned difference survives the wrap: from 0xFFFFFFF0 to 0x10 it is 32, so dt is 0.032.
    const float    dt    = static_cast<float>(static_cast<uint32_t>(nowMs - mLastMs)) / 1000.0f;
    if (dt > 0.0f)
        mLastMs = nowMs;
    return dt;
}
