// qeExpression: rule numbers, compiled from infix texts and evaluated in 64-bit fixed point.
#pragma once

#include "rules/lang/qeScriptContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KorPloInputStream;
class QpfWriter;

// Values are signed 64-bit integers holding the number times 10000; booleans are 10000 and 0.
// A compiled expression is register code: operand n of the text (numbers and variables, in text
// order) lives in register n, and register 0 holds the result. Compiling never fails: a text that
// breaks the grammar or has more than 64 operands compiles to the empty expression (value 0)
// with a warning in the debug log. Evaluation keeps its registers local, so it is re-entrant.
class qeExpression {
public:
    static constexpr int64_t kOne         = 10000; // fixed-point 1.0
    static constexpr int     kMaxOperands = 64;    // registers per expression
    static constexpr int     kMaxLineText = 255;   // characters of an expression inside a script line

    // Operation codes of the instructions.
    // clang-format off
    enum Op : uint8_t {
        kMul = 0, kDiv, kIntDiv, kRem, kPow, kAdd, kSub, kSelect, kEq, kNe, kGt, kLt, kGe, kLe,
        kAnd, kOr, kNot, kIntPart, kAbs, kNeg, kOpenCode, kCloseCode, kStartCode, kReturn
    };
    // clang-format on
    struct Instruction {
        uint8_t op, dst, src1, src2;
    };
    // One operand: a variable (kind, index) or a number (its constant index).
    struct Slot {
        bool    variable;
        uint8_t kind;  // qeVariableKind for variables
        uint8_t index; // variable index, or constant index for numbers
    };

    // Reads a string8 text; no text (length 0, or the data ended) leaves the expression as it was.
    // Otherwise prepares and compiles it. Always answers true.
    bool load(KorPloInputStream& in);
    // Writes the source text as a string8 (the text last compiled through load, compileText or
    // compileLine; empty when there is none).
    void emit(QpfWriter& out) const;

    // Prepares a copy of an unprepared text and compiles it (records that compile a built-in
    // text, tests, tools).
    void compileText(const char* text);
    // For expressions inside script lines: compiles the text up to, not including, the first CR,
    // ',' or NUL, and stores the address of that character in *end when end is given. A text
    // longer than 255 characters compiles to the empty expression.
    bool compileLine(const char* text, const char** end);
    // In place: A-Z lower-cased, bytes 1..32 dropped, then the variable names replaced by their
    // codes ("level" -> "fl", ..., every remaining 'd' -> 's'). Never makes the text longer.
    static void prepareText(char* text);
    // Compiles prepared text, replacing what the expression held. Always answers true.
    bool compile(const char* preparedText);

    // Binds the variables from the context (null: every variable reads 0), runs the code and
    // answers register 0 times scale, divided by 10000 in double precision, as a float. An
    // expression without code answers 0.
    float evaluate(const qeScriptContext* context, int32_t scale) const;
    float evaluate(const qeScriptContext& context, int32_t scale) const { return evaluate(&context, scale); }

    bool                            empty() const { return mCode.empty(); }
    const std::vector<Instruction>& code() const { return mCode; }
    const std::vector<Slot>&        slots() const { return mSlots; }
    const std::vector<float>&       constants() const { return mConstants; }
    const std::string&              source() const { return mSource; }

    // The conversions a host applies to the variables it reads, so that every reader rounds the
    // same way.
    static float secondsFromMs(int64_t milliseconds);   // ms * 0.001f
    static float rowFromMillionths(int64_t millionths); // millionths * 0.000001f
    static float randomFromDraw(uint32_t draw11);       // draw / 2047.0, as a float
    // A float as fixed point: value * 10000.0 truncated toward zero, saturating; NaN gives 0.
    static int64_t toFixed(float value);

private:
    void clear();
    // After a compile: the constants' registers as fixed point, the variable slots listed, how
    // many registers the code touches, and for code without variables its result.
    void bindConstants();
    // The bound registers, then each variable slot's value as fixed point into its register.
    void bindVariables(const qeScriptContext* context, int64_t* registers) const;
    // Register 0 after the code ran on the bound registers.
    int64_t run(const qeScriptContext* context) const;

    std::vector<Instruction> mCode;
    std::vector<Slot>        mSlots;
    std::vector<float>       mConstants;
    std::string              mSource;
    std::vector<int64_t>     mBound;                  // per slot: a constant's fixed point, 0 for a variable
    std::vector<uint8_t>     mVariableSlots;          // the slots read from the context, in slot order
    int                      mRegisterSpan   = 0;     // registers the slots and the code use
    bool                     mConstant       = false; // no variables: register 0 is known after the compile
    int64_t                  mConstantResult = 0;
};
