// qeTruncate: float to a 32-bit count, toward zero, without undefined conversions.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Values beyond the 32-bit range saturate and NaN gives 0, so rule numbers from a file can
// never reach an undefined conversion.
inline int32_t qeTruncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}
