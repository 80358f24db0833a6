// The strict expression check: what it accepts, what each accepted text reads, what it refuses.
#include <gtest/gtest.h>

#include <limits>

#include "tools/rulec/qeExpressionLint.h"

namespace {

using Operands = std::vector<std::pair<int, int>>;
// Stands for a constant in an operand list. The pair does not carry the value, so "2--3" and "1/3"
// both expect the same two entries.
constexpr std::pair<int, int> kNumber{-1, 0};

// The operands are compared in the order the text reads them, repeats included: "piece.x+ghost.x"
// gives {6, 0} twice, since both names share one variable.
struct Accepted {
    const char* text;
    Operands    operands; // (kind, index) as the engine numbers variables
};

// Both choices of a '?' are listed although one evaluation takes one of them: "level>2?(1)(x)"
// gives level, 2, 1 and then x. Text after ';' adds no operand, and upper case names the same
// variable as lower case.
const Accepted kAccepted[] = {
    {"level+1", {{4, 100}, kNumber}},
    {"LEVEL * 2", {{4, 100}, kNumber}},
    {"(20-level)/20", {kNumber, {4, 100}, kNumber}},
    {"d5*2+result", {{0, 5}, kNumber, {0, 9}}},
    {"piece.x+ghost.x+ghost.y+piece.dir", {{6, 0}, {6, 0}, {6, 2}, {6, 3}}},
    {"mino.mark2|mino.mark|mino.fresh", {{1, 103}, {1, 102}, {1, 104}}},
    {"mino.d3+mino.id+mino.x+mino.y", {{1, 3}, {1, 105}, {1, 100}, {1, 101}}},
    {"pf.d3 + playfield.d3 + ph.d2 + phase.d2", {{4, 3}, {4, 3}, {2, 2}, {2, 2}}},
    {"pl.d7+player.d7+score+goal+gain", {{3, 7}, {3, 7}, {3, 100}, {3, 101}, {3, 102}}},
    {"gametime>leveltime&phasetime<1", {{5, 0}, {5, 1}, {5, 2}, kNumber}},
    {"lines+height+held+cascades", {{4, 101}, {4, 102}, {4, 103}, {4, 104}}},
    {"spin?(100)(0)", {{6, 5}, kNumber, kNumber}},
    {"level>2?(1)(x)", {{4, 100}, kNumber, kNumber, {7, 0}}},
    {"-(#x)+@(-1.5)", {{7, 0}, kNumber}},
    {"2^-1 + 7\\2 + 7%3", {kNumber, kNumber, kNumber, kNumber, kNumber, kNumber}},
    {"level!=3 & level>=2 | level<=1", {{4, 100}, kNumber, {4, 100}, kNumber, {4, 100}, kNumber}},
    {"2--3", {kNumber, kNumber}},
    {"cl.d1+client.d2", {{8, 1}, {8, 2}}},
    {"1/3 ; a third", {kNumber, kNumber}},
};

TEST(qeExpressionLint, AcceptedTextsReadTheOperandsTheEngineReads)
{
    for (const Accepted& a : kAccepted) {
        SCOPED_TRACE(a.text);
        qeDiagnostics            diagnostics;
        qeExpressionLint::Result r = qeExpressionLint::check(a.text, false, {"t", 1}, diagnostics);
        EXPECT_TRUE(r.ok) << diagnostics.format();
        EXPECT_EQ(r.variables, a.operands);
        EXPECT_FALSE(diagnostics.hasErrors()) << diagnostics.format();
    }
}

// The message is a part of the expected text, not all of it. inScript can change the reason: "1,2"
// is refused either way, but with a different message.
struct Refused {
    const char* text;
    bool        inScript;
    const char* message;
};

// Several rows sit one step from an accepted text: "-#x" fails where "-(#x)" passes, and
// "spin?(1)(2)+1" fails because nothing may follow the two choices.
const Refused kRefused[] = {
    {"", false, "expression is empty"},
    {"lvel/2", false, "unknown name 'lvel'"},
    {"scroe", false, "unknown name 'scroe'"},
    {"x2", false, "unknown name 'x2'"},
    {"d100", false, "elements go from 0 to 99"},
    {"d", false, "unknown name 'd'"},
    {"1 2", false, "blanks do not separate"},
    {"piece. x", false, "blanks do not separate"},
    {"1..2", false, "'1..2' is not a number"},
    {"1+", false, "an operand is missing before the end"},
    {"+1", false, "an operand is missing before '+'"},
    {"-#x", false, "'-' must be followed by"},
    {"(1+2", false, "'(' is not closed"},
    {"1)+2", false, "')' without '('"},
    {"level==1", false, "'==' is not an operator"},
    {"1,2", false, "',' has no meaning"},
    {"1,2", true, "',' ends an expression in a script line"},
    {"score(1)", false, "two operands without an operator"},
    {"spin?(1)2", false, "'?' takes its two choices as (A)(B)"},
    {"spin?(1)(2)+1", false, "unexpected '+'"},
    {"1$2", false, "'$' has no meaning"},
};

TEST(qeExpressionLint, RefusedTextsSayWhy)
{
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(r.text);
        // Made anew for each case, so that entry 0 below belongs to this text and not to an
        // earlier one.
        qeDiagnostics diagnostics;
        EXPECT_FALSE(qeExpressionLint::check(r.text, r.inScript, {"t", 4}, diagnostics).ok);
        // Must stop the test here, because the next lines read entry 0, which an empty list does
        // not have.
        ASSERT_TRUE(diagnostics.hasErrors());
        EXPECT_NE(diagnostics.entries()[0].text.find(r.message), std::string::npos) << diagnostics.format();
        // The line passed in was 4, so a position that always said 1 would be caught.
        EXPECT_EQ(diagnostics.entries()[0].where.line, 4);
    }
}

TEST(qeExpressionLint, TooLongTextIsRefused)
{
    std::string text = "1";
    // The length goes 1, 3, 5 and so on to 255, which is still below 256, so the loop ends at 257.
    // The sum stays well formed, leaving its length as the reason to refuse it.
    while (text.size() < 256)
        text += "+1";
    qeDiagnostics diagnostics;
    EXPECT_FALSE(qeExpressionLint::check(text, false, {"t", 1}, diagnostics).ok);
    EXPECT_NE(diagnostics.format().find("longer than 255"), std::string::npos);
}

// The engine holds constants as single precision read digit by digit, in ten-thousandths.
TEST(qeExpressionLint, DecimalConstantsAsTheEngineHoldsThem)
{
    const struct {
        const char* digits;
        // Ten-thousandths with the rest cut off, not rounded: 0.7 is held just below its value, so
        // 6999. The digit-by-digit reading matters too: the float nearest to 3.14 lies slightly
        // above it, yet 31399 is held.
        int64_t     held;
        // True where the held value differs from the written one, as when 1.00005 loses its fifth
        // decimal and becomes 10000.
        bool        warned;
    } kCases[] = {
        {"0.7", 6999, true},   {"0.01", 99, true},      {"2.3", 22999, true},     {"0.9", 8999, true},
        {"3.14", 31399, true}, {"0.5", 5000, false},    {"0.25", 2500, false},    {"0.1", 1000, false},
        {"0.05", 500, false},  {"600", 6000000, false}, {"1.00005", 10000, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(qeExpressionLint::engineConstant(c.digits), c.held);
        qeDiagnostics diagnostics;
        // An inexact constant is still accepted; the warning is its only effect on the outcome.
        EXPECT_TRUE(qeExpressionLint::check(c.digits, false, {"t", 1}, diagnostics).ok);
        EXPECT_EQ(diagnostics.entries().size(), c.warned ? 1u : 0u) << diagnostics.format();
    }
    // Digits past the float range read as infinity, which the engine saturates.
    EXPECT_EQ(qeExpressionLint::engineConstant(std::string(80, '8')), std::numeric_limits<int64_t>::max());
}

} // namespace
