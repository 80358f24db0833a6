// Text entities on synthetic fonts: glyph mapping, measuring, wrapping, numbers and the clock.
#include "engine/scene/IxoStringEntity.h"
#include "engine/core/IxoString.h"
#include "engine/scene/IxoNumberEntity.h"
#include "tests/scene/PloStripFont.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A text object handed over to the entity that takes it.
IxoString* textOf(const char* text, int32_t capacity = 0)
{
    // With the creation reference dropped, nothing on the caller's side keeps the object, so pass
    // each result straight to one entity and never delete it.
    IxoString* string = new IxoString(text, capacity);
    string->dropInitialRef();
    return string;
}

// Every glyph 10 wide and 16 high, the space too; 'A' 10 and 'B' 12; '*' 7.
class TextLayout : public ::testing::Test {
protected:
    std::unique_ptr<IxoBMPTexture> font = ploStripFont(ploGlyphWidths(95, 10, {{'B', 12}, {'*', 7}}));

    IxoStringEntity line(const char* text, float spacing = 0, bool masked = false)
    {
        return IxoStringEntity(textOf(text), spacing, ploFontState(font.get()), masked);
    }
    std::unique_ptr<IxoStringEntity> box(const char* text, float boxWidth, float spacing = 0,
                                         float lineSpacing = 0)
    {
        // The constructor takes the line spacing before the box width, while this helper takes the
        // box width first; these are all floats, so a swap would still compile.
        return std::make_unique<IxoStringEntity>(textOf(text), spacing, lineSpacing, boxWidth,
                                                 ploFontState(font.get()), false);
    }
};

std::vector<int32_t> starts(const IxoStringEntity& text)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < text.lineCount(); ++i)
        out.push_back(text.lineStart(i));
    return out;
}

} // namespace

TEST_F(TextLayout, GlyphsMapByCaseMaskAndRange)
{
    // 59 glyphs: codes 32 to 90, no lower case.
    auto capitals = ploStripFont(ploGlyphWidths(59, 10, {{'H', 14}, {'E', 11}, {'L', 9}, {'O', 13}}));
    // 'Z' is glyph 58, the last of this font, so small letters have no glyphs of their own and
    // take those of the capitals. The width is 56 for the five glyphs plus 4 gaps of 1.
    IxoStringEntity hello(textOf("Hello"), 1, ploFontState(capitals.get()), false);
    EXPECT_FALSE(hello.mHasLowerCase);
    EXPECT_EQ(hello.glyphOf('e'), hello.glyphOf('E'));
    EXPECT_FLOAT_EQ(hello.mWidth, 14 + 11 + 9 + 9 + 13 + 4);

    IxoStringEntity masked = line("abc", 2, true);
    EXPECT_EQ(masked.glyphOf('a'), '*' - 32);
    EXPECT_FLOAT_EQ(masked.mWidth, 7 + 2 + 7 + 2 + 7);

    struct Case {
        int  frames;
        char c;
        int  glyph;
    };
    // With 90 frames the last code is 121, so 'z' has no glyph and gives 0; with 89 the font
    // counts as having no lower case and 'z' folds to 'Z'. A code below 32 or past the last frame
    // gives glyph 0, the space: '~' would be glyph 94, which 64 frames lack.
    const std::vector<Case> cases = {
        {95, 'z', 'z' - 32}, {90, 'z', 0},        {89, 'z', 'Z' - 32}, {95, '\n', 0},
        {95, char(200), 0},  {95, '~', '~' - 32}, {64, '~', 0},        {95, ' ', 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.frames << " frames, code " << int(tc.c));
        auto            fontOf = ploStripFont(ploGlyphWidths(tc.frames, 10));
        IxoStringEntity text(textOf(""), 0, ploFontState(fontOf.get()), false);
        EXPECT_EQ(text.glyphOf(tc.c), tc.glyph);
    }
}

TEST_F(TextLayout, MeasuresTheWholeTextOrTheBox)
{
    EXPECT_FLOAT_EQ(line("AB", 2).mWidth, 24);
    EXPECT_FLOAT_EQ(line("AB", 2).mHeight, 16);
    // The spacing is added count - 1 times with no exception for an empty text, so no characters
    // give minus one spacing.
    EXPECT_FLOAT_EQ(line("", 2).mWidth, -2);
    EXPECT_FLOAT_EQ(line("", -1).mWidth, 1); // the HUD's spacing
    // A newline on one line is a space, and counted.
    IxoStringEntity newline = line("A\nB");
    EXPECT_EQ(newline.lineCount(), 1);
    EXPECT_FLOAT_EQ(newline.mWidth, 32);
    // A boxed entity reports the box width, not that of its widest line.
    EXPECT_FLOAT_EQ(box("ABC DEF", 45)->mWidth, 45);

    IxoStringEntity none(nullptr, 2, ploFontState(font.get()), false);
    EXPECT_EQ(none.lineCount(), 0);
    EXPECT_FLOAT_EQ(none.mWidth, 0);
    EXPECT_FLOAT_EQ(none.mHeight, 0);

    // Three lines of glyph height 16 with line spacing 4.
    auto three = box("AB\nCD\nEF", 1000, 0, 4);
    EXPECT_EQ(three->lineCount(), 3);
    EXPECT_FLOAT_EQ(three->mHeight, 56);
}

TEST_F(TextLayout, WrapsAtSpacesNewlinesAndInsideLongWords)
{
    struct Case {
        const char*          title;
        std::string          text;
        float                box;
        std::vector<int32_t> starts;
    };
    // In "ABC DEF" at 45 the sum runs 10, 22, 32, 42, 52, so 'D' overflows, the line ends at the
    // space and the next starts at 4. After a break, the new line's first character is left out of
    // the sum: in the ten-letter word 'E' starts line two uncounted, 'F' to 'I' make 40 and 'J' at
    // 9 overflows. The \x80 literal is split because D, E and F are hex digits and would join the
    // escape.
    const std::vector<Case> cases = {
        {"the overflow walks back to the space", "ABC DEF", 45, {0, 4}},
        {"a space that overflows ends its line", "ABC DE", 35, {0, 4}},
        {"a glyph-0 character breaks like a space",
         "ABC\x80"
         "DEF",
         45,
         {0, 4}},
        {"a newline breaks after itself", "AB\nCD", 1000, {0, 3}},
        {"a second newline is the next line's uncounted first character", "A\n\nB", 1000, {0, 2}},
        {"a word wider than the box breaks before the overflowing character", "ABCDEFGHIJ", 45, {0, 4, 9}},
        {"and so does one after a space", "AB CDEFGHIJK", 45, {0, 3, 8}},
        {"a box narrower than one glyph puts one on each line", "ABC", 5, {0, 1, 2}},
        {"no empty line after a trailing space", "ABC ", 35, {0}},
        {"no empty line after a trailing newline", "AB\n", 1000, {0}},
        {"a lone glyph wider than the box stays", "A", 5, {0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        auto text = box(tc.text.c_str(), tc.box);
        EXPECT_EQ(starts(*text), tc.starts);
    }
}

TEST_F(TextLayout, StopsAtSixtyFourLinesAndLongTextsLayOutQuickly)
{
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "A ";
    auto many = box(words.c_str(), 15);
    ASSERT_EQ(many->lineCount(), IxoStringEntity::kMaxLines);
    EXPECT_EQ(many->lineStart(63), 126); // the last line takes the rest

    const std::string word(10000, 'W');
    const auto        begin    = std::chrono::steady_clock::now();
    auto              longWord = box(word.c_str(), 45);
    const auto        elapsed  = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(longWord->lineCount(), IxoStringEntity::kMaxLines);
    EXPECT_EQ(longWord->lineStart(1), 4);
    EXPECT_FLOAT_EQ(longWord->mHeight, 16 * 64);
    EXPECT_LT(std::chrono::duration<double>(elapsed).count(), 0.5);

    IxoStringEntity single = line(word.c_str());
    EXPECT_FLOAT_EQ(single.mWidth, 100000);
}

TEST_F(TextLayout, AFontWithoutGlyphsMeasuresNothing)
{
    const std::vector<uint8_t> junk = {'X', 'Y', 0, 0};
    const IxoBuffer            file(int32_t(junk.size()), junk.data());
    IxoBMPTexture              empty(&file, true, false);
    // The box is 20 wide, yet the width comes out as 0: without glyphs not even the box's size is
    // reported.
    IxoStringEntity            text(textOf("ABC"), 2, 4, 20, ploFontState(&empty), false);
    EXPECT_EQ(text.glyphCount(), 0);
    EXPECT_FLOAT_EQ(text.mWidth, 0);
    EXPECT_FLOAT_EQ(text.mHeight, 0);
    EXPECT_EQ(text.glyphOf('A'), 0);
}

TEST_F(TextLayout, SetTextMakesOrFillsTheTextObject)
{
    IxoStringEntity fresh(nullptr, 2, ploFontState(font.get()), false);
    fresh.setText("AB");
    ASSERT_NE(fresh.text(), nullptr);
    EXPECT_EQ(fresh.text()->capacity(), 2);
    EXPECT_FLOAT_EQ(fresh.mWidth, 24);
    fresh.setText("ABAB"); // grows; the capacity stays
    EXPECT_STREQ(fresh.text()->getText(), "ABAB");
    EXPECT_EQ(fresh.text()->capacity(), 2);

    IxoStringEntity empty(nullptr, 0, ploFontState(font.get()), false);
    empty.setText("");
    empty.setText("A");
    EXPECT_STREQ(empty.text()->getText(), "A");
    EXPECT_FLOAT_EQ(empty.mWidth, 10);
}

TEST_F(TextLayout, NumbersPrintTheirValueAtEveryUpdate)
{
    int32_t         value = -7;
    // The entity keeps the address of value, so value must outlive it; changing the variable alone
    // shows up at the next update.
    IxoNumberEntity number(&value, 0, ploFontState(font.get()));
    number.mVisible = false; // hidden numbers keep printing
    number.updateRecursive(0.016f);
    EXPECT_STREQ(number.text()->getText(), "-7");
    EXPECT_FLOAT_EQ(number.mWidth, 20);
    // INT_MIN has no positive counterpart in an int, so printing it by negating first would
    // overflow.
    value = INT_MIN;
    number.updateRecursive(0.016f);
    EXPECT_STREQ(number.text()->getText(), "-2147483648");

    IxoNumberEntity unbound(nullptr, 0, ploFontState(font.get()));
    unbound.updateRecursive(0.016f);
    EXPECT_STREQ(unbound.text()->getText(), "");
}

TEST(IxoClockEntity, FormatsMinutesSecondsAndFractions)
{
    struct Case {
        float       v;
        const char* plain;
        const char* fraction;
    };
    // The time is cut to whole milliseconds, limited to the int range, then split. Seconds print
    // as a tens digit and a units digit, each with its own sign: -65 gives minutes -1, tens 0 and
    // units -5, so "-1:0-5". 1e30 becomes 2147483647 ms, which is 2147483 s, or 35791 minutes and
    // 23 seconds. NaN counts as 0.
    const std::vector<Case> cases = {
        {0.0f, "0:00", "0:00.000"},          {65.4321f, "1:05", "1:05.432"},
        {59.999f, "0:59", "0:59.999"},       {60.0f, "1:00", "1:00.000"},
        {599.5f, "9:59", "9:59.500"},        {3600.0f, "60:00", "60:00.000"},
        {-65.0f, "-1:0-5", "-1:0-5.000"},    {-0.5f, "0:00", "0:00.-500"},
        {1e30f, "35791:23", nullptr},        {-1e30f, "-35791:-2-3", nullptr},
        {std::nanf(""), "0:00", "0:00.000"}, {INFINITY, "35791:23", nullptr},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.v);
        char out[IxoClockEntity::kTextCapacity];
        IxoClockEntity::format(tc.v, false, out, sizeof out);
        EXPECT_STREQ(out, tc.plain);
        // Runs even where no fraction text is given, so the length check below covers the longer
        // form for the huge values too.
        IxoClockEntity::format(tc.v, true, out, sizeof out);
        if (tc.fraction != nullptr) {
            EXPECT_STREQ(out, tc.fraction);
        }
        EXPECT_LE(std::string(out).size(), 23u);
    }
}

TEST(IxoClockEntity, BlinksRedOnOddSecondsBelowItsLimit)
{
    struct Case {
        float v, limit, tint;
    };
    // Below the limit, an odd whole second gives v / limit, kept from going under 0: 9.5 / 10 is
    // 0.95 and -3 gives 0. Even seconds, values at or above the limit, limits of 0 or less and NaN
    // give 1.
    const std::vector<Case> cases = {
        {9.5f, 10, 0.95f}, {8.5f, 10, 1},  {12.5f, 10, 1}, {10.0f, 10, 1}, {9.0f, 9, 1},
        {1.0f, 10, 0.1f},  {-3.0f, 10, 0}, {-1.0f, 0, 1},  {-7.0f, -5, 1}, {std::nanf(""), 10, 1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.v << " s, limit " << tc.limit);
        EXPECT_FLOAT_EQ(IxoClockEntity::warningTint(tc.v, tc.limit), tc.tint);
    }

    auto             font    = ploStripFont(ploGlyphWidths(64, 10));
    float            seconds = 9.5f;
    IxoTextureState* state   = ploFontState(font.get());
    // A half alpha set beforehand shows that the tint touches only the colours.
    state->mA                = 0.5f;
    IxoClockEntity clock({&seconds, state, -1, 10, true});
    clock.updateRecursive(0.016f);
    EXPECT_STREQ(clock.text()->getText(), "0:09.500");
    EXPECT_FLOAT_EQ(state->mR, 1);
    EXPECT_FLOAT_EQ(state->mG, 0.95f);
    EXPECT_FLOAT_EQ(state->mB, 0.95f);
    EXPECT_FLOAT_EQ(state->mA, 0.5f);
    // 8 is even, so the update has to write 1 back over the earlier tint.
    seconds = 8.5f;
    clock.updateRecursive(0.016f);
    EXPECT_FLOAT_EQ(state->mG, 1);
}
