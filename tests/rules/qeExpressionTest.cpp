// The expression language: preparation, operand slots, precedence, arithmetic, binding, limits.
#include "rules/lang/qeExpression.h"
#include "rules/format/KorPloMemoryReader.h"
#include "rules/format/QpfWriter.h"

#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A match stand-in: answers the variables it was given and hands out scripted random draws.
struct TestHost : qeScriptHost {
    std::map<std::pair<int, int>, float> values;
    std::vector<uint32_t>                draws;
    size_t                               nextDraw = 0;
    std::vector<std::pair<int, int>>     reads;

    float readVariable(const qeScriptContext&, qeVariableKind kind, uint8_t index) override
    {
        reads.push_back({kind, index});
        if (kind == kVarRandom)
            return qeExpression::randomFromDraw(nextDraw < draws.size() ? draws[nextDraw++] : 0);
        auto found = values.find({kind, index});
        return found != values.end() ? found->second : 0.0f;
    }
};

float evaluateText(const char* text, const qeScriptContext* context = nullptr, int32_t scale = 1)
{
    qeExpression e;
    e.compileText(text);
    return e.evaluate(context, scale);
}

// The float a fixed-point register gives at a scale.
float fromFixed(int64_t fixed, int32_t scale = 1)
{
    return float(double(fixed * scale) / 10000.0);
}

} // namespace

TEST(qeExpression, PreparationReplacesNamesInOrder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Level + 1", "fl+1"},
        {"LEVEL", "fl"},
        {"leveltime", "tl"},
        {"gametime*phasetime", "tg*tp"},
        {"mino.mark2+mino.mark", "m@+m!"},
        {"mino.fresh mino.id", "mfmi"},
        {"mino.d3+mino.x+mino.y", "m3+mx+my"},
        {"phase.d1+ph.d2", "p1+p2"},
        {"playfield.d3+pf.d3", "f3+f3"},
        {"player.d4+pl.d4", "u4+u4"},
        {"client.d5+cl.d5", "c5+c5"},
        {"score goal gain", "usuguG"},
        {"lines height held cascades", "frfhfHfc"},
        {"piece.x piece.y piece.dir piece.id", "PxPyPDPi"},
        {"ghost.x ghost.y spin", "PxPgPs"},
        {"result", "s9"},
        {"d5 + D6", "s5+s6"},
        {"a\tb\nc\rd e", "abcse"},          // every byte 1..32 goes, CR included
        {"\xC3\xA9t\xE9", "\xC3\xA9t\xE9"}, // bytes from 128 up stay
    };
    for (const auto& [text, prepared] : cases) {
        std::string buffer = text;
        qeExpression::prepareText(buffer.data());
        EXPECT_EQ(std::string(buffer.c_str()), prepared) << text;
    }
}

TEST(qeExpression, OperandSlotsDecodeEveryVariableForm)
{
    struct Slot {
        bool variable;
        int  kind;
        int  index;
    };
    // Prepared text, as compile takes it: the upper-case codes survive only here.
    qeExpression e;
    e.compile("s5+m7+mx+my+m!+m@+mf+mi+p3+u2+us+ug+uG+f4+fl+fr+fh+fH+fc+tg+tl+tp+tq+Px+Py+Pg+PD+Pi+Ps+Pz+x+c9"
              "+s300+s+1.5+2");
    const std::vector<Slot> expected = {
        {true, 0, 5},   {true, 1, 7},   {true, 1, 100}, {true, 1, 101}, {true, 1, 102}, {true, 1, 103},
        {true, 1, 104}, {true, 1, 105}, {true, 2, 3},   {true, 3, 2},   {true, 3, 100}, {true, 3, 101},
        {true, 3, 102}, {true, 4, 4},   {true, 4, 100}, {true, 4, 101}, {true, 4, 102}, {true, 4, 103},
        {true, 4, 104}, {true, 5, 0},   {true, 5, 1},   {true, 5, 2},   {true, 5, 255}, {true, 6, 0},
        {true, 6, 1},   {true, 6, 2},   {true, 6, 3},   {true, 6, 4},   {true, 6, 5},   {true, 6, 255},
        {true, 7, 0},   {true, 8, 9},   {true, 0, 44},  {true, 0, 0},   {false, 0, 0},  {false, 0, 1},
    };
    ASSERT_EQ(e.slots().size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(e.slots()[n].variable, expected[n].variable) << "slot " << n;
        EXPECT_EQ(e.slots()[n].kind, expected[n].kind) << "slot " << n;
        EXPECT_EQ(e.slots()[n].index, expected[n].index) << "slot " << n;
    }
    EXPECT_EQ(e.constants(), (std::vector<float>{1.5f, 2.0f}));
    // Every operand occurrence has its own slot, numbers included.
    qeExpression twice;
    twice.compileText("d1+d1+2+2");
    EXPECT_EQ(twice.slots().size(), 4u);
    EXPECT_EQ(twice.constants().size(), 2u);
}

TEST(qeExpression, ValuesOfTexts)
{
    struct Case {
        const char* text;
        int64_t     fixed; // the result register
    };
    const Case cases[] = {
        // precedence
        {"1+2*3", 70000},
        {"(1+2)*3", 90000},
        {"2*3^2", 360000},
        {"2^3^2", 640000},
        {"-2^2", 40000},
        {"2*-3", -60000},
        {"2-3-4", -50000},
        {"8/2/2", 20000},
        {"1+2>2", 10000},
        {"3>2&1=1", 10000},
        {"1=1|0&0", 10000}, // & before |
        {"0|0", 0},
        {"1-1?(5)(7)", 70000}, // ? binds loosest
        {"((2))", 20000},
        // operators
        {"7\\2", 30000},
        {"-7\\2", -30000},
        {"7%3", 10000},
        {"-7%3", -10000},
        {"7.5%2", 15000},
        {"7/0", 70000},
        {"7%0", 70000},
        {"7\\0", 70000},
        {"7.5\\0", 70000},
        {"1/3", 3333},
        {"2/3", 6666},
        {"7/10", 7000},
        {"2^-1", 5000},
        {"2^-2", 2500},
        {"0^-1", 0},
        {"2^0", 10000},
        {"2^0.5", 10000}, // the exponent is truncated to 0
        {"2^10", 10240000},
        {"1.5^2", 22500},
        {"0^5", 0},
        {"5=5", 10000},
        {"5!=5", 0},
        {"5>4", 10000},
        {"5<4", 0},
        {"5>=5", 10000},
        {"5<=4", 0},
        {"2&0", 0},
        {"2|0", 10000},
        {"!0", 10000},
        {"!5", 0},
        {"#(-1.5)", -10000},
        {"#1.5", 10000},
        {"@(-1.5)", 15000},
        {"-(-2)", 20000},
        // numbers in single precision
        {"0.7", 6999},
        {"0.7*10", 69990},
        {"0.01", 99},
        {"2.3", 22999},
        {"0.9", 8999},
        {"1.3", 12999},
        {"3.14", 31399},
        {"0.1", 1000},
        {"0.2", 2000},
        {"0.25", 2500},
        {"0.5", 5000},
        {"0.05", 500},
        {"0.15", 1500},
        {"0.0001", 0},
        {"16777217", 167772160000}, // beyond 2^24 the last digit is lost
        {"1.2.3", 15000},           // a further '.' starts the fraction again
        {".5", 5000},
        // the end of the text
        {"1;+5", 10000},
        {"t;+5", 50000}, // 't' takes exactly one more character, even a ';'
        {"tg;+5", 0},
        {"1)+5", 10000},
        {"1 2", 120000},     // blanks do not separate tokens
        {"lvel", 0},         // no operand letter: nothing to compute
        {"2 apples", 20000}, // "2apples": 2, then p0, p0 and s0 as further operands
    };
    for (const Case& c : cases)
        EXPECT_EQ(evaluateText(c.text), fromFixed(c.fixed)) << c.text;
}

TEST(qeExpression, ScaleAndResultRounding)
{
    EXPECT_EQ(evaluateText("1/3", nullptr, 1), 0.3333f);
    EXPECT_EQ(evaluateText("1/3", nullptr, 1000), 333.3f);
    EXPECT_EQ(evaluateText("0.7*10", nullptr, 1), 6.999f);
    EXPECT_EQ(evaluateText("1.5", nullptr, 1000), 1500.0f);
    // 0.0167 is held as 166 ten-thousandths, because its single-precision value lies just below.
    EXPECT_EQ(evaluateText("0.0167", nullptr, 1000), 16.6f);
    // Compiled text (preparation would drop the CR) ends at a CR.
    qeExpression e;
    e.compile("1\r+5");
    EXPECT_EQ(e.evaluate(nullptr, 1), 1.0f);

    // Whole and broken values on both sides of 2^53 ten-thousandths (8388608 and 0.5 are exact in
    // single precision): the result is always the scaled fixed-point value divided in double
    // precision, then made a float.
    struct Case {
        const char* text;
        int32_t     scale;
        int64_t     fixed; // the scaled register value
    };
    const int64_t k2p23 = 8388608LL * 10000;
    for (const Case& c :
         {Case{"8388608", 107373, k2p23 * 107373}, Case{"8388608", 107374, k2p23 * 107374},
          Case{"-8388608", 107373, -k2p23 * 107373}, Case{"-8388608", 107374, -k2p23 * 107374},
          Case{"0.5", 3, 15000}, Case{"-0.5", 3, -15000}, Case{"0.5", 2, 10000}, Case{"3", -1, -30000},
          Case{"0", 7, 0}}) {
        EXPECT_EQ(evaluateText(c.text, nullptr, c.scale), float(double(c.fixed) / 10000.0))
            << c.text << " x " << c.scale;
        EXPECT_FALSE(std::signbit(evaluateText("0", nullptr, c.scale)));
    }
}

TEST(qeExpression, VariablesReadTheContextAndTheHost)
{
    float localD[kDArraySize] = {};
    float phaseD[kDArraySize] = {};
    localD[0]                 = 1.0f;
    localD[5]                 = 2.5f;
    localD[9]                 = 4.0f;
    localD[44]                = 3.0f;
    phaseD[1]                 = 0.25f;
    TestHost host;
    host.values[{kVarPlayfield, 100}] = 3.0f;    // level
    host.values[{kVarPlayfield, 3}]   = 11.0f;   // playfield d3
    host.values[{kVarPlayer, 100}]    = 1234.0f; // score
    host.values[{kVarMino, 2}]        = 0.5f;    // mino d2
    host.values[{kVarTime, 0}]        = qeExpression::secondsFromMs(1500);
    host.values[{kVarPiece, 1}]       = qeExpression::rowFromMillionths(2500000);
    qeScriptContext context;
    context.localD = localD;
    context.phaseD = phaseD;
    context.x      = 7;
    context.y      = -2;
    context.host   = &host;

    const std::pair<const char*, float> cases[] = {
        {"d5", 2.5f},
        {"D5*2", 5.0f},
        {"result", 4.0f},
        {"d300", 3.0f}, // the index is taken modulo 256
        {"d150", 0.0f}, // d-array indexes above 99 read 0
        {"phase.d1+ph.d1", 0.5f},
        {"mino.x", 7.0f},
        {"mino.y", -2.0f},
        {"Level", 3.0f},
        {"LEVEL+1", 4.0f},
        {"pf.d3", 11.0f},
        {"playfield.d3", 11.0f},
        {"f3", 11.0f},
        {"score/2", 617.0f},
        {"mino.d2", 0.5f},
        {"gametime", 1.5f},
        {"piece.y", 2.5f},
        {"d0?(5)(7)", 5.0f},
        {"d1?(5)(7)", 7.0f},
        {"d0?d5(7)", 2.5f},
        {"scroe", 1.0f}, // a typo: s0 then c0, two operands, the first gives the value
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(evaluateText(text, &context), value) << text;

    // Sources that the host never sees: d-arrays, x and y, and names beyond the tables.
    host.reads.clear();
    evaluateText("d5+p1+mx+my+m106+u103+f105", &context);
    EXPECT_TRUE(host.reads.empty());

    // Without a host or context every match variable reads 0; local values still come from the
    // context.
    context.host = nullptr;
    EXPECT_EQ(evaluateText("level+d5", &context), 2.5f);
    EXPECT_EQ(evaluateText("d5+1", nullptr), 1.0f);
}

TEST(qeExpression, RandomDrawsOncePerOccurrenceInSlotOrder)
{
    TestHost host;
    host.draws = {2047, 0, 1023, 2047};
    qeScriptContext context;
    context.host = &host;
    qeExpression e;
    e.compileText("x*10+x*100+x");
    // 1.0*10 + 0*100 + 1023/2047
    float value = e.evaluate(context, 1);
    EXPECT_EQ(value, fromFixed(100000 + 0 + qeExpression::toFixed(qeExpression::randomFromDraw(1023))));
    EXPECT_EQ(host.nextDraw, 3u);
    EXPECT_EQ(e.evaluate(context, 1), fromFixed(100000)); // the fourth draw, then zeros
    EXPECT_EQ(qeExpression::randomFromDraw(2047), 1.0f);
    EXPECT_EQ(qeExpression::randomFromDraw(0), 0.0f);
}

TEST(qeExpression, HostConversionsRoundInSinglePrecision)
{
    EXPECT_EQ(qeExpression::secondsFromMs(1), 0.001f);
    EXPECT_EQ(qeExpression::secondsFromMs(16), 16.0f * 0.001f);
    EXPECT_EQ(qeExpression::rowFromMillionths(1), 0.000001f);
    // A time of 1 ms binds to 10 ten-thousandths: 0.001f is slightly above 0.001.
    EXPECT_EQ(qeExpression::toFixed(qeExpression::secondsFromMs(1)), 10);
    EXPECT_EQ(qeExpression::toFixed(0.7f), 6999);
    EXPECT_EQ(qeExpression::toFixed(-1.5f), -15000);
}

TEST(qeExpression, HugeValuesWrapAndSaturateWithoutUndefinedBehaviour)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(qeExpression::toFixed(std::numeric_limits<float>::infinity()), kMax);
    EXPECT_EQ(qeExpression::toFixed(-std::numeric_limits<float>::infinity()), kMin);
    EXPECT_EQ(qeExpression::toFixed(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(qeExpression::toFixed(1e30f), kMax);

    // A constant beyond the range saturates; one more wraps to the smallest value, whose
    // negation and absolute value are itself.
    const char* huge = "99999999999999999999";
    EXPECT_EQ(evaluateText(huge), float(double(kMax) / 10000.0));
    std::string minimum = std::string(huge) + "+0.0001*0+(1/10000)";
    EXPECT_EQ(evaluateText(minimum.c_str()), float(double(kMin) / 10000.0));
    EXPECT_EQ(evaluateText(("-(" + minimum + ")").c_str()), float(double(kMin) / 10000.0));
    EXPECT_EQ(evaluateText(("@(" + minimum + ")").c_str()), float(double(kMin) / 10000.0));
    // Products and quotients that overflow wrap; divisions by a tiny negative value do not trap.
    for (const char* text : {"99999999999999999999*99999999999999999999", "99999999999999999999/(-(1/10000))",
                             "("
                             "99999999999999999999+(1/10000))\\(-(1/10000))",
                             "(99999999999999999999+(1/10000))%(-(1/10000))", "99999999999999999999^1000000",
                             "2^-99999999999", "0.5^99999999999", "99999999999999999999*1000"})
        evaluateText(text, nullptr, 1000);

    // A host that answers NaN or infinity binds defined values.
    TestHost host;
    host.values[{kVarMino, 0}] = std::numeric_limits<float>::quiet_NaN();
    host.values[{kVarMino, 1}] = std::numeric_limits<float>::infinity();
    qeScriptContext context;
    context.host = &host;
    EXPECT_EQ(evaluateText("mino.d0", &context), 0.0f);
    EXPECT_EQ(evaluateText("mino.d1", &context), float(double(kMax) / 10000.0));
}

TEST(qeExpression, MalformedTextsCompileToZeroWithAWarning)
{
    const char* cases[] = {
        "",     "   ", "+",    "1+",   "*2", "1**2", "-",  "!", "-#x",
        "1==1", "()",  "(1+2", "((1)", "?",  "1?2",  "2^", "#", "1 ? (2)",
    };
    for (const char* text : cases) {
        PloDebugCapture capture;
        qeExpression    e;
        e.compileText("5"); // a previous compile is replaced
        e.compileText(text);
        EXPECT_TRUE(e.empty()) << text;
        EXPECT_EQ(e.evaluate(nullptr, 1000), 0.0f) << text;
        EXPECT_TRUE(capture.contains("qeExpression:")) << text;
    }
}

TEST(qeExpression, OperandBound)
{
    auto sumOf = [](int operands) {
        std::string text = "1";
        for (int i = 1; i < operands; ++i)
            text += "+1";
        return text;
    };
    EXPECT_EQ(evaluateText(sumOf(64).c_str()), 64.0f);
    PloDebugCapture capture;
    EXPECT_EQ(evaluateText(sumOf(65).c_str()), 0.0f);
    EXPECT_TRUE(capture.contains("more than 64 operands"));
    // A sum of 64 variables, each bound to its own register.
    std::string variables = "d0";
    for (int i = 1; i < 64; ++i)
        variables += "+d" + std::to_string(i);
    float localD[kDArraySize];
    for (int i = 0; i < kDArraySize; ++i)
        localD[i] = float(i);
    qeScriptContext context;
    context.localD = localD;
    EXPECT_EQ(evaluateText(variables.c_str(), &context), 63.0f * 64.0f / 2.0f);
}

TEST(qeExpression, LoadCompileLineAndEmit)
{
    // An empty text leaves the expression as it was.
    QpfWriter out;
    out.expression("");
    out.expression("Level * 2");
    out.expression("(1+2");
    KorPloMemoryReader in(out.data().data(), uint32_t(out.size()));
    qeExpression       e;
    e.compileText("5");
    EXPECT_TRUE(e.load(in));
    EXPECT_EQ(e.evaluate(nullptr, 1), 5.0f);
    EXPECT_TRUE(e.load(in));
    EXPECT_EQ(e.source(), "Level * 2");
    EXPECT_EQ(e.code().back().op, qeExpression::kReturn);
    QpfWriter again;
    e.emit(again);
    EXPECT_EQ(std::vector<uint8_t>(out.data().begin() + 1, out.data().begin() + 11), again.data());
    {
        PloDebugCapture capture;
        EXPECT_TRUE(e.load(in)); // malformed: still loads
        EXPECT_TRUE(e.empty());
    }
    // A text cut short loads nothing and keeps the expression.
    std::vector<uint8_t> cut = {10, '1', '+'};
    KorPloMemoryReader   cutIn(cut.data(), uint32_t(cut.size()));
    qeExpression         kept;
    kept.compileText("3");
    EXPECT_TRUE(kept.load(cutIn));
    EXPECT_EQ(kept.evaluate(nullptr, 1), 3.0f);

    // compileLine stops at CR, ',' or NUL and tells where.
    const char*  line = "d1+2,3\r";
    const char*  end  = nullptr;
    qeExpression first;
    first.compileLine(line, &end);
    EXPECT_EQ(end, line + 4);
    EXPECT_EQ(first.source(), "d1+2");
    qeExpression second;
    second.compileLine(end + 1, &end);
    EXPECT_EQ(*end, '\r');
    EXPECT_EQ(second.evaluate(nullptr, 1), 3.0f);
    // 255 characters still compile inside a line; 256 read 0.
    std::string  longest = "1" + std::string(254, ' ');
    qeExpression fits;
    fits.compileLine(longest.c_str(), nullptr);
    EXPECT_EQ(fits.evaluate(nullptr, 1), 1.0f);
    PloDebugCapture capture;
    qeExpression    tooLong;
    tooLong.compileLine((longest + " ").c_str(), &end);
    EXPECT_TRUE(tooLong.empty());
    EXPECT_TRUE(capture.contains("longer than 255"));
}
