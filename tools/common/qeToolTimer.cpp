// qeToolTimer: steady clock and the process's resource usage.
#include "tools/common/qeToolTimer.h"

#include <sys/resource.h>

#include <cstdio>

int64_t qeToolTimer::microseconds() const
{
    // Valid only once stop() has followed start(); before that mStop is no later than mStart,
    // giving zero or less.
    return std::chrono::duration_cast<std::chrono::microseconds>(mStop - mStart).count();
}

long qeToolTimer::peakKilobytes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return usage.ru_maxrss; // KiB on Linux
}

bool qeToolTimer::report(const char* tool) const
{
    // int64_t may be long, so the cast matches %lld.
    const int written = std::fprintf(stderr, "%s: compute_us %lld peak_kb %ld\n", tool,
                                     static_cast<long long>(microseconds()), peakKilobytes());
    // The stream's error flag is sticky, so an earlier failed write also yields false.
    return written > 0 && std::fflush(stderr) == 0 && !std::ferror(stderr);
}
