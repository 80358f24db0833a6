// IxoHostClock: the millisecond clock and the sleep the platform application paces itself by.
#pragma once

#include <cstdint>

class IxoHostClock {
public:
    virtual ~IxoHostClock() = default;
    // The engine's millisecond clock: unsigned 32-bit, wrapping.
    virtual uint32_t nowMs()                        = 0;
    virtual void     sleepMs(uint32_t milliseconds) = 0;
};

// The system's clock and a real sleep.
class IxoSystemClock : public IxoHostClock {
public:
    uint32_t nowMs() override;
    void     sleepMs(uint32_t milliseconds) override;
};
