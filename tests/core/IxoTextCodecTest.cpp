// The six-bit text codec: known texts, round trips, and refused texts.
#include "engine/core/IxoTextCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The buffer holds the predicted characters plus the terminating zero, so a length function that
// disagrees with the encoder shows up as a missing zero in the last place.
std::string encode(const std::vector<uint8_t>& bytes)
{
    std::string text(encodeText6Length(bytes.size()) + 1, '#');
    encodeText6(bytes.data(), static_cast<int>(bytes.size()), text.data());
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    return text;
}

} // namespace

TEST(IxoTextCodec, EncodesKnownTexts)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char*          text;
    };
    // Three bytes become four six-bit values. 'a', 'b', 'c' are 0x61 0x62 0x63 and give 24, 22, 9
    // and 35, which plus 32 are the characters 8, 6, ) and C. Value 0 would be a blank and is
    // written as c. A short last group is filled up with zero bits, so one byte still gives four
    // characters.
    const Case cases[] = {
        {{}, ""},
        {{'a', 'b', 'c'}, "86)C"},
        {{0}, "cccc"},
        {{255, 255}, "__ac"}, // the third character would be a backslash
        {{0, 0, 0, 255, 255, 255}, "cccc____"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.bytes), c.text);
        // Decoding gives whole groups of three, so up to two filler bytes can follow the original
        // ones.
        std::vector<uint8_t> back(c.bytes.size() + 2, 0xEE);
        int                  expected = static_cast<int>(decodeText6Length(strlen(c.text)));
        EXPECT_EQ(decodeText6(c.text, back.data(), back.size()), expected);
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(back[i], c.bytes[i]);
    }

    // A negative size counts as no bytes and leaves just the terminating zero.
    char text[8] = "#######";
    encodeText6("x", -5, text);
    EXPECT_STREQ(text, "");
}

TEST(IxoTextCodec, RoundTripsEveryByteValueAndEveryLengthModThreeInPrintableText)
{
    // Lengths 256 to 258 put every byte value at every place of a group.
    for (size_t length = 0; length <= 258; ++length) {
        std::vector<uint8_t> bytes(length);
        // The value 10 stands at index 10 for length 256, at 9 for 257 and at 8 for 258: three
        // different places in a group.
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>(i + length);

        std::string text = encode(bytes);
        ASSERT_EQ(text.size(), encodeText6Length(length));
        EXPECT_EQ(text.find_first_of("\\\" "), std::string::npos) << text;

        const std::string    original = text;
        std::vector<uint8_t> back(decodeText6Length(text.size()), 0xEE);
        ASSERT_EQ(decodeText6(text.c_str(), back.data(), back.size()), static_cast<int>(back.size()));
        EXPECT_EQ(text, original) << "decoding changed its text";
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i], i < length ? bytes[i] : 0) << "length " << length << " byte " << i;
    }
}

TEST(IxoTextCodec, RefusesMalformedTextsAndSmallDestinationsWithoutWriting)
{
    struct Case {
        const char* text;
        size_t      capacity;
        const char* why;
    };
    // "86)C8" and "86)C86)C" begin with a good group, so the length and the capacity must be
    // checked before the first byte is stored. The \x1f literal is split because a hex escape
    // would take the following 6 as a further digit.
    const Case cases[] = {
        {"86)", 16, "short group"},
        {"86)C8", 16, "length 5"},
        {"86)~", 16, "tilde"},
        {"86 C", 16, "blank"},
        {"86\"C", 16, "double quote"},
        {"86\\C", 16, "backslash"},
        {"86)d", 16, "letter d"},
        {"86)\x80", 16, "byte above 127"},
        {"\x1f"
         "6)C",
         16, "control character"},
        {"86)C", 2, "destination one byte short"},
        {"86)C86)C", 5, "second group does not fit"},
        {"86)C", 0, "no destination room"},
    };
    for (const Case& c : cases) {
        // Four bytes more than the largest capacity in the table, so a write past the capacity is
        // noticed too.
        uint8_t destination[20];
        std::memset(destination, 0xEE, sizeof destination);
        EXPECT_EQ(decodeText6(c.text, destination, c.capacity), kText6Failure) << c.why;
        for (uint8_t b : destination)
            EXPECT_EQ(b, 0xEE) << c.why;
    }
    uint8_t destination[4];
    EXPECT_EQ(decodeText6(nullptr, destination, sizeof destination), kText6Failure);
    EXPECT_EQ(decodeText6("", destination, 0), 0);
}

TEST(IxoTextCodec, CheckedEncodeRefusesASmallDestination)
{
    const uint8_t bytes[] = {'a', 'b', 'c', 'd'};
    char          text[10];
    std::memset(text, '#', sizeof text);
    EXPECT_FALSE(encodeText6(bytes, 4, text, 8)); // 8 characters and the zero need 9
    EXPECT_STREQ(text, "");
    // A refusal stores a zero in the first place only; the rest of the buffer keeps its filler.
    EXPECT_EQ(text[1], '#');
    EXPECT_TRUE(encodeText6(bytes, 4, text, 9));
    EXPECT_EQ(std::string(text), encode({'a', 'b', 'c', 'd'}));
    EXPECT_FALSE(encodeText6(bytes, 4, text, 0));
    EXPECT_TRUE(encodeText6(bytes, 0, text, 1));
    EXPECT_STREQ(text, "");
}
