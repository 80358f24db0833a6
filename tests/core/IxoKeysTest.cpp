// Key codes and their display names.
#include "engine/core/IxoKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Every code from -1 to 105 against names written out independently of the table.
TEST(IxoKeys, NameOfEveryCode)
{
    // Codes left out of this map are the ones expected to show "- - -". After the loops below that
    // is -1, 0 and 105, so the check covers both ends of the table.
    std::map<int32_t, std::string> expected;
    for (int i = 0; i < 26; ++i) {
        expected[1 + i]  = std::string(1, static_cast<char>('A' + i));
        // Both letter runs show capitals, so codes 1 and 27 both read "A".
        expected[27 + i] = std::string(1, static_cast<char>('A' + i));
    }
    for (int i = 0; i < 10; ++i) {
        expected[53 + i] = std::to_string(i);
        expected[63 + i] = "PAD " + std::to_string(i);
    }
    const char* named[] = {"LEFT ARROW", "RIGHT ARROW", "UP ARROW",  "DOWN ARROW", "SPACE",     "SHIFT",
                           "CTRL",       "ENTER",       "PAD ENTER", "PAGE UP",    "PAGE DOWN", "HOME",
                           "END",        "DELETE",      "ESC",       "TAB",        "CAPS LOCK"};
    // The order of the names is the order of the codes, from 73 to 89: "DELETE" has index 13 and
    // so belongs to code 86.
    for (int i = 0; i < 17; ++i)
        expected[73 + i] = named[i];
    // Counting starts at 1, so F1 falls on 90, right after CAPS LOCK at 89, and F15 on 104.
    for (int i = 1; i <= 15; ++i)
        expected[89 + i] = "F" + std::to_string(i);

    for (int32_t code = -1; code <= 105; ++code) {
        SCOPED_TRACE(code);
        auto it = expected.find(code);
        EXPECT_STREQ(getKeyName(code), it != expected.end() ? it->second.c_str() : "- - -");
    }
    EXPECT_STREQ(getKeyName(INT32_MIN), "- - -");
    EXPECT_STREQ(getKeyName(INT32_MAX), "- - -");
}

TEST(IxoKeys, NamedCodesAndRanges)
{
    struct Case {
        int32_t     code;
        const char* name;
    };
    const Case cases[] = {
        {kIxoKeyUpperA, "A"},           {kIxoKeyLowerA, "A"},
        {kIxoKeyUpperZ, "Z"},           {kIxoKeyLowerZ, "Z"},
        {ixoKeyUpper('Q'), "Q"},        {ixoKeyLower('q'), "Q"},
        {ixoKeyDigit(7), "7"},          {kIxoKeyPad0, "PAD 0"},
        {kIxoKeyPad9, "PAD 9"},         {ixoKeyPad(4), "PAD 4"},
        {kIxoKeyLeft, "LEFT ARROW"},    {kIxoKeyDown, "DOWN ARROW"},
        {kIxoKeyPadEnter, "PAD ENTER"}, {kIxoKeyDelete, "DELETE"},
        {kIxoKeyCapsLock, "CAPS LOCK"}, {kIxoKeyF1, "F1"},
        {ixoKeyF(12), "F12"},           {kIxoKeyF15, "F15"},
        {kIxoKeyNone, "- - -"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(getKeyName(c.code), c.name) << c.code;
    // A name can't tell the two letter runs apart, since both show "A", so the number itself is
    // checked here.
    EXPECT_EQ(ixoKeyLower('a'), 27);
    EXPECT_EQ(kIxoKeyDelete, 86);
    EXPECT_EQ(kIxoKeyLast, 104);
}
