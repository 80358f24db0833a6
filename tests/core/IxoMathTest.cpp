// Math helpers: powers of two, rectangles, vectors, wrapped and clamped steps.
#include "engine/core/IxoMath.h"

#include <gtest/gtest.h>

#include <climits>

// Both helpers take signed numbers, so the table covers zero, negatives and values whose next
// power no longer fits in 32 bits.
TEST(IxoMath, PowersOfTwo)
{
    struct Case {
        int32_t n;
        int32_t next;
        bool    isPower;
    };
    // Zero counts as a power of two and is its own next power. Negatives give 0 and false, even
    // INT_MIN with its single set bit. Above 1 << 30 the next power would be 2^31, which int32_t
    // can't hold, so the answer is 0.
    const Case cases[] = {
        {0, 0, true},
        {1, 1, true},
        {2, 2, true},
        {3, 4, false},
        {128, 128, true},
        {129, 256, false},
        {-1, 0, false},
        {-2, 0, false},
        {INT_MIN, 0, false},
        {1 << 30, 1 << 30, true},
        {(1 << 30) + 1, 0, false},
        {INT_MAX, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPowerOfTwo(c.n), c.next) << c.n;
        EXPECT_EQ(isPowerOfTwo(c.n), c.isPower) << c.n;
    }
}

TEST(IxoMath, PointInRectCountsAllFourEdges)
{
    // The last two values are width and height, not the far corner: 10 + 30 gives the right edge
    // 40.
    const float rect[4] = {10, 20, 30, 40}; // x 10..40, y 20..60
    struct Case {
        float x, y;
        bool  inside;
    };
    const Case cases[] = {
        {25, 40, true},     {10, 20, true},      {40, 60, true},      {10, 60, true},      {40, 20, true},
        {9.99f, 40, false}, {40.01f, 40, false}, {25, 19.99f, false}, {25, 60.01f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInRect(c.x, c.y, rect), c.inside) << c.x << ", " << c.y;
}

TEST(IxoMath, SetVecStoresInOrderAndNoFurther)
{
    // The 9s are markers: an element that still reads 9 was not written by the setter.
    float v[5] = {9, 9, 9, 9, 9};
    setVec2(v, 1, 2);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 9);
    setVec3(v, 3, 4, 5);
    EXPECT_EQ(v[2], 5);
    EXPECT_EQ(v[3], 9);
    setVec4(v, 6, 7, 8, 0.5f);
    EXPECT_EQ(v[0], 6);
    EXPECT_EQ(v[3], 0.5f);
    EXPECT_EQ(v[4], 9);
}

TEST(IxoMath, WrapAndClampAdd)
{
    struct Case {
        int32_t value, delta, bound1, bound2;
        int32_t wrapped, clamped;
    };
    // A wrap moves the sum once by the number of values in the range, both bounds included. In
    // 0..9 that is 10, so 5 + 25 = 30 becomes 20 and stays outside. A start of 3 in 5..9 is below
    // the range and moves up by 5 to 8.
    const Case cases[] = {
        {255, 1, 0, 255, 0, 255},
        {0, -1, 0, 255, 255, 0},
        {255, 1, 255, 0, 0, 255}, // bounds in the other order
        {0, -1, 255, 0, 255, 0},
        {5, 3, 0, 9, 8, 8},
        {5, 25, 0, 9, 20, 9}, // one wrap only
        {5, -25, 0, 9, -10, 0},
        {3, 0, 5, 9, 8, 5}, // starting outside the range
        {INT_MAX, 1, INT_MIN, INT_MAX, INT_MIN, INT_MAX},
        {INT_MIN, -1, INT_MIN, INT_MAX, INT_MAX, INT_MIN},
        {INT_MAX, INT_MAX, 0, 10, INT_MAX, 10}, // still outside 32 bits after the wrap
        {INT_MIN, INT_MIN, -10, 0, INT_MIN, -10},
    };
    for (const Case& c : cases) {
        int32_t v = c.value;
        wrapAdd(&v, c.delta, c.bound1, c.bound2);
        EXPECT_EQ(v, c.wrapped) << c.value << " + " << c.delta << " in " << c.bound1 << ".." << c.bound2;
        // Both functions change the value in place, so it is set back before the second one runs.
        v = c.value;
        clampAdd(&v, c.delta, c.bound1, c.bound2);
        EXPECT_EQ(v, c.clamped) << c.value << " + " << c.delta << " in " << c.bound1 << ".." << c.bound2;
    }
}
