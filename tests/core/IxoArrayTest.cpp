// The fixed-length array with bound-checked access.
#include "engine/core/IxoArray.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

namespace {

// Shaped like the 16-byte records the state machine keeps in an array.
struct Record {
    int32_t a, b, c;
    float   d;
};

} // namespace

TEST(IxoArray, StartsZeroedAndCopiesATable)
{
    IxoArray<int32_t> zeroed(4);
    EXPECT_EQ(zeroed.size(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(zeroed.get(i), 0);

    const int32_t     table[] = {5, 6, 7};
    IxoArray<int32_t> copied(table, 3);
    EXPECT_EQ(copied.size(), 3);
    EXPECT_EQ(copied.get(0), 5);
    EXPECT_EQ(copied.get(2), 7);

    copied.set(1, 60);
    EXPECT_EQ(copied.get(1), 60);
    *copied.getPtr(2) = 70;
    EXPECT_EQ(copied.get(2), 70);

    for (int32_t count : {0, -3}) {
        IxoArray<int32_t> none(count);
        EXPECT_EQ(none.size(), 0);
    }
}

TEST(IxoArray, HoldsRecordsAndPointers)
{
    IxoArray<Record> records(3);
    records.set(2, Record{1, 2, 3, 4.5f});
    EXPECT_EQ(records.getPtr(2)->c, 3);
    EXPECT_FLOAT_EQ(records.get(2).d, 4.5f);

    const char*           names[] = {"one", "two"};
    IxoArray<const char*> texts(names, 2);
    EXPECT_STREQ(texts.get(1), "two");
}

// Each out-of-range index is reported with the operation's own text and does no harm.
TEST(IxoArray, OutOfRangeIsReportedAndHarmless)
{
    const int32_t table[] = {11, 22, 33};
    for (int32_t index : {-1, 3, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        IxoArray<int32_t> array(table, 3);
        PloDebugCapture   capture;

        EXPECT_EQ(array.get(index), 0);
        EXPECT_TRUE(capture.asserted("get( ): pIndex >= 0 && pIndex < mSize"));

        array.set(index, 99);
        EXPECT_TRUE(capture.asserted("set( ): pIndex >= 0 && pIndex < mSize"));

        int32_t* scratch = array.getPtr(index);
        ASSERT_NE(scratch, nullptr);
        EXPECT_EQ(*scratch, 0);
        EXPECT_TRUE(capture.asserted("getPtr( ): pIndex >= 0 && pIndex < mSize"));
        *scratch = 1234;
        // A write through the scratch element never reaches the array or the next scratch.
        EXPECT_EQ(*array.getPtr(index), 0);

        EXPECT_EQ(array.get(0), 11);
        EXPECT_EQ(array.get(1), 22);
        EXPECT_EQ(array.get(2), 33);
    }
}

TEST(IxoArray, InRangeAccessReportsNothing)
{
    PloDebugCapture   capture;
    IxoArray<int32_t> array(2);
    array.set(0, 1);
    array.get(1);
    array.getPtr(0);
    EXPECT_TRUE(capture.texts().empty());
}
