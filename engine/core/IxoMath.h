// IxoMath: small integer and float helpers (powers of two, rectangles, vectors, bounded steps).
#pragma once

#include <cstdint>

// The smallest power of two >= n for 1 <= n <= 2^30; 0 for any other n (0, negatives, larger).
int32_t nextPowerOfTwo(int32_t n);

// True for 0 and every power of two; false otherwise, negative numbers included.
bool isPowerOfTwo(int32_t n);

// A rectangle is {x, y, width, height}; all four edges count as inside.
bool pointInRect(float x, float y, const float rect[4]);

void setVec2(float* destination, float a, float b);
void setVec3(float* destination, float a, float b, float c);
void setVec4(float* destination, float a, float b, float c, float d);

// value += delta, wrapped once into [low, high], the bounds taken in either order: below low it
// continues down from high, above high up from low. A delta larger than the range is not reduced
// further; a result that then leaves the 32-bit range is held at its limit.
void wrapAdd(int32_t* value, int32_t delta, int32_t bound1, int32_t bound2);

// value += delta, clamped to [low, high], the bounds taken in either order.
void clampAdd(int32_t* value, int32_t delta, int32_t bound1, int32_t bound2);
