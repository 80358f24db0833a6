// qeScript: rule scripts, compiled from line-based texts and run on a script context.
#pragma once

#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScriptContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KorPloInputStream;
class QpfWriter;

// One operand of an instruction: an expression (E operands) or a name hash (N operands).
struct qeScriptOperand {
    std::unique_ptr<qeExpression> expression; // null when the operand is not an expression
    uint32_t                      hash = 0;   // nameHash of the quoted name
};

// One compiled line.
struct qeScriptInstruction {
    uint16_t                op    = 0; // operation number 0..70 (qeScript::Op)
    uint16_t                index = 0; // the # of set*.d#to (0..255); the expression count of "send"
    qeScriptOperand         a, b, c;
    std::unique_ptr<char[]> text; // the text of a "!" line
};

class qeScript;

// One run of a script: the caller's context, the working copy every expression is evaluated on,
// and the run's own local d-array (a copy of the caller's, or zeros). A nested run (a custom
// event, the scripts of an immediate pattern) runs on `work`, so it starts from this run's local
// values and cannot change them. Most runs never write a local value, so the own array is made
// at the first write; until then `work` reads the caller's, which nothing changes meanwhile (the
// caller waits for this run, and nested runs write arrays of their own).
struct qeScriptRun {
    explicit qeScriptRun(const qeScriptContext& callerContext);

    // Value of an expression operand on the working copy at scale 1; 0 when it has none.
    float value(const qeScriptOperand& operand) const;
    // The run's own local d-array, for writing; `work` reads it from then on.
    float* localD();

    const qeScriptContext& caller; // operations take cell, x, y and serial from here
    qeScriptContext        work;   // its localD points at the caller's array, then at the own one

private:
    bool  mOwnLocal = false;
    float mLocalD[kDArraySize];
};

// Carries out one operation. Control flow (0 to 4) is the interpreter's own; every other
// operation number has an entry in qeScriptOperations (rules/match/qeScriptOperations.cpp), null
// while that operation is not built, and a null entry is passed over.
using qeScriptOperation = void (*)(const qeScriptInstruction& instruction, qeScriptRun& run);

class qeScript {
public:
    // clang-format off
    enum Op : uint16_t {
        kEndOfText = 0, kExit = 1, kIf = 2, kElse = 3, kEnd = 4,
        kSetLocalD = 5, kSetPhaseD = 6, kSetPlayfieldD = 7, kSetPlayerD = 8, kSetClientD = 9,
        kSetGoal = 10, kWin = 11, kLose = 12, kNextLevel = 13,
        kSetMinoSticky = 14, kSetMinoShape = 15, kSetMino = 16,
        kKillSticky = 17, kKillShape = 18, kKillMino = 19,
        kMarkSticky = 20, kMarkShape = 21, kMarkMino = 22,
        kMark2Sticky = 23, kMark2Shape = 24, kMark2Mino = 25,
        kMutateMino = 26, kMarkReset = 27, kMark2Reset = 28, kScoreReset = 29, kScore = 30,
        kSound = 31, kLoopSound = 32, kMusic = 33, kLoopMusic = 34, kMusicSpeed = 35,
        kSequence = 36, kSequencePick = 37, kSequenceInsert = 38, kSequencePickInsert = 39,
        kSetBag = 40, kResetBag = 41, kShuffle = 42, kPattern = 43, kImmediatePattern = 44,
        kShapeTest = 45, kTrash = 46, kMixGarbage = 47, kGarbage = 48, kMixedGarbage = 49,
        kSetGhost = 50, kEvent = 51, kSend = 52, kIterate = 53,
        kShiftLeft = 54, kShiftRight = 55, kShiftUp = 56, kShiftDown = 57,
        kRotateLeft = 58, kRotateRight = 59, kRotateUp = 60, kRotateDown = 61,
        kSetPattern = 62, kSetGravity = 63, kTouch = 64, kHold = 65, kHoldReset = 66,
        kSolidify = 67, kAnimate = 68, kScriptEvent = 69, kLayout = 70,
    };
    // clang-format on
    static constexpr int kOperationCount = 71;
    // Nested runs beyond this depth do nothing (and are logged).
    static constexpr int kMaxRunDepth = 32;
    // Runs nested under one outermost run beyond this count do nothing (and are logged once).
    static constexpr int kMaxNestedRuns = 10000;

    qeScript() = default;

    // Reads a string16 text; a missing or empty text leaves no script. Otherwise prepares and
    // compiles it. Always answers true: no script text is rejected.
    bool load(KorPloInputStream& in);
    // Writes the source text as a string16 (empty when there is none).
    void emit(QpfWriter& out) const;

    // Prepares a copy of an unprepared text and compiles it.
    void compileText(const char* text);
    // In place: lower-cased, comments ('*' first on a line) and empty lines removed, blanks
    // dropped except inside quotes and on '!' lines, control bytes other than CR dropped.
    static void prepareText(char* text);
    // Compiles prepared text, one instruction per line that matches a keyword, replacing the
    // previous code. The code ends with one instruction of operation 0.
    void compile(const char* preparedText);

    // Runs the script on a fresh local d-array (a copy of the context's, or zeros); expressions
    // are evaluated at scale 1 on a working copy of the context. A run nested more than
    // kMaxRunDepth deep, or past kMaxNestedRuns under one outermost run, does nothing. The loop
    // stands beside the operations it calls, in the match library (rules/match/qeScriptRun.cpp):
    // this language itself knows nothing of the match.
    void run(const qeScriptContext& context) const;

    // No code: running it does nothing.
    bool empty() const { return mCode.empty(); }
    // Instructions including the final operation 0.
    const std::vector<qeScriptInstruction>& code() const { return mCode; }
    const std::string&                      source() const { return mSource; }

private:
    std::vector<qeScriptInstruction> mCode;
    std::string                      mSource;
};

// The operations other than the control flow, indexed by operation number; the match defines them.
extern const std::array<qeScriptOperation, qeScript::kOperationCount> qeScriptOperations;
