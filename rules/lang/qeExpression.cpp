// qeExpression: rule numbers, compiled from infix texts and evaluated in 64-bit fixed point.
#include "rules/lang/qeExpression.h"

#include "engine/core/IxoDebug.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr uint8_t kCR = 13;

// Variable names and their codes, replaced in this order: longer names that start like a shorter
// one come first ("mino.mark2" before "mino.mark", "leveltime" before "level"), and the last
// turns every remaining 'd' into the local d-array's code 's'.
struct Substitution {
    const char* name;
    const char* code;
};
// The text is lowercase when these run, so the capitals in codes such as "PD", "uG" or "fH" keep
// them from being matched by a later name, the final "d" included.
constexpr Substitution kSubstitutions[] = {
    {"mino.d", "m"},      {"mino.x", "mx"},     {"mino.y", "my"},   {"mino.mark2", "m@"},
    {"mino.mark", "m!"},  {"mino.fresh", "mf"}, {"mino.id", "mi"},  {"phase.d", "p"},
    {"ph.d", "p"},        {"lines", "fr"},      {"height", "fh"},   {"held", "fH"},
    {"playfield.d", "f"}, {"pf.d", "f"},        {"score", "us"},    {"goal", "ug"},
    {"gain", "uG"},       {"player.d", "u"},    {"pl.d", "u"},      {"gametime", "tg"},
    {"leveltime", "tl"},  {"phasetime", "tp"},  {"level", "fl"},    {"piece.x", "Px"},
    {"piece.y", "Py"},    {"piece.dir", "PD"},  {"piece.id", "Pi"}, {"ghost.x", "Px"},
    {"ghost.y", "Pg"},    {"spin", "Ps"},       {"result", "s9"},   {"cascades", "fc"},
    {"client.d", "c"},    {"cl.d", "c"},        {"d", "s"},
};

// Named values above the d-array indexes.
constexpr uint8_t kIndexX = 100, kIndexY = 101;
// An index that no table names: reads 0.
constexpr uint8_t kIndexNone = 255;

// Works in place, which needs every code to be no longer than its name: out then never overtakes
// in, and no unread character is overwritten.
void replaceAll(char* text, const char* name, const char* code)
{
    size_t      nameLength = std::strlen(name);
    size_t      codeLength = std::strlen(code);
    char*       out        = text;
    const char* in         = text;
    while (*in != '\0') {
        if (std::strncmp(in, name, nameLength) == 0) {
            std::memcpy(out, code, codeLength);
            out += codeLength;
            in += nameLength;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Ends a text: NUL, CR or ';' (a ';' may start a trailing comment).
bool endsText(char c)
{
    return c == '\0' || uint8_t(c) == kCR || c == ';';
}

// Reads decimal digits as an index modulo 256.
uint8_t readIndex(const char*& p)
{
    // With no digit the index is 0, so a bare "s" means "s0". Taking the remainder at each step
    // keeps long digit runs from overflowing: "300" gives 44.
    unsigned index = 0;
    while (isDigit(*p))
        index = (index * 10 + unsigned(*p++ - '0')) % 256;
    return uint8_t(index);
}

// The index named by the one character after 'P' or 't', or kIndexNone.
uint8_t namedIndex(char c, const char* names)
{
    // strchr also finds the terminating NUL, so without the test of c the end of the text would
    // pass for a name.
    const char* found = std::strchr(names, c);
    return (c != '\0' && found != nullptr) ? uint8_t(found - names) : kIndexNone;
}

// A number in single precision, rounded after every step as the rule files were always read.
float readNumber(const char*& p)
{
    float  value    = 0.0f;
    bool   fraction = false;
    double factor   = 0.1;
    // "12.5" goes 1, 12, then 12 + 5 * 0.1. A second point restarts the factor at 0.1, so "1.2.3"
    // reads as 1.2 + 0.3 = 1.5.
    for (; isDigit(*p) || *p == '.'; ++p) {
        if (*p == '.') {
            fraction = true;
            factor   = 0.1;
            continue;
        }
        int digit = *p - '0';
        if (!fraction) {
            value = value * 10.0f;
            value = value + float(digit);
        } else {
            value = value + float(double(digit) * factor);
            factor *= 0.1;
        }
    }
    return value;
}

enum class TokenType : uint8_t { Start, End, Open, Close, Operand, Operator };

struct Token {
    TokenType type;
    uint8_t   code; // operator code, or the operand's register
    // Passes clear this flag instead of erasing the token, so token indexes held by the enclosing
    // groups stay valid.
    bool      live;
};

// Wrapping 64-bit arithmetic: overflow is defined and the same on every build.
int64_t wrapAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
int64_t wrapSub(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}
int64_t wrapMul(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}
int64_t wrapNeg(int64_t a)
{
    return int64_t(0 - uint64_t(a));
}
// Division toward zero; the one quotient that does not fit (INT64_MIN / -1) wraps.
int64_t wrapDiv(int64_t a, int64_t b)
{
    // b must not be 0: callers either test it first or pass kOne.
    if (b == -1)
        return wrapNeg(a);
    return a / b;
}

// Operators of one character; '!', '>' and '<' followed by '=' are a second operator.
struct OperatorChar {
    char    c;
    uint8_t code;
    bool    hasEquals;
    uint8_t withEquals;
};
// '=' alone is the equality test. "==" becomes two operators in a row, which the builder refuses
// as malformed.
constexpr OperatorChar kOperatorChars[] = {
    {'*', qeExpression::kMul, false, 0},
    {'/', qeExpression::kDiv, false, 0},
    {'\\', qeExpression::kIntDiv, false, 0},
    {'%', qeExpression::kRem, false, 0},
    {'^', qeExpression::kPow, false, 0},
    {'+', qeExpression::kAdd, false, 0},
    {'-', qeExpression::kSub, false, 0},
    {'?', qeExpression::kSelect, false, 0},
    {'=', qeExpression::kEq, false, 0},
    {'&', qeExpression::kAnd, false, 0},
    {'|', qeExpression::kOr, false, 0},
    {'#', qeExpression::kIntPart, false, 0},
    {'@', qeExpression::kAbs, false, 0},
    {'!', qeExpression::kNot, true, qeExpression::kNe},
    {'>', qeExpression::kGt, true, qeExpression::kGe},
    {'<', qeExpression::kLt, true, qeExpression::kLe},
};

const OperatorChar* operatorOf(char c)
{
    for (const OperatorChar& op : kOperatorChars)
        if (op.c == c)
            return &op;
    return nullptr;
}

// Variables written as a letter and a d-array index; some take a named value in place of the
// index, one character from `names`, numbered from `firstNamed`.
struct VariableChar {
    char        c;
    uint8_t     kind;
    const char* names;
    uint8_t     firstNamed;
};
// A character's position in names gives its index: 'x' after 'm' is 100 and 'i' is 105, 'G' after
// 'u' is 102, 'c' after 'f' is 104. The upper bounds in readContextVariable rest on these counts,
// so both must change together.
constexpr VariableChar kVariableChars[] = {
    {'s', kVarLocal, nullptr, 0},       {'p', kVarPhase, nullptr, 0},  {'c', kVarClient, nullptr, 0},
    {'m', kVarMino, "xy!@fi", kIndexX}, {'u', kVarPlayer, "sgG", 100}, {'f', kVarPlayfield, "lrhHc", 100},
};

const VariableChar* variableOf(char c)
{
    for (const VariableChar& v : kVariableChars)
        if (v.c == c)
            return &v;
    return nullptr;
}

// A character that is not in names is not consumed, and the index is read from it: "fr" gives 101
// and "f7" gives 7.
uint8_t namedOrIndex(const char*& p, const char* names, uint8_t firstNamed)
{
    const uint8_t named = namedIndex(*p, names);
    if (named == kIndexNone)
        return readIndex(p);
    ++p;
    return uint8_t(firstNamed + named);
}

constexpr int64_t kOne = qeExpression::kOne;

// The compiler's state for one text.
class Builder {
public:
    Builder(std::vector<Token>& tokens, std::vector<qeExpression::Instruction>& code)
        : mTokens(tokens), mCode(code)
    {
    }

    // Builds the group opened at `open` (a '(' or the start marker). False when the text breaks
    // the grammar.
    bool build(size_t open)
    {
        // Finds the matching end of the group, compiling each inner group on the way. A finished
        // inner group has a single live operand left, so the passes below see it as a plain value.
        // The live End token is the last one and stops the scan.
        size_t close = open + 1;
        for (;; ++close) {
            Token& t = mTokens[close];
            if (!t.live)
                continue;
            if (t.type == TokenType::Open) {
                if (!build(close))
                    return false;
                continue;
            }
            if (t.type == TokenType::Close || t.type == TokenType::End)
                break;
        }
        // A '(' closes at a ')', the whole text at its end.
        bool wantClose = mTokens[open].type == TokenType::Open;
        // "(1+2" runs into the end marker where a ')' is needed and fails here.
        if (wantClose != (mTokens[close].type == TokenType::Close))
            return false;
        // Prefix operators bind tightest, so "-2^2" is (-2)^2 = 4.
        if (!prefixPass(open, close))
            return false;
        // Levels run from tightest to loosest, each list ended by 0xFF. Power shares the level of
        // multiplication and goes left to right with it, so "2*3^2" is (2*3)^2 = 36.
        static const uint8_t kLevels[][6] = {
            {qeExpression::kMul, qeExpression::kDiv, qeExpression::kIntDiv, qeExpression::kRem,
             qeExpression::kPow, 0xFF},
            {qeExpression::kAdd, qeExpression::kSub, 0xFF},
            {qeExpression::kGt, qeExpression::kLt, qeExpression::kGe, qeExpression::kLe, 0xFF},
            {qeExpression::kEq, qeExpression::kNe, 0xFF},
            {qeExpression::kAnd, 0xFF},
            {qeExpression::kOr, 0xFF},
        };
        for (const uint8_t* level : kLevels)
            if (!binaryPass(open, close, level))
                return false;
        if (!selectPass(open, close))
            return false;
        // The group's value is its first live operand; anything else left in it is dropped.
        size_t first = nextLive(open, close);
        if (first == close || mTokens[first].type != TokenType::Operand)
            return false;
        // "2(3)" thus reads 2. Code already emitted for a dropped operand still runs, but only on
        // registers the result does not use.
        for (size_t i = first + 1; i < close; ++i)
            mTokens[i].live = false;
        if (wantClose) {
            mTokens[open].live  = false;
            mTokens[close].live = false;
        }
        return true;
    }

private:
    // Nearest live token after i, before `limit` (limit itself when none).
    size_t nextLive(size_t i, size_t limit) const
    {
        for (++i; i < limit; ++i)
            if (mTokens[i].live)
                return i;
        return limit;
    }
    // Nearest live token before i, after `limit` (limit itself when none).
    size_t previousLive(size_t i, size_t limit) const
    {
        // The limit is a group's opening token, so a result equal to it means that nothing live
        // stands to the left within the group.
        while (i > limit + 1) {
            --i;
            if (mTokens[i].live)
                return i;
        }
        return limit;
    }
    bool isOperand(size_t i) const { return mTokens[i].type == TokenType::Operand; }
    void emit(uint8_t op, uint8_t dst, uint8_t src1, uint8_t src2) { mCode.push_back({op, dst, src1, src2}); }

    bool prefixPass(size_t open, size_t close)
    {
        for (size_t i = open + 1; i < close; ++i) {
            Token& t = mTokens[i];
            if (!t.live || t.type != TokenType::Operator)
                continue;
            uint8_t op;
            if (t.code == qeExpression::kNot || t.code == qeExpression::kIntPart ||
                t.code == qeExpression::kAbs)
                op = t.code;
            else if (t.code == qeExpression::kSub && !isOperand(previousLive(i, open)))
                op = qeExpression::kNeg;
            else
                continue;
            size_t right = nextLive(i, close);
            // The operand must follow directly, as the scan goes left to right: "--5" fails
            // because the first minus meets an operator, while "-(-5)" works since the inner group
            // is already a value.
            if (right == close || !isOperand(right))
                return false;
            uint8_t reg = mTokens[right].code;
            emit(op, reg, reg, 0);
            t.live = false;
        }
        return true;
    }

    bool binaryPass(size_t open, size_t close, const uint8_t* codes)
    {
        for (size_t i = open + 1; i < close; ++i) {
            Token& t = mTokens[i];
            if (!t.live || t.type != TokenType::Operator)
                continue;
            bool atLevel = false;
            for (const uint8_t* c = codes; *c != 0xFF; ++c)
                atLevel = atLevel || *c == t.code;
            if (!atLevel)
                continue;
            size_t left  = previousLive(i, open);
            size_t right = nextLive(i, close);
            if (left == open || right == close || !isOperand(left) || !isOperand(right))
                return false;
            // The result replaces the left operand and the right one dies, so the next operator of
            // the level picks up the result: "8-3-2" is (8-3)-2 = 3.
            emit(t.code, mTokens[left].code, mTokens[right].code, 0);
            t.live              = false;
            mTokens[right].live = false;
        }
        return true;
    }

    bool selectPass(size_t open, size_t close)
    {
        for (size_t i = open + 1; i < close; ++i) {
            Token& t = mTokens[i];
            if (!t.live || t.type != TokenType::Operator)
                continue;
            if (t.code != qeExpression::kSelect)
                return false; // an operator that no pass took
            size_t condition = previousLive(i, open);
            size_t first     = nextLive(i, close);
            // The two choices are simply the next two live operands. A ':' between them is a
            // character the scanner skips, but it keeps "1?2:3" from running together as "1?23".
            size_t second    = first == close ? close : nextLive(first, close);
            if (condition == open || second == close || !isOperand(condition) || !isOperand(first) ||
                !isOperand(second))
                return false;
            // Both choices are computed before this instruction picks one. The result stays in the
            // condition's register, so "a?b:c?d:e" groups as (a?b:c)?d:e.
            emit(qeExpression::kSelect, mTokens[condition].code, mTokens[first].code, mTokens[second].code);
            t.live               = false;
            mTokens[first].live  = false;
            mTokens[second].live = false;
        }
        return true;
    }

    std::vector<Token>&                     mTokens;
    std::vector<qeExpression::Instruction>& mCode;
};

} // namespace

// Leaves mSource alone, since callers treat the text differently. With mCode empty, evaluate
// answers 0.
void qeExpression::clear()
{
    mCode.clear();
    mSlots.clear();
    mConstants.clear();
    mBound.clear();
    mVariableSlots.clear();
    mRegisterSpan   = 0;
    mConstant       = false;
    mConstantResult = 0;
}

void qeExpression::bindConstants()
{
    // Constants are converted to fixed point once, here. The places of variables hold 0 until
    // bindVariables fills them at each run.
    mBound.assign(mSlots.size(), 0);
    mVariableSlots.clear();
    for (size_t n = 0; n < mSlots.size(); ++n) {
        const Slot& slot = mSlots[n];
        if (slot.variable)
            mVariableSlots.push_back(uint8_t(n));
        else
            mBound[n] = toFixed(slot.index < mConstants.size() ? mConstants[slot.index] : 0.0f);
    }
    // The span covers every register the code names, so run clears no more of its array than the
    // code can read.
    int span = int(mSlots.size());
    for (const Instruction& in : mCode)
        span = std::max({span, in.dst + 1, in.src1 + 1, in.src2 + 1});
    mRegisterSpan = std::min(span, int(kMaxOperands));
    // The code reads nothing but its registers, so without variables it always answers alike.
    mConstant       = false;
    mConstantResult = 0;
    // run needs mBound and mRegisterSpan, so this comes after both are set.
    if (mVariableSlots.empty() && !mCode.empty()) {
        mConstantResult = run(nullptr);
        mConstant       = true;
    }
}

bool qeExpression::load(KorPloInputStream& in)
{
    std::unique_ptr<char[]> text = in.readString8Alloc();
    // A null text leaves the expression as it was and still counts as loaded.
    if (text == nullptr)
        return true;
    compileText(text.get());
    return true;
}

void qeExpression::emit(QpfWriter& out) const
{
    out.expression(mSource);
}

void qeExpression::compileText(const char* text)
{
    mSource              = text != nullptr ? text : "";
    std::string prepared = mSource;
    prepareText(prepared.data());
    // compile clears mSource, so the text is held aside and put back. emit therefore writes the
    // original spelling, not the substituted one, even when the text did not compile.
    std::string source = std::move(mSource);
    compile(prepared.c_str());
    mSource = std::move(source);
}

bool qeExpression::compileLine(const char* text, const char** end)
{
    size_t length = 0;
    // The text stops at the first comma, even one inside parentheses, and *end points at the
    // stopping character, not past it.
    while (text[length] != '\0' && uint8_t(text[length]) != kCR && text[length] != ',')
        ++length;
    if (end != nullptr)
        *end = text + length;
    if (length > size_t(kMaxLineText)) {
        IxoDebug_print("qeExpression: expression of %zu characters in a script line, longer than %d; "
                       "it reads 0\n",
                       length, kMaxLineText);
        // clear comes first and the text is stored after it: the expression answers 0 but keeps
        // what was written.
        clear();
        mSource.assign(text, length);
        return true;
    }
    compileText(std::string(text, length).c_str());
    return true;
}

void qeExpression::prepareText(char* text)
{
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        // The unsigned type keeps bytes above 127 from comparing as negative and being dropped
        // with the blanks below. Blanks vanish altogether, so "1 2" reads as 12.
        uint8_t c = uint8_t(*in);
        if (c >= 'A' && c <= 'Z')
            c = uint8_t(c - 'A' + 'a');
        if (c <= 32)
            continue;
        *out++ = char(c);
    }
    *out = '\0';
    // Must follow the lowercasing and the removal of blanks, as the names are matched in that
    // form.
    for (const Substitution& s : kSubstitutions)
        replaceAll(text, s.name, s.code);
}

bool qeExpression::compile(const char* text)
{
    clear();
    mSource.clear();
    std::vector<Token> tokens;
    // The start marker sits at index 0, where build begins; it plays the part of an opening
    // parenthesis for the whole text.
    tokens.push_back({TokenType::Start, kStartCode, true});
    int  depth      = 0;
    bool tooMany    = false;
    auto addOperand = [&](Slot slot) {
        if (mSlots.size() >= size_t(kMaxOperands)) {
            tooMany = true;
            return;
        }
        // An operand's register is its slot number, so registers follow the order of the text and
        // the first operand has register 0.
        tokens.push_back({TokenType::Operand, uint8_t(mSlots.size()), true});
        mSlots.push_back(slot);
    };
    auto addOperator = [&](uint8_t code) { tokens.push_back({TokenType::Operator, code, true}); };

    const char* p = text;
    while (!endsText(*p) && !tooMany) {
        char c = *p++;
        if (const OperatorChar* op = operatorOf(c)) {
            if (op->hasEquals && *p == '=') {
                ++p;
                addOperator(op->withEquals);
            } else {
                addOperator(op->code);
            }
            continue;
        }
        if (const VariableChar* v = variableOf(c)) {
            // The character after the letter is taken here, before the operator test can see it:
            // in "m!" and "m@" the sign belongs to the variable.
            addOperand({true, v->kind,
                        v->names != nullptr ? namedOrIndex(p, v->names, v->firstNamed) : readIndex(p)});
            continue;
        }
        switch (c) {
        case '(':
            ++depth;
            tokens.push_back({TokenType::Open, kOpenCode, true});
            break;
        case ')':
            // "1+2)*5" therefore reads 3.
            if (depth == 0) {
                p = ""; // an unmatched ')' ends the text
                break;
            }
            --depth;
            tokens.push_back({TokenType::Close, kCloseCode, true});
            break;
        case 'x':
            addOperand({true, kVarRandom, 0});
            break;
        case 't':
        case 'P': {
            // Exactly one more character names the value, whatever it is (a ';' too, so "t;+5"
            // reads t and then adds 5); only the terminating NUL is never taken.
            uint8_t index = kIndexNone;
            // The position in the string is the index: "tg", "tl" and "tp" are 0 to 2, and 'x' to
            // 's' after 'P' are 0 to 5. Any other character gives kIndexNone, which reads 0.
            if (*p != '\0')
                index = namedIndex(*p++, c == 't' ? "glp" : "xygDis");
            addOperand({true, c == 't' ? kVarTime : kVarPiece, index});
            break;
        }
        default:
            if (isDigit(c) || c == '.') {
                // Gives back the first character, so readNumber sees the whole number.
                --p;
                float value = readNumber(p);
                if (mConstants.size() < size_t(kMaxOperands)) {
                    mConstants.push_back(value);
                    addOperand({false, 0, uint8_t(mConstants.size() - 1)});
                } else {
                    tooMany = true;
                }
            }
            // every other character is skipped
            break;
        }
    }
    tokens.push_back({TokenType::End, kReturn, true});

    const char* problem = nullptr;
    if (tooMany)
        problem = "more than 64 operands";
    else if (mSlots.empty())
        problem = "no operands";
    else if (!Builder(tokens, mCode).build(0))
        problem = "a malformed text";
    // A text that does not compile is reported but is not a failure to the caller. clear also
    // throws away the code built before the problem was met.
    if (problem != nullptr) {
        IxoDebug_print("qeExpression: '%s' has %s; it reads 0\n", text, problem);
        clear();
        return true;
    }
    // Even a lone number gets this instruction, so its mCode is not empty and evaluate does not
    // mistake it for an expression without a value.
    mCode.push_back({kReturn, 0, 0, 0});
    bindConstants();
    return true;
}

float qeExpression::secondsFromMs(int64_t milliseconds)
{
    return float(milliseconds) * 0.001f;
}

float qeExpression::rowFromMillionths(int64_t millionths)
{
    return float(millionths) * 0.000001f;
}

float qeExpression::randomFromDraw(uint32_t draw11)
{
    // An 11-bit draw maps onto 0 to 1 with both ends included: 0 gives 0 and 2047 gives 1.
    return float(double(draw11) / 2047.0);
}

int64_t qeExpression::toFixed(float value)
{
    double scaled = double(value) * 10000.0;
    // Converting NaN or an out-of-range double to an integer is undefined in C++, hence this test
    // and the two limits below.
    if (std::isnan(scaled))
        return 0;
    // 2^63 is exact as a double; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (scaled >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (scaled <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    // Truncates toward zero: 1.5 becomes 15000, but the float nearest to 0.7 lies just under it
    // and becomes 6999.
    return int64_t(scaled);
}

namespace {

// Local and phase values come straight from the context's arrays and the mino's x and y from its
// fields; the other kinds ask the host. The indexes of those with a table are bounded first, so
// kIndexNone reads 0 without reaching the host.
float readContextVariable(const qeScriptContext& context, const qeExpression::Slot& slot)
{
    auto dArray = [](const float* array, uint8_t index) {
        return (array != nullptr && index < kDArraySize) ? array[index] : 0.0f;
    };
    switch (slot.kind) {
    case kVarLocal:
        return dArray(context.localD, slot.index);
    case kVarPhase:
        return dArray(context.phaseD, slot.index);
    case kVarMino:
        if (slot.index == kIndexX)
            return float(context.x);
        if (slot.index == kIndexY)
            return float(context.y);
        // Plain digits can reach the named values too: "m104" has the same index as "mf".
        if (slot.index > 105)
            return 0.0f;
        break;
    case kVarPlayer:
        if (slot.index > 102)
            return 0.0f;
        break;
    case kVarPlayfield:
        if (slot.index > 104)
            return 0.0f;
        break;
    case kVarTime:
        if (slot.index > 2)
            return 0.0f;
        break;
    case kVarPiece:
        if (slot.index > 5)
            return 0.0f;
        break;
    case kVarClient:
        if (slot.index >= kDArraySize)
            return 0.0f;
        break;
    default:
        break;
    }
    if (context.host == nullptr)
        return 0.0f;
    return context.host->readVariable(context, qeVariableKind(slot.kind), slot.index);
}

// Whole-number power of a fixed-point value, as the rules have always computed it.
int64_t power(int64_t base, int64_t exponentFixed)
{
    // The exponent loses its fraction, so 2.9 counts as 2, and anything between -1 and 1 gives the
    // result 1.
    int32_t e = int32_t(exponentFixed) / 10000;
    if (e == 0)
        return kOne;
    // r starts as the base, so one multiplication fewer than the exponent is needed: 2^3 goes
    // 20000, 40000, 80000.
    int32_t steps = (e > 0 ? e : -e) - 1;
    int64_t r     = base;
    for (int32_t i = 0; i < steps; ++i) {
        int64_t next = wrapDiv(wrapMul(base, r), kOne);
        // Once r stops changing (0, or a fixed point) the rest of the loop changes nothing.
        if (next == r)
            break;
        r = next;
    }
    if (e > 0)
        return r;
    // The dividend is kOne squared, which keeps the reciprocal in fixed point: for 2^-1, 100000000
    // / 20000 = 5000, or 0.5. A power that has shrunk to 0 gives the base back instead of dividing
    // by 0.
    return r == 0 ? base : wrapDiv(100000000, r);
}

// Runs one instruction on the registers; D is the destination, S and T the sources.
void execute(const qeExpression::Instruction& in, int64_t* reg)
{
    if (in.dst >= qeExpression::kMaxOperands || in.src1 >= qeExpression::kMaxOperands ||
        in.src2 >= qeExpression::kMaxOperands)
        return;
    int64_t& d = reg[in.dst];
    // The sources are copied before d is written, so an instruction may name one register as both
    // source and destination, as the prefix operators do.
    int64_t  s = reg[in.src1];
    int64_t  t = reg[in.src2];
    switch (in.op) {
    case qeExpression::kMul:
        // The raw product carries the scale twice, so one is divided out: 1.5 * 2 is 15000 * 20000
        // / 10000 = 30000.
        d = wrapDiv(wrapMul(d, s), kOne);
        break;
    case qeExpression::kDiv:
        // Division by 0 leaves the left value unchanged: 5/0 is 5.
        if (s != 0)
            d = wrapDiv(wrapMul(d, kOne), s);
        break;
    case qeExpression::kIntDiv:
        // For 7\2 the quotient 35000 is cut to 3 and scaled back to 30000. By 0, the left value
        // just loses its fraction.
        if (s != 0)
            d = wrapMul(wrapDiv(wrapDiv(wrapMul(d, kOne), s), kOne), kOne);
        else
            d = wrapMul(d / kOne, kOne);
        break;
    case qeExpression::kRem:
        if (s != 0) {
            // q is a plain whole number, not fixed point, so q * s keeps the scale of s. 7%2 has q
            // = 3 and leaves 70000 - 60000 = 10000, or 1. The result takes the sign of the left
            // value, and a divisor of 0 leaves that value as it is.
            int64_t q = wrapDiv(wrapDiv(wrapMul(d, kOne), s), kOne);
            d         = wrapSub(d, wrapMul(q, s));
        }
        break;
    case qeExpression::kPow:
        d = power(d, s);
        break;
    case qeExpression::kAdd:
        d = wrapAdd(d, s);
        break;
    case qeExpression::kSub:
        d = wrapSub(d, s);
        break;
    case qeExpression::kSelect:
        d = d != 0 ? s : t;
        break;
    case qeExpression::kEq:
        d = d == s ? kOne : 0;
        break;
    case qeExpression::kNe:
        d = d != s ? kOne : 0;
        break;
    case qeExpression::kGt:
        d = d > s ? kOne : 0;
        break;
    case qeExpression::kLt:
        d = d < s ? kOne : 0;
        break;
    case qeExpression::kGe:
        d = d >= s ? kOne : 0;
        break;
    case qeExpression::kLe:
        d = d <= s ? kOne : 0;
        break;
    case qeExpression::kAnd:
        // Both sides are already computed, so nothing is skipped when the left one is 0.
        d = (d != 0 && s != 0) ? kOne : 0;
        break;
    case qeExpression::kOr:
        d = (d != 0 || s != 0) ? kOne : 0;
        break;
    case qeExpression::kNot:
        d = d == 0 ? kOne : 0;
        break;
    case qeExpression::kIntPart:
        // Cuts toward zero: -2.7 becomes -2, not -3.
        d = (d / kOne) * kOne;
        break;
    case qeExpression::kAbs:
        // INT64_MIN has no positive counterpart and stays as it is.
        if (d < 0)
            d = wrapNeg(d);
        break;
    case qeExpression::kNeg:
        d = wrapNeg(d);
        break;
    default:
        break;
    }
}

} // namespace

void qeExpression::bindVariables(const qeScriptContext* context, int64_t* registers) const
{
    // The caller's array must have room for every slot. Each mention of a variable has its own
    // slot, so "x+x" reads the random value twice. Without a context, variables are 0.
    std::copy(mBound.begin(), mBound.end(), registers);
    for (const uint8_t n : mVariableSlots)
        registers[n] = context != nullptr ? toFixed(readContextVariable(*context, mSlots[n])) : 0;
}

int64_t qeExpression::run(const qeScriptContext* context) const
{
    // Registers past the slots start at 0; those past the span are never read.
    int64_t reg[kMaxOperands];
    std::fill(reg + mSlots.size(), reg + std::max<size_t>(mSlots.size(), size_t(mRegisterSpan)), int64_t(0));
    bindVariables(context, reg);
    for (const Instruction& in : mCode) {
        if (in.op == kReturn)
            break;
        execute(in, reg);
    }
    // Every operation leaves its result in its leftmost operand's register, so the value of the
    // whole text ends up in the first operand's, which is 0.
    return reg[0];
}

float qeExpression::evaluate(const qeScriptContext* context, int32_t scale) const
{
    if (mCode.empty())
        return 0.0f;
    const int64_t result = mConstant ? mConstantResult : run(context);
    // The scale is a plain integer applied before the conversion to float, so the product is not
    // rounded to single precision first: 1.5 with scale 2 is 30000, which takes the exact path to
    // 3.
    const int64_t scaled = wrapMul(result, scale);
    // A whole number below 2^53 divides exactly, so the integer quotient is the same float
    // without the slow division.
    constexpr int64_t kExact = int64_t(1) << 53;
    if (scaled % kOne == 0 && scaled < kExact && scaled > -kExact)
        return float(scaled / kOne);
    return float(double(scaled) / 10000.0);
}
