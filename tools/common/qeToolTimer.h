// qeToolTimer: the compute time of one run and the peak memory of the process, for the benchmark.
#pragma once

#include <chrono>
#include <cstdint>

// Measures from start() to stop(); report() writes one line to standard error:
// "<tool>: compute_us <microseconds> peak_kb <resident peak in KiB>", and answers whether the line
// got there: a measurement that was lost is a failed run, not a silent one.
class qeToolTimer {
public:
    void    start() { mStart = std::chrono::steady_clock::now(); }
    void    stop() { mStop = std::chrono::steady_clock::now(); }
    int64_t microseconds() const;
    // The largest resident set the process had so far, in KiB (0 when the system does not say).
    static long peakKilobytes();
    bool        report(const char* tool) const;

private:
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point mStop  = mStart;
};
