// The script check: every statement form means one instruction, the one the engine compiles.
#include <gtest/gtest.h>

#include "rules/lang/qeScript.h"
#include "tools/rulec/qeRuleEmitter.h"
#include "tools/rulec/qeScriptLint.h"

namespace {

// Script lines are tested at two depths. qeScriptLint::parseLine reads one line alone and gives
// its operation, index, names and expressions, which are compared with a row of this table.
// qeScriptLint::check takes a whole script and also asks an engine compiler, passed in as a
// function, whether it reads each line the same way. The tests use the real engine to show
// agreement and a fake one to show that a disagreement is caught.
struct Statement {
    const char* line;
    // The operation number the line must give. Several spellings may share one: "set phase.d3 to
    // 1" and "set ph.d3 to 1" are both 6.
    int         op;
    // The element number for a d-array set, so "set d12 to d12+1" gives 12. For "send" it is the
    // number of values after the name, 0 to 2. The other rows have 0.
    int         index;
    // How many quoted names the line holds; the names themselves are not compared.
    int         names;
    // How many expressions the line holds: two coordinates after "at" count as 2, and "d12+1"
    // counts as 1.
    int         expressions;
};

// One line of every form, as an author writes it.
const Statement kStatements[] = {
    {"exit", 1, 0, 0, 0},
    {"if level>2", 2, 0, 0, 1},
    {"else", 3, 0, 0, 0},
    {"end", 4, 0, 0, 0},
    {"set d12 to d12+1", 5, 12, 0, 1},
    {"set phase.d3 to 1", 6, 3, 0, 1},
    {"set ph.d3 to 1", 6, 3, 0, 1},
    {"set playfield.d20 to lines", 7, 20, 0, 1},
    {"set pf.d20 to lines", 7, 20, 0, 1},
    {"set player.d1 to 2", 8, 1, 0, 1},
    {"set pl.d1 to 2", 8, 1, 0, 1},
    {"set client.d0 to 1", 9, 0, 0, 1},
    {"set cl.d0 to 1", 9, 0, 0, 1},
    {"set goal to 40", 10, 0, 0, 1},
    {"win", 11, 0, 0, 0},
    {"lose", 12, 0, 0, 0},
    {"next level", 13, 0, 0, 0},
    {"set mino using sticky to \"a\"", 14, 0, 1, 0},
    {"set mino using \"a\" to \"a\"", 15, 0, 2, 0},
    {"set mino to \"a\"", 16, 0, 1, 0},
    {"kill using sticky", 17, 0, 0, 0},
    {"kill mino using \"a\"", 18, 0, 1, 0},
    {"kill mino", 19, 0, 0, 0},
    {"mark using sticky", 20, 0, 0, 0},
    {"mark mino using \"a\"", 21, 0, 1, 0},
    {"mark mino", 22, 0, 0, 0},
    {"mark2 using sticky", 23, 0, 0, 0},
    {"mark2 mino using \"a\"", 24, 0, 1, 0},
    {"mark2 mino", 25, 0, 0, 0},
    {"mutate mino", 26, 0, 0, 0},
    {"mark reset", 27, 0, 0, 0},
    {"mark2 reset", 28, 0, 0, 0},
    {"score reset", 29, 0, 0, 0},
    {"score 100*(level+1)", 30, 0, 0, 1},
    {"sound \"a\"", 31, 0, 1, 0},
    {"loop sound \"a\", 3", 32, 0, 1, 1},
    {"music \"a\"", 33, 0, 1, 0},
    {"loop music \"a\"", 34, 0, 1, 0},
    {"music speed 1+level/10", 35, 0, 0, 1},
    {"sequence \"a\" at 0", 36, 0, 1, 1},
    {"seqfull \"a\" at 0", 36, 0, 1, 1},
    {"seqpick \"a\" at 1", 37, 0, 1, 1},
    {"sequence insert \"a\" at 0", 38, 0, 1, 1},
    {"seqfull insert \"a\" at 0", 38, 0, 1, 1},
    {"seqpick insert \"a\" at 2", 39, 0, 1, 1},
    {"set bag \"a\" to 0", 40, 0, 1, 1},
    {"reset bag \"a\"", 41, 0, 1, 0},
    {"shuffle 1", 42, 0, 0, 1},
    {"pattern \"a\" at mino.x, mino.y", 43, 0, 1, 2},
    {"ipattern \"a\" at mino.x, mino.y+1", 44, 0, 1, 2},
    {"shape \"a\" at piece.x, piece.y", 45, 0, 1, 2},
    {"trash \"a\"", 46, 0, 1, 0},
    {"mix garbage", 47, 0, 0, 0},
    {"garbage 2.5", 48, 0, 0, 1},
    {"mixed garbage 1", 49, 0, 0, 1},
    {"set ghost to 1", 50, 0, 0, 1},
    {"event \"a\"", 51, 0, 1, 0},
    {"send \"ping\"", 52, 0, 1, 0},
    {"send \"ping\", 1", 52, 1, 1, 1},
    {"send \"ping\", 1, d2", 52, 2, 1, 2},
    {"iterate", 53, 0, 0, 0},
    {"shift left", 54, 0, 0, 0},
    {"shift right", 55, 0, 0, 0},
    {"shift up", 56, 0, 0, 0},
    {"shift down", 57, 0, 0, 0},
    {"rotate left", 58, 0, 0, 0},
    {"rotate right", 59, 0, 0, 0},
    {"rotate up", 60, 0, 0, 0},
    {"rotate down", 61, 0, 0, 0},
    {"set pattern to 1", 62, 0, 0, 1},
    {"set gravity to 0", 63, 0, 0, 1},
    {"touch", 64, 0, 0, 0},
    {"hold", 65, 0, 0, 0},
    {"hold reset", 66, 0, 0, 0},
    {"solidify", 67, 0, 0, 0},
    {"animate \"a\"", 68, 0, 1, 0},
    {"!evt:spc:lin:4", 69, 0, 0, 0},
    {"layout \"a\"", 70, 0, 1, 0},
};

// Puts "a" in each list, so a row can name "a" whatever kind of thing its statement refers to.
// "send" is the exception: its rows use "ping", which is in no list, and must still pass.
qeScriptLint::Names everyListHasA()
{
    qeScriptLint::Names names;
    for (auto& list : names.lists)
        list.insert("a");
    return names;
}

// Goes through the table twice over: each row is first parsed alone, then checked as part of a
// script against the engine. At the end no operation may be left without a row.
TEST(qeScriptLint, EveryFormReadsAsTheEngineCompilesIt)
{
    qeScriptLint::Names names = everyListHasA();
    // Indexed by operation number, so a row's op must be below kOperationCount. Slot 0 stays
    // false, and the last loop starts at 1.
    std::vector<bool>   covered(qeScript::kOperationCount, false);
    for (const Statement& s : kStatements) {
        SCOPED_TRACE(s.line);
        qeScriptLint::Line line;
        std::string        problem;
        // The two leading blanks show that indentation does not change how a line reads.
        ASSERT_TRUE(qeScriptLint::parseLine(std::string("  ") + s.line, line, problem)) << problem;
        EXPECT_EQ(line.op, s.op);
        EXPECT_EQ(line.index, s.index);
        EXPECT_EQ(int(line.names.size()), s.names);
        EXPECT_EQ(int(line.expressions.size()), s.expressions);
        covered[size_t(s.op)] = true;

        // The whole check, the engine's compiler included, passes the line; the if/else/end
        // lines stand in a block of their own so the nesting holds.
        qeDiagnostics diagnostics;
        // Uses the engine's own compiler here, so the table, the parser and the engine must all
        // agree on the line.
        qeScriptLint  lint(names, diagnostics, qeRuleEmitter::engineCompiler());
        qeModelScript script;
        script.present = true;
        // An "else" or "end" needs an "if" before it, and an "if" or "else" needs an "end" after
        // it. The row "else" thus becomes "if 1", "else", "end", and the row "end" becomes "if 1",
        // "end".
        if (s.op == 3 || s.op == 4)
            script.lines.push_back("if 1");
        script.lines.push_back(s.line);
        if (s.op == 2 || s.op == 3)
            script.lines.push_back("end");
        // One number for each line, as the two lists run in parallel. The value 7 has no meaning
        // of its own.
        script.lineNumbers.assign(script.lines.size(), 7);
        EXPECT_TRUE(lint.check(script)) << diagnostics.format();
    }
    // Fails when an operation is added to the engine without a row in the table.
    for (int op = 1; op < qeScript::kOperationCount; ++op)
        EXPECT_TRUE(covered[size_t(op)]) << "no statement of op " << op;
}

// Near misses of valid statements, several of which the engine itself would accept. They are
// refused by the parser alone, with no name lists or engine involved.
TEST(qeScriptLint, MalformedLinesAreRefused)
{
    const char* const kLines[] = {
        "sound",                      // no name
        "sound \"a\" now",            // text after the name
        "set mino using \"a\" \"a\"", // separator missing: the engine would eat a quote
        "loop sound \"a\" 3",         // comma missing
        "pattern \"a\" at 1",         // second coordinate missing
        "send \"ping\", 1, 2, 3",     // at most two values
        "holdx",                      // the engine would hold
        "end if",                     // the engine would end
        "set d5 to",                  // no value
        "sound \"a",                  // name not closed
        "!",                          // an empty event
    };
    for (const char* text : kLines) {
        SCOPED_TRACE(text);
        qeScriptLint::Line line;
        std::string        problem;
        EXPECT_FALSE(qeScriptLint::parseLine(text, line, problem));
        // A refusal must come with a reason, since that text is what the author gets to see.
        EXPECT_FALSE(problem.empty());
    }
}

// Such lines are accepted, yet yield no operation. A "*" begins a comment even after blanks.
TEST(qeScriptLint, CommentsAndBlankLinesAreNotStatements)
{
    for (const char* text : {"", "   ", "* a comment", "    * indented comment"}) {
        qeScriptLint::Line line;
        std::string        problem;
        EXPECT_TRUE(qeScriptLint::parseLine(text, line, problem));
        // The call returns true for these lines as well, so -1 is what tells them from a
        // statement. Test for it before using op as an index.
        EXPECT_EQ(line.op, -1);
    }
}

// A fake engine answers wrongly on purpose, and check must turn each wrong answer into an error at
// the script line.
TEST(qeScriptLint, DisagreementWithTheEngineIsAnError)
{
    qeScriptLint::Names names = everyListHasA();
    // The script line is "sound \"a\"", which is operation 31 with one name. The cases answer with
    // operation 30, with two instructions where one is due, and with a value that does not belong
    // to "a".
    const struct {
        const char*                     label;
        qeScriptLint::EngineInstruction instruction;
        int                             count;
    } kEngines[] = {
        {"other op", {30, 0, 0, 0}, 1},
        {"two instructions", {31, 0, 0, 0}, 2},
        {"other name", {31, 0, 12345, 0}, 1},
    };
    for (const auto& e : kEngines) {
        SCOPED_TRACE(e.label);
        qeDiagnostics diagnostics;
        // Ignores the line it is given and returns the case's instruction, count times over.
        auto          engine = [&](const std::string&) {
            return std::vector<qeScriptLint::EngineInstruction>(size_t(e.count), e.instruction);
        };
        qeScriptLint  lint(names, diagnostics, engine);
        qeModelScript script;
        script.present     = true;
        script.lines       = {"sound \"a\""};
        // The line number differs from the 8 in where on purpose. The error must say 9, so it has
        // to come from this list and not from the place of the script.
        script.lineNumbers = {9};
        script.where       = {"f.rules", 8};
        EXPECT_FALSE(lint.check(script));
        EXPECT_NE(diagnostics.format().find("f.rules:9: error: the engine does not read this line"),
                  std::string::npos)
            << diagnostics.format();
    }
}

} // namespace
