// The text with a capacity.
#include "engine/core/IxoString.h"

#include <gtest/gtest.h>

#include <string>

// Each case: how the string is made, then the capacity and text it shows, and what one
// append of 'x', many appends, and one removeLast on the made string give.
TEST(IxoString, Table)
{
    struct Case {
        const char* text;
        int32_t     capacity;
        int32_t     shownCapacity;
        const char* shownText;
        const char* afterAppend;
        const char* afterFill; // appending 20 'x'
        const char* afterRemove;
    };
    // A capacity of 0 or less becomes the length of the text, so "ABC" with -4 shows 3 and is full
    // at once. A positive capacity is kept even if the text is longer: "ABCDEF" with 4 stays whole
    // but takes no more characters.
    const Case cases[] = {
        {"ABC", 0, 3, "ABC", "ABC", "ABC", "AB"},
        {"ABC", -4, 3, "ABC", "ABC", "ABC", "AB"},
        {"ABC", 5, 5, "ABC", "ABCx", "ABCxx", "AB"},
        {"ABCDEF", 4, 4, "ABCDEF", "ABCDEF", "ABCDEF", "ABCDE"}, // longer than its capacity
        {"", 3, 3, "", "x", "xxx", ""},
        {nullptr, 3, 3, "", "x", "xxx", ""},
        {"", 0, 0, "", "", "", ""}, // no block: can never hold text
        {nullptr, 0, 0, "", "", "", ""},
        {"A", 1, 1, "A", "A", "A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " / " + std::to_string(c.capacity));
        IxoString made(c.text, c.capacity);
        EXPECT_EQ(made.capacity(), c.shownCapacity);
        EXPECT_STREQ(made.getText(), c.shownText);
        EXPECT_EQ(made.length(), static_cast<int32_t>(std::string(c.shownText).size()));

        // Each operation gets a freshly made string, so one result does not carry over into the
        // next.
        IxoString appended(c.text, c.capacity);
        appended.append('x');
        EXPECT_STREQ(appended.getText(), c.afterAppend);

        IxoString filled(c.text, c.capacity);
        // 20 is more than any capacity in the table, so every string reaches its limit.
        for (int i = 0; i < 20; ++i)
            filled.append('x');
        EXPECT_STREQ(filled.getText(), c.afterFill);

        IxoString removed(c.text, c.capacity);
        removed.removeLast();
        EXPECT_STREQ(removed.getText(), c.afterRemove);
    }
}

TEST(IxoString, CapacitySixteenTakesThirteenMore)
{
    IxoString text("ABC", 16);
    // 16 - 3 leaves room for 13, 'a' to 'm'. The '!' after them is dropped without an error.
    for (int i = 0; i < 13; ++i)
        text.append(static_cast<char>('a' + i));
    EXPECT_STREQ(text.getText(), "ABCabcdefghijklm");
    text.append('!');
    EXPECT_EQ(text.length(), 16);
}

TEST(IxoString, SetTextGrowsTheBlockNotTheCapacity)
{
    IxoString text("", 2);
    text.setText("much longer than two");
    EXPECT_STREQ(text.getText(), "much longer than two");
    // append still goes by the capacity of 2, so the '!' below is refused although the text is far
    // longer.
    EXPECT_EQ(text.capacity(), 2);
    text.append('!');
    EXPECT_STREQ(text.getText(), "much longer than two");
    text.setText("a");
    text.append('b');
    // "ab" has reached the capacity of 2, so the 'c' is dropped even though the block grew
    // earlier.
    text.append('c');
    EXPECT_STREQ(text.getText(), "ab");
    while (text.length() > 0)
        text.removeLast();
    // Removing from an empty text must do nothing, not step back before its start.
    text.removeLast();
    EXPECT_STREQ(text.getText(), "");

    // Made with no text and capacity 0, the string has no block, and setText does not create one.
    IxoString none("", 0);
    none.setText("ignored");
    EXPECT_STREQ(none.getText(), "");
}
