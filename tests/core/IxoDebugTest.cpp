// The debug print and the non-fatal assertion.
#include "engine/core/IxoDebug.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

TEST(IxoDebug, AFailedAssertionReportsItsMessageAndTheCallerGoesOn)
{
    PloDebugCapture capture;
    // The assertion returns its condition, so a caller can branch on it, and a true one sends
    // nothing to the sink.
    EXPECT_TRUE(IxoDebug_assert(true, "never shown"));
    EXPECT_TRUE(capture.texts().empty());

    EXPECT_FALSE(IxoDebug_assert(false, "push( ): mTopIndex < mSize - 1"));
    // One failure arrives as three separate texts. ASSERT stops the test here if any is missing,
    // before the indexing below.
    ASSERT_EQ(capture.texts().size(), 3u);
    EXPECT_EQ(capture.texts()[0], "__IxoDebug_assert: ASSERT FAILED: ");
    EXPECT_EQ(capture.texts()[1], "    message =  push( ): mTopIndex < mSize - 1 \n");
    EXPECT_EQ(capture.texts()[2], "\n");
    EXPECT_TRUE(capture.asserted("push( ): mTopIndex < mSize - 1"));
}

TEST(IxoDebug, WithoutASinkTextGoesNowhere)
{
    // The sink is shared by the whole program, so the previous one is put back at the end.
    IxoDebugSink previous = IxoDebug_setSink(nullptr);
    IxoDebug_print("trace %d %s", 1, "discarded");
    EXPECT_FALSE(IxoDebug_assert(false, "silent"));
    IxoDebug_setSink(previous);
}

TEST(IxoDebug, LongTextsAreFormattedWhole)
{
    PloDebugCapture capture;
    // With the two brackets the result has 2002 characters, and it must arrive uncut as a single
    // text.
    std::string     longText(2000, 'x');
    IxoDebug_print("<%s>", longText.c_str());
    ASSERT_EQ(capture.texts().size(), 1u);
    EXPECT_EQ(capture.texts()[0], "<" + longText + ">");
}
