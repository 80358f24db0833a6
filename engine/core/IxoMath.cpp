// IxoMath: small integer and float helpers (powers of two, rectangles, vectors, bounded steps).
#include "engine/core/IxoMath.h"

#include <algorithm>
#include <limits>

namespace {

// The highest power of two an int32_t can hold; one more shift would overflow.
constexpr int32_t kLargestPowerOfTwo = int32_t(1) << 30;

// The bounds are 64-bit so that the sums and corrections made with them cannot overflow.
struct Bounds {
    int64_t low;
    int64_t high;
};

Bounds orderedBounds(int32_t bound1, int32_t bound2)
{
    return bound1 <= bound2 ? Bounds{bound1, bound2} : Bounds{bound2, bound1};
}

int32_t toInt32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t nextPowerOfTwo(int32_t n)
{
    if (n < 1 || n > kLargestPowerOfTwo)
        return 0;
    int32_t power = 1;
    // For n = 5 the power runs 1, 2, 4, 8 and 8 is answered. The limit tested above stops it at
    // 2^30 at the latest.
    while (power < n)
        power <<= 1;
    return power;
}

// n & (n - 1) removes the lowest set bit: 8 & 7 is 0, while 12 & 11 leaves 8.
bool isPowerOfTwo(int32_t n)
{
    // n < 0 first: n - 1 would overflow for the smallest int, whose single bit passes the test.
    return n >= 0 && (n & (n - 1)) == 0;
}

bool pointInRect(float x, float y, const float rect[4])
{
    return rect[0] <= x && x <= rect[0] + rect[2] && rect[1] <= y && y <= rect[1] + rect[3];
}

void setVec2(float* destination, float a, float b)
{
    destination[0] = a;
    destination[1] = b;
}

void setVec3(float* destination, float a, float b, float c)
{
    destination[0] = a;
    destination[1] = b;
    destination[2] = c;
}

void setVec4(float* destination, float a, float b, float c, float d)
{
    destination[0] = a;
    destination[1] = b;
    destination[2] = c;
    destination[3] = d;
}

// Both ends belong to the range, hence the 1 in each correction. In 0..9, 8 plus 5 is 13 and
// becomes 3; 2 minus 5 is -3 and becomes 7.
void wrapAdd(int32_t* value, int32_t delta, int32_t bound1, int32_t bound2)
{
    Bounds  b = orderedBounds(bound1, bound2);
    int64_t v = int64_t(*value) + delta;
    if (v < b.low)
        v = v - b.low + b.high + 1;
    else if (v > b.high)
        v = v - b.high + b.low - 1;
    *value = toInt32(v);
}

// The sum is clamped before it is narrowed, so the largest int plus 1 in 0..100 gives 100.
void clampAdd(int32_t* value, int32_t delta, int32_t bound1, int32_t bound2)
{
    Bounds b = orderedBounds(bound1, bound2);
    *value   = toInt32(std::clamp(int64_t(*value) + delta, b.low, b.high));
}
