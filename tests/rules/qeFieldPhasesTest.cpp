// Tests of the field phases one at a time: their enter, tick and exit on small fields, and the
// level advance at the end of a piece cycle inside a running match.
#include "tests/rules/FieldRulesFixtures.h"

#include "tests/support/PloDebugCapture.h"

#include "rules/data/qeAnimation.h"
#include "rules/match/qeCell.h"
#include "rules/match/qeFallingBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

constexpr int cSlice = qePlayfield::kStepMs;

} // namespace

TEST(qeFieldPhases, PatternPhaseRunsScriptsAndPatternsOnlyWhileEnabled)
{
    for (bool enabled : {true, false}) {
        FieldRules f(4, 2);
        addRowsPattern(f.rules, "rows", 0, "4");
        f.rules.mPattern.mBegin.compileText("!begin");
        f.rules.mPattern.mEnd.compileText("!end");
        f.start();
        f.fill({"AAAA", "...."});
        f.rules.mPattern.mEnabled = enabled;
        f.rules.mPattern.enter(&f.context);
        EXPECT_EQ(f.rules.mPattern.tick(&f.context, cSlice), 0);
        f.rules.mPattern.exit(&f.context);
        EXPECT_EQ(f.match->phaseId(), qePlayfield::kPhaseIterate);
        const Rows expected = enabled ? Rows{"onScriptEvent begin",
                                             "send b 0",
                                             "send p 2 0.000 0.000",
                                             "send p 2 1.000 0.000",
                                             "send p 2 2.000 0.000",
                                             "send p 2 3.000 0.000",
                                             "send e 0",
                                             "onScriptEvent end"}
                                      : Rows{};
        EXPECT_EQ(f.calls(), expected);
    }
}

TEST(qeFieldPhases, IteratePassesOverUnkilledMatchingMinosWhileAsked)
{
    FieldRules      f(3, 2);
    qeIteratePhase& iterate = f.rules.mIterate;
    // The first iterator asks for one more pass while pf.d0 is below 2; the second takes every
    // mino but is switched off by its run expression.
    iterate.mMinoMask[0] = 2;
    iterate.mMinoIterate[0].compileText(
        "send \"p\",mino.x,mino.y\rif pf.d0<2\riterate\rend\rsetpf.d0topf.d0+1");
    iterate.mAllMinos[1] = true;
    iterate.mMinoIterate[1].compileText("send \"v\"");
    iterate.mHasRunExpression[1] = true;
    iterate.mRunExpression[1].compileText("0");
    f.start();
    f.fill({"DAD", "E.D"});
    f.match->cellAt(2, 1)->mFlags |= qeCell::kKilled;
    EXPECT_EQ(iterate.tick(&f.context, cSlice), 0);
    EXPECT_EQ(f.match->phaseId(), qePlayfield::kPhaseAnimate);
    const Rows pass = {"send p 2 0.000 0.000", "send p 2 2.000 0.000", "send p 2 0.000 1.000"};
    Rows       expected;
    for (int k = 0; k < 2; ++k)
        expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(f.calls(), expected);
    // The context stays at the last cell visited.
    EXPECT_EQ(f.context.x, 0);
    EXPECT_EQ(f.context.y, 1);
    EXPECT_EQ(f.context.cell, f.match->cellAt(0, 1));
}

// A script that always asks again: the listener hears every pass from the 100th, and the
// phase stops after 1,000 passes of each iterator, so the tick ends.
TEST(qeFieldPhases, IterateThatAlwaysAsksAgainEndsTheTick)
{
    FieldRules f(2, 2);
    for (int k = 0; k < 2; ++k) {
        f.rules.mIterate.mAllMinos[k] = true;
        f.rules.mIterate.mMinoIterate[k].compileText("iterate");
    }
    f.start();
    f.fill({"A.", ".."});
    EXPECT_EQ(f.rules.mIterate.tick(&f.context, cSlice), 0);
    const Rows& calls = f.trace.lines();
    EXPECT_EQ(calls.size(), 2u * (qeIteratePhase::kMaxPasses - qeIteratePhase::kReportedPass + 1));
    EXPECT_EQ(calls.front(), "onIterateLimit");
    EXPECT_FALSE(f.rules.mIterate.mAgain);
    EXPECT_EQ(f.match->phaseId(), qePlayfield::kPhaseAnimate);
}

TEST(qeFieldPhases, AnimateAttachesTheClearAndCutsLinksToTheCellsThatStay)
{
    FieldRules f(3, 2);
    auto*      clear = new qeAnimation;
    clear->setId(5);
    clear->mDuration = qeAnimation::durationOf(9);
    clear->mScript.compileText("send \"p\",mino.x,mino.y");
    f.rules.mAnimations.append(clear);
    auto* glow = new qeAnimation;
    glow->setName("glow");
    glow->setId(6);
    glow->mDuration = 100;
    f.rules.mAnimations.append(glow);
    f.rules.mAnimate.mAnimationId = 5;
    f.start();
    f.fill({"AAA", "A.."});
    for (int x = 0; x < 3; ++x) {
        qeCell* cell    = f.match->cellAt(x, 0);
        cell->mJoinMask = cell->mStickMask = 0xFF;
    }
    f.match->cellAt(0, 1)->mJoinMask = f.match->cellAt(0, 1)->mStickMask = 0xFF;
    f.match->cellAt(0, 0)->mFlags |= qeCell::kKilled;
    f.match->cellAt(1, 0)->mFlags |= qeCell::kKilled;
    f.context.cell = f.match->cellAt(0, 1);
    f.run("animate \"glow\"");

    f.rules.mAnimate.enter(&f.context);
    EXPECT_EQ(f.match->longestAnimationMs(), 300);
    EXPECT_EQ(f.calls(), (Rows{"onCellClearStart 0 0 0.300", "onCellClearStart 1 0 0.300",
                               "onCellAnimationStart 0 1 6 0.100"}));
    // Links between killed cells stay, and so do those towards the outside of the field; every
    // link between a killed cell and one that stays is gone on both sides.
    EXPECT_EQ(f.match->cellAt(0, 0)->mStickMask, 0xFF & ~(qeCell::kSouth | qeCell::kSouthEast));
    EXPECT_EQ(f.match->cellAt(1, 0)->mJoinMask,
              0xFF & ~(qeCell::kEast | qeCell::kSouthWest | qeCell::kSouth | qeCell::kSouthEast));
    EXPECT_EQ(f.match->cellAt(2, 0)->mStickMask, 0xFF & ~qeCell::kWest);
    EXPECT_EQ(f.match->cellAt(0, 1)->mJoinMask, 0xFF & ~(qeCell::kNorth | qeCell::kNorthEast));
    EXPECT_EQ(f.match->cellAt(0, 0)->mAnimation, clear);
    EXPECT_TRUE(f.match->cellAt(1, 0)->hasFlag(qeCell::kAnimating));

    // The phase time is the match's; below the longest animation the tick waits.
    f.trace.clear();
    EXPECT_EQ(f.rules.mAnimate.tick(&f.context, cSlice), cSlice);
    EXPECT_NE(f.match->phaseId(), qePlayfield::kPhaseEliminate);
    EXPECT_TRUE(f.calls().empty());
    // Once it is over, every animation's script runs and the animations come off; killed cells
    // stay marked as animating.
    f.match->resetLongestAnimation();
    EXPECT_EQ(f.rules.mAnimate.tick(&f.context, cSlice), cSlice);
    EXPECT_EQ(f.match->phaseId(), qePlayfield::kPhaseEliminate);
    EXPECT_EQ(f.calls(), (Rows{"send p 2 0.000 0.000", "send p 2 1.000 0.000"}));
    EXPECT_EQ(f.match->cellAt(0, 0)->mAnimation, nullptr);
    EXPECT_TRUE(f.match->cellAt(0, 0)->hasFlag(qeCell::kAnimating));
    EXPECT_EQ(f.match->cellAt(0, 1)->mAnimation, nullptr);
    EXPECT_FALSE(f.match->cellAt(0, 1)->hasFlag(qeCell::kAnimating));
}

TEST(qeFieldPhases, EliminateRemovesEmptiedRowsTopDownAndRaisesTheRowsAbove)
{
    FieldRules f(4, 4);
    f.rules.mEliminate.mCollapseScript.compileText("!collapse");
    f.start();
    f.fill({"A...", "AAAA", "A.A.", "AAAA"});
    for (int y : {1, 3})
        for (int x = 0; x < 4; ++x)
            f.match->cellAt(x, y)->mFlags |= qeCell::kKilled;
    f.rules.mEliminate.enter(&f.context);
    EXPECT_EQ(f.rows(), (Rows{"....", "....", "A...", "A.A."}));
    EXPECT_EQ(f.match->lines(), 2);
    EXPECT_EQ(f.match->cascades(), 1);
    EXPECT_EQ(f.match->rowOffset(2), 2000000);
    EXPECT_EQ(f.match->rowOffset(3), 1000000);
    EXPECT_FALSE(f.match->rowsLanded());
    EXPECT_EQ(f.calls(), (Rows{"onScriptEvent collapse", "onScriptEvent collapse"}));
}

TEST(qeFieldPhases, EliminateWithoutCollapseClearsCellsAndGoesOnAtOnce)
{
    FieldRules f(4, 2);
    f.rules.mEliminate.mNoCollapse = true;
    f.start();
    f.fill({"A...", "AAAA"});
    for (int x = 0; x < 4; ++x)
        f.match->cellAt(x, 1)->mFlags |= qeCell::kKilled;
    f.rules.mEliminate.enter(&f.context);
    EXPECT_EQ(f.rows(), (Rows{"A...", "...."}));
    EXPECT_EQ(f.match->lines(), 0);
    EXPECT_EQ(f.match->cascades(), 0);
    EXPECT_TRUE(f.match->fieldChanged());
    EXPECT_EQ(f.rules.mEliminate.tick(&f.context, cSlice), 0);
    EXPECT_EQ(f.match->phaseId(), qePlayfield::kPhaseSolidify);
}

// A kill walk or stamp also flags empty cells; clearing them is a change of the field, so the
// cycle makes another pass, and the flag does not stay behind on the empty cell.
TEST(qeFieldPhases, EliminateClearsKilledEmptyCellsAsAFieldChange)
{
    FieldRules f(4, 2);
    f.start();
    f.fill({"....", "A..."});
    f.match->cellAt(2, 1)->mFlags |= qeCell::kKilled;
    f.match->clearFieldChanged();
    f.rules.mEliminate.enter(&f.context);
    EXPECT_EQ(f.rows(), (Rows{"....", "A..."}));
    EXPECT_FALSE(f.match->cellAt(2, 1)->hasFlag(qeCell::kKilled));
    EXPECT_TRUE(f.match->fieldChanged());
    EXPECT_EQ(f.match->lines(), 0);
}

TEST(qeFieldPhases, SolidifyRecomputesLinksAndRunsItsScriptOnMatchingMinos)
{
    FieldRules f(3, 1);
    f.rules.mMinos.mRelations[0][0] = qeMinoList::kJoinAndStick;
    f.rules.mMinos.complete();
    f.rules.mSolidify.mMinoMask = 2;
    f.rules.mSolidify.mMinoIterate.compileText("send \"p\",mino.x,mino.y");
    f.start();
    f.fill({"AAD"});
    for (int x = 0; x < 3; ++x)
        f.match->cellAt(x, 0)->mFlags |= qeCell::kDirty;
    EXPECT_EQ(f.rules.mSolidify.tick(&f.context, cSlice), 0);
    EXPECT_EQ(f.match->cellAt(0, 0)->mJoinMask, qeCell::kEast);
    EXPECT_EQ(f.match->cellAt(1, 0)->mStickMask, qeCell::kWest);
    EXPECT_EQ(f.match->cellAt(2, 0)->mJoinMask, 0);
    EXPECT_FALSE(f.match->cellAt(1, 0)->hasFlag(qeCell::kDirty));
    EXPECT_EQ(f.calls(), (Rows{"send p 2 2.000 0.000"}));
    EXPECT_EQ(f.match->phaseId(), qePlayfield::kPhaseGravity);
}

TEST(qeFieldPhases, GravitySendsAChangedFieldBackToThePatternPhaseEvenWhenDisabled)
{
    struct Case {
        bool active;
        bool changed;
        int  next;
        int  passes;
    };
    for (const Case& c : {Case{false, true, qePlayfield::kPhasePattern, 1},
                          Case{false, false, qePlayfield::kPhaseComplete, 0},
                          Case{true, false, qePlayfield::kPhaseComplete, 0}}) {
        FieldRules f(2, 2);
        f.rules.mGravity.mBegin.compileText("!begin");
        f.rules.mGravity.mEnd.compileText("!end");
        f.start();
        f.rules.mGravity.mActive = c.active;
        f.match->setPhase(qePlayfield::kPhaseGravity);
        if (c.changed)
            f.match->markFieldChanged();
        else
            f.match->clearFieldChanged();
        f.rules.mGravity.enter(&f.context);
        EXPECT_EQ(f.rules.mGravity.tick(&f.context, cSlice), cSlice);
        f.rules.mGravity.exit(&f.context);
        EXPECT_EQ(f.match->phaseId(), c.next);
        EXPECT_EQ(f.match->cascadePasses(), c.passes);
        EXPECT_FALSE(f.match->fieldChanged());
        const Rows expected = c.active ? Rows{"onScriptEvent begin", "onScriptEvent end"} : Rows{};
        EXPECT_EQ(f.calls(), expected);
    }
}

// With gravity on, a floating mino is lifted on entry and falls at 0.1 s per row: the phase
// waits for it, then the changed field starts another pass.
TEST(qeFieldPhases, GravityWaitsForFallingMinosToLand)
{
    FieldRules f(1, 4);
    f.rules.mGravity.mEnabled = true;
    f.rules.mGravity.mFallSpeed.compileText("0.1");
    f.start();
    f.fill({"A", ".", ".", "A"});
    f.match->setPhase(qePlayfield::kPhaseGravity);
    f.match->clearFieldChanged();
    f.rules.mGravity.enter(&f.context);
    EXPECT_EQ(f.rows(), (Rows{".", ".", ".", "A"}));
    int ticks = 1;
    while (f.rules.mGravity.tick(&f.context, cSlice) == cSlice &&
           f.match->phaseId() != qePlayfield::kPhasePattern && ticks < 100)
        ++ticks;
    EXPECT_EQ(ticks, 13); // two rows
    EXPECT_EQ(f.rows(), (Rows{".", ".", "A", "A"}));
    EXPECT_EQ(f.match->cascadePasses(), 1);
}

// The end of a piece cycle: generation's "begin" comes before the level that was asked for.
TEST(qeFieldPhases, CompleteStartsTheNextPieceThenAdvancesTheLevel)
{
    FieldRules f(2, 2);
    f.rules.mComplete.mEnd.compileText("!complete end");
    f.rules.mGeneration.mBegin.compileText("!generation begin");
    f.rules.mLevels.mStartScript.compileText("!level start");
    f.start();
    for (int k = 0; k < 3; ++k)
        f.match->countCascade();
    for (int k = 0; k < 5; ++k)
        f.match->countCascadePass();
    f.match->cellAt(0, 0)->mFlags |= qeCell::kFresh;
    f.match->setPhase(qePlayfield::kPhaseComplete);
    f.match->requestNextLevel();
    f.match->step(cSlice);
    const Rows calls = f.calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(Rows(calls.begin(), calls.begin() + 5),
              (Rows{"onScriptEvent complete end", "onScriptEvent generation begin", "onLevelEnd 0 0.000",
                    "onScriptEvent level start", "onLevelStart 1"}));
    EXPECT_EQ(f.match->cascades(), 0);
    EXPECT_EQ(f.match->cascadePasses(), 0);
    EXPECT_FALSE(f.match->cellAt(0, 0)->hasFlag(qeCell::kFresh));
}

// A clear animation the rules do not hold: the killed cells clear at once, and the log says so
// once, however often it happens.
TEST(qeFieldPhases, AMissingClearAnimationLastsNoTime)
{
    FieldRules f(2, 1);
    f.rules.mAnimate.mAnimationId = 99;
    f.start();
    PloDebugCapture capture;
    for (int k = 0; k < 2; ++k) {
        f.trace.clear();
        f.fill({"AA"});
        f.match->cellAt(1, 0)->mFlags |= qeCell::kKilled;
        f.match->setPhase(qePlayfield::kPhaseAnimate);
        f.rules.mAnimate.enter(&f.context);
        EXPECT_EQ(f.calls(), (Rows{"onCellClearStart 1 0 0.000"}));
        EXPECT_EQ(f.match->longestAnimationMs(), 0);
        EXPECT_EQ(f.rules.mAnimate.tick(&f.context, cSlice), cSlice);
        EXPECT_EQ(f.match->phaseId(), qePlayfield::kPhaseEliminate);
        f.match->setPhase(qePlayfield::kPhasePattern);
    }
    int reports = 0;
    for (const std::string& text : capture.texts())
        reports += text.find("no animation with id 99") != std::string::npos;
    EXPECT_EQ(reports, 1);
}
