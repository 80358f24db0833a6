// Byte order: the host answer and the swap rules per count.
#include "engine/core/IxoByteOrder.h"

#include <gtest/gtest.h>

#include <vector>

TEST(IxoByteOrder, TheHostIsLittleEndian)
{
    EXPECT_FALSE(isBigEndian());
}

// Count 2 swaps the pair, while counts from 4 up reverse each whole group of four: 6 leaves bytes
// five and six alone, and 9 leaves the ninth. Counts 0, 1, 3 and -4 change nothing.
TEST(IxoByteOrder, SwapReversesThePairOrEachWholeWord)
{
    struct Case {
        int                  count;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, {2, 1, 3, 4, 5, 6, 7, 8, 9}},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {4, {4, 3, 2, 1, 5, 6, 7, 8, 9}}, {6, {4, 3, 2, 1, 5, 6, 7, 8, 9}},
        {8, {4, 3, 2, 1, 8, 7, 6, 5, 9}}, {9, {4, 3, 2, 1, 8, 7, 6, 5, 9}}, {-4, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        swapByteOrder(bytes.data(), c.count);
        EXPECT_EQ(bytes, c.after) << "count " << c.count;
    }
    // Has no expectation to check; returning without touching the null pointer is the whole test.
    swapByteOrder(nullptr, 4);
}
