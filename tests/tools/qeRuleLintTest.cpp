// Each check of the rule compiler rejects a small bad source, naming the line at fault.
#include <gtest/gtest.h>

#include <string>

#include "tools/rulec/qeRuleCompiler.h"

namespace {

// Rule sources held as text go through qeRuleCompiler::checkText, and the tests read back the
// diagnostics it gathers. A source with an error must make the call return false; one that only
// earns a warning must still return true. Each source gets its own qeDiagnostics and Output, so no
// message carries over from the one before. The path given with the text is the name its messages
// carry, which is why the checks look for "case.rules:" and a line number.
const std::string kFixtures = std::string(PLO_SOURCE_DIR) + "/tests/tools/fixtures";

// One source that must fail, with the place and words of its first error. Later errors in the same
// source are not compared.
struct BadSource {
    const char* label;
    const char* source; // line 1 includes the shared minos
    int         line;
    // A part of the error text, not the whole, so the wording around it may change without
    // breaking the case.
    const char* message;
};

// The first error of each source, and where it is.
const BadSource kBadSources[] = {
    {"unknown name", "include \"shared/minos.rules\"\nphase lock {\n  delay = lvel/2\n}\n", 3,
     "unknown name 'lvel'"},
    {"blank inside a number", "include \"shared/minos.rules\"\nphase lock {\n  delay = 1 2\n}\n", 3,
     "blanks do not separate"},
    {"missing operand", "include \"shared/minos.rules\"\nphase lock {\n  delay = 1+\n}\n", 3,
     "an operand is missing"},
    {"prefix before a prefix", "include \"shared/minos.rules\"\nphase lock {\n  delay = -#x\n}\n", 3,
     "'-' must be followed by"},
    {"bare choices", "include \"shared/minos.rules\"\nphase lock {\n  delay = spin?1(2)\n}\n", 3,
     "'?' takes its two choices as (A)(B)"},
    {"double equals", "include \"shared/minos.rules\"\nphase lock {\n  delay = level==2\n}\n", 3,
     "'==' is not an operator"},
    {"comma in a field", "include \"shared/minos.rules\"\nphase lock {\n  delay = 1,2\n}\n", 3,
     "',' has no meaning"},
    {"unmatched parenthesis", "include \"shared/minos.rules\"\nphase lock {\n  delay = 1)+2\n}\n", 3,
     "')' without '('"},
    {"unknown script statement",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    ending\n  >>\n}\n", 4,
     "no script statement reads 'ending'"},
    {"compact keyword", "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    setd5to1\n  >>\n}\n",
     4, "no script statement reads"},
    {"unknown sound",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    sound \"nosuch\"\n  >>\n}\n", 4,
     "no sound is named \"nosuch\""},
    {"name in the wrong list",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    animate \"gray\"\n  >>\n}\n", 4,
     "no animation is named \"gray\""},
    {"if without end",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    if level>2\n      win\n  >>\n}\n", 3,
     "an 'if' has no 'end'"},
    {"else without if",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    win\n    else\n  >>\n}\n", 5,
     "'else' without 'if'"},
    {"element above 99",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    set pf.d100 to 1\n  >>\n}\n", 4,
     "d-array elements go from 0 to 99"},
    {"comma in a script expression",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    score 1,2\n  >>\n}\n", 4,
     "',' ends an expression"},
    {"blank after the bang",
     "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    ! evt:win\n  >>\n}\n", 4,
     "starts with a blank"},
    {"id used twice", "include \"shared/minos.rules\"\nshape \"a\" 3 {\n}\nshape \"b\" 3 {\n}\n", 4,
     "shape id 3 is used twice"},
    {"id zero", "include \"shared/minos.rules\"\nshape \"a\" 0 {\n}\n", 2, "has id 0"},
    {"name used twice", "include \"shared/minos.rules\"\nshape \"Ring\" 1 {\n}\nshape \"ring\" 2 {\n}\n", 4,
     "name \"ring\" is used twice"},
    {"deal-mutation cycle",
     "include \"shared/minos.rules\"\nmino \"a\" 20 {\n  deal-mutation \"b\" 10\n}\nmino \"b\" 21 {\n"
     "  deal-mutation \"a\" 10\n}\n",
     2, "can turn back into itself"},
    {"unknown mino id", "include \"shared/minos.rules\"\nmino \"a\" 20 {\n  mutate 99\n}\n", 3,
     "no mino has id 99"},
    {"missing animation", "include \"shared/minos.rules\"\nphase animate {\n  animation \"boom\"\n}\n", 3,
     "no animation is named \"boom\""},
    {"kill without animation",
     "include \"shared/minos.rules\"\nphase iterate {\n  iterator {\n    script <<\n      kill mino\n"
     "    >>\n  }\n}\n",
     4, "the animate phase names no animation"},
    {"short piece row",
     "include \"shared/minos.rules\"\npiece \"p\" 1 {\n  grid <<\n    .......\n    ......\n    .......\n"
     "    .......\n    .......\n    .......\n    .......\n  >>\n}\n",
     5, "a grid row holds 6 cells; it needs 7"},
    {"unknown letter", "include \"shared/minos.rules\"\ngarbage \"g\" 1 {\n  grid <<\n    GGQ\n  >>\n}\n", 4,
     "no mino has the letter 'Q'"},
    {"open verbatim block", "include \"shared/minos.rules\"\nphase lock {\n  begin <<\n    win\n", 3,
     "verbatim block is not closed"},
    {"unknown statement", "include \"shared/minos.rules\"\nphase lock {\n  speed = 1\n}\n", 3,
     "unknown statement 'speed' in the lock phase"},
    {"too many kicks",
     "include \"shared/minos.rules\"\npiece \"p\" 1 {\n  grid <<\n    .......\n    .......\n    .......\n"
     "    ...T...\n    .......\n    .......\n    .......\n  >>\n  pivot 3,3\n  kicks <<\n"
     "    0: 0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0 8,0 9,0 10,0 11,0 12,0 13,0 14,0 15,0\n"
     "    1: 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0\n"
     "    2: 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0\n"
     "    3: 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0\n  >>\n}\n",
     13, "at most 15 marks"},
    {"pattern without playfield",
     "include \"shared/minos.rules\"\npattern \"p\" 1 {\n  connected all\n  min-count = 3\n}\n", 2,
     "patterns need a playfield record"},
    {"missing include", "include \"shared/nothing.rules\"\n", 1, "nothing.rules: No such file or directory"},
};

// Three things are held for each source: the call fails, the first error has the expected line and
// words, and the printed report shows the same line.
TEST(qeRuleLint, EachCheckRejectsABadSourceAtItsLine)
{
    for (const BadSource& bad : kBadSources) {
        // Adds the label to each failure below, since the rows share the same check lines.
        SCOPED_TRACE(bad.label);
        qeDiagnostics          diagnostics;
        qeRuleCompiler::Output out;
        EXPECT_FALSE(qeRuleCompiler::checkText(bad.source, kFixtures + "/case.rules", out, diagnostics));
        // Warnings may stand in the list too, so the first entry of severity kError is searched
        // for instead of taking the first entry.
        const qeDiagnostics::Entry* first = nullptr;
        for (const auto& entry : diagnostics.entries())
            if (entry.severity == qeDiagnostics::kError && !first)
                first = &entry;
        // Guards the uses of the pointer below. A failure here leaves the whole test, so the
        // remaining rows are not run.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->where.line, bad.line) << diagnostics.format();
        EXPECT_NE(first->text.find(bad.message), std::string::npos) << diagnostics.format();
        // The entry's fields were checked above; this checks the printed form, for example
        // "case.rules:3: error: ". The folder before the name is left out, as it depends on where
        // the sources lie.
        EXPECT_NE(diagnostics.format().find("case.rules:" + std::to_string(bad.line) + ": error: "),
                  std::string::npos)
            << diagnostics.format();
    }
}

// Tests both sides of the limit: 64 operands compile, 65 do not.
TEST(qeRuleLint, TooManyOperandsAreRejected)
{
    std::string sum = "1";
    // Adds "+1" 64 times to the first "1", which makes 65 operands.
    for (int i = 1; i < 65; ++i)
        sum += "+1";
    for (int operands : {64, 65}) {
        // Cutting the last two characters takes off one "+1" and leaves 64 operands.
        std::string            text = operands == 64 ? sum.substr(0, sum.size() - 2) : sum;
        qeDiagnostics          diagnostics;
        qeRuleCompiler::Output out;
        bool                   ok = qeRuleCompiler::checkText("phase lock {\n  delay = " + text + "\n}\n",
                                                              kFixtures + "/case.rules", out, diagnostics);
        EXPECT_EQ(ok, operands == 64) << diagnostics.format();
        if (operands == 65) {
            EXPECT_NE(diagnostics.format().find("case.rules:2: error: expression has 65 operands"),
                      std::string::npos)
                << diagnostics.format();
        }
    }
}

// A decimal that cannot be held exactly is reported, but the source still compiles.
TEST(qeRuleLint, InexactDecimalsWarnButPass)
{
    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output out;
    EXPECT_TRUE(qeRuleCompiler::checkText("phase lock {\n  delay = 0.7+0.25\n}\n", kFixtures + "/case.rules",
                                          out, diagnostics));
    // Exactly one entry: 0.7 is warned about, while 0.25 in the same expression is held exactly
    // and must stay silent.
    ASSERT_EQ(diagnostics.entries().size(), 1u) << diagnostics.format();
    // Compares the whole report, so the full path, the rounded value and the closing line break
    // are all fixed here.
    EXPECT_EQ(diagnostics.format(), kFixtures + "/case.rules:2: warning: the constant 0.7 is held "
                                                "as 0.6999; write a ratio such as 7/10\n");
}

// The level mode and the levels must fit each other; a mismatch in either direction warns without
// failing the compile.
TEST(qeRuleLint, LevelModeWithoutItsLevelsWarns)
{
    const struct {
        const char* source;
        const char* warning;
    } kCases[] = {
        {"game {\n  level-mode list\n}\n", "case.rules:1: warning: level-mode list, but no level"},
        {"game {\n  level-mode number\n}\nlevel \"one\" 1 {\n}\n",
         "case.rules:4: warning: levels are defined, but level-mode is number"},
    };
    for (const auto& c : kCases) {
        qeDiagnostics          diagnostics;
        qeRuleCompiler::Output out;
        EXPECT_TRUE(qeRuleCompiler::checkText(c.source, kFixtures + "/case.rules", out, diagnostics));
        // Looks for the warning anywhere in the report, so other warnings would not fail the case.
        EXPECT_NE(diagnostics.format().find(c.warning), std::string::npos) << diagnostics.format();
    }
}

// The smallest cycle: the text is compiled under the name case.rules and includes case.rules.
TEST(qeRuleLint, IncludeCycleIsReported)
{
    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output out;
    EXPECT_FALSE(
        qeRuleCompiler::checkText("include \"case.rules\"\n", kFixtures + "/case.rules", out, diagnostics));
    EXPECT_NE(diagnostics.format().find("case.rules:1: error: include cycle"), std::string::npos)
        << diagnostics.format();
}

} // namespace
