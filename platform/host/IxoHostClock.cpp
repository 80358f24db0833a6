// IxoHostClock: the millisecond clock and the sleep the platform application paces itself by.
#include "platform/host/IxoHostClock.h"

#include "engine/core/IxoClock.h"

#include <chrono>
#include <thread>

uint32_t IxoSystemClock::nowMs()
{
    return ixoMilliseconds();
}

void IxoSystemClock::sleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
