// IxoFrameCounter: the number of frames the window presented, kept where a benchmark can read it.
#pragma once

#include <cstdint>
#include <memory>

// With PLOMIRVEKT_FRAME_COUNTER naming a file, every swap stores the count of swaps so far in
// the file's first 8 bytes (host order) through a shared mapping: a reader sees it at any time,
// without a signal or a pipe, and the program pays one store a frame. Without the variable, or
// when the file cannot be made, nothing is counted.
class IxoFrameCounter {
public:
    static constexpr const char* kVariable = "PLOMIRVEKT_FRAME_COUNTER";

    static std::unique_ptr<IxoFrameCounter> fromEnvironment();
    ~IxoFrameCounter();
    IxoFrameCounter(const IxoFrameCounter&)            = delete;
    IxoFrameCounter& operator=(const IxoFrameCounter&) = delete;

    void     presented();
    uint64_t count() const { return mCount; }

private:
    explicit IxoFrameCounter(volatile uint64_t* shared);

    volatile uint64_t* mShared;
    uint64_t           mCount = 0;
};
