// The whole ten-phase loop on a line-clear rule set written with the writer: a vertical bar
// dropped into a well clears one to four rows, the rows above slide down, and the next piece
// comes; the listener calls and the phase order are pinned.
#include "tests/rules/PiecePlayFixtures.h"

#include "rules/data/qeAnimation.h"
#include "rules/match/qePattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t cClearAnimationId = 7;
constexpr int      cClearFrames      = 9; // 300 ms

// A 4 x 4 well (8 rows with the hidden ones). Every piece is a vertical bar of four that
// spawns in column 0 at the top, drops at once and locks at once. A full row is killed by the
// "rows" pattern, animated for 300 ms, removed, and the rows above slide down at 0.1 s per row.
struct LineClear {
    PiecePlay play{4, 4};

    LineClear()
    {
        qeRuleSet& rules = play.source();
        PieceDraft bar;
        bar.cells     = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
        bar.markCount = 1;
        for (int d = 0; d < 4; ++d) {
            bar.marks[d]     = {{0, 0}};
            bar.rotations[d] = {0};
        }
        play.addPiece(bar);
        rules.mGeneration.mDelay.compileText("0");
        rules.mGeneration.mStartX.compileText("0");
        rules.mGeneration.mStartY.compileText("-4");
        rules.mFalling.mFallSpeed.compileText("0");
        rules.mLock.mDelay.compileText("0");
        for (int id = 1; id <= qePlayfield::kPhaseCount; ++id)
            rules.phase(id)->mBegin.compileText(("!begin " + std::to_string(id)).c_str());

        auto* rows = new qePatternRecursive;
        rows->setName("rows");
        rows->setId(1);
        rows->mEnabled       = true;
        rows->mMinoMask      = 1;
        rows->mDirectionCode = 0;
        rows->mMinCount.compileText("4");
        rows->mBegin.compileText("!line");
        rows->mPerMino.compileText("killmino");
        rules.mPatterns.append(rows);

        auto* clear = new qeAnimation;
        clear->setId(cClearAnimationId);
        clear->mFrameCount = cClearFrames;
        rules.mAnimations.append(clear);
        rules.mAnimate.mAnimationId = cClearAnimationId;

        rules.mEliminate.mFallSpeed.compileText("0.1");
        rules.mEliminate.mCollapseScript.compileText("!collapse");
        rules.mEliminate.mLandScript.compileText("!land");
        play.mFieldPhases = true;
    }

    bool         build() { return play.build(); }
    qePlayfield& match() { return play.match(); }

    // The bottom `count` rows full but for column 0.
    void fillWell(int count)
    {
        for (int y = match().height() - count; y < match().height(); ++y)
            for (int x = 1; x < match().width(); ++x)
                play.block(x, y);
    }

    // The field as text, '#' for a mino, top row first.
    Lines field()
    {
        Lines out;
        for (int y = 0; y < match().height(); ++y) {
            std::string row;
            for (int x = 0; x < match().width(); ++x)
                row += match().cellAt(x, y)->hasMino() ? '#' : '.';
            out.push_back(row);
        }
        return out;
    }

    // Steps one slice at a time up to `steps`; every step that reported something is headed by
    // its number and the phase it ended in.
    std::string run(int steps)
    {
        std::string text;
        for (int k = 1; k <= steps; ++k) {
            const size_t before = play.trace().lines().size();
            play.step();
            const Lines reported = play.trace().since(before);
            if (reported.empty())
                continue;
            text += "# " + std::to_string(k) + " ends in " + std::to_string(match().phaseId()) + "\n";
            for (const std::string& line : reported)
                text += line + "\n";
        }
        return text;
    }
};

} // namespace

TEST(qeFieldLoop, AnEmptyFieldPassesEveryFieldPhaseOnceBeforeTheFirstPiece)
{
    LineClear game;
    ASSERT_TRUE(game.build());
    EXPECT_EQ(game.play.mStartTrace, (Lines{"onMatchStart", "onLevelStart 0", "onScriptEvent begin 4"}));
    // Pattern, iterate, solidify and complete take no time, animate and gravity one slice each
    // (gravity is disabled, so it runs no "begin"); the first piece falls in the third step,
    // lands at once, and locks in the fourth.
    EXPECT_EQ(game.run(3), "# 1 ends in 7\n"
                           "onScriptEvent begin 5\n"
                           "onScriptEvent begin 6\n"
                           "onScriptEvent begin 7\n"
                           "# 2 ends in 10\n"
                           "onScriptEvent begin 8\n"
                           "onScriptEvent begin 10\n"
                           "# 3 ends in 3\n"
                           "onScriptEvent begin 1\n"
                           "onPieceSpawned\n"
                           "onScriptEvent begin 2\n"
                           "onPieceStep\n"
                           "onPieceStep\n"
                           "onPieceStep\n"
                           "onPieceStep\n"
                           "onScriptEvent begin 3\n");
}

// The golden trace of a double: the bar locks in the well, two rows are killed and animated,
// removed, the two bar cells above slide down two rows and land, and the next bar comes.
TEST(qeFieldLoop, ADoubleClearFollowsThePhasesWithTheirTimings)
{
    LineClear game;
    ASSERT_TRUE(game.build());
    game.run(3);
    game.fillWell(2);
    // Step 1: the lock (at 40 ms: the fall took 8 ms of the third step), both rows found and
    // killed, the clear animations started. Steps 1 to 20: 300 ms of animation, the phase
    // ending with the first slice at or past it. Steps 21 to 33: the two bar cells fall two
    // rows at 159,999 millionths per slice. Step 34: settled; the eliminated cells changed the
    // field, so gravity sends the cycle back to the pattern phase. Steps 35 and 36: a pass that
    // finds nothing. Step 37: the next bar falls two rows onto the first and locks.
    EXPECT_EQ(game.run(37), "# 1 ends in 6\n"
                            "onPieceLocked 0 4 0 0.040\n"
                            "onScriptEvent begin 4\n"
                            "onScriptEvent line\n"
                            "onScriptEvent line\n"
                            "onScriptEvent begin 5\n"
                            "onScriptEvent begin 6\n"
                            "onCellClearStart 0 6 0.300\n"
                            "onCellClearStart 1 6 0.300\n"
                            "onCellClearStart 2 6 0.300\n"
                            "onCellClearStart 3 6 0.300\n"
                            "onCellClearStart 0 7 0.300\n"
                            "onCellClearStart 1 7 0.300\n"
                            "onCellClearStart 2 7 0.300\n"
                            "onCellClearStart 3 7 0.300\n"
                            "# 20 ends in 7\n"
                            "onScriptEvent begin 7\n"
                            "onScriptEvent collapse\n"
                            "onScriptEvent collapse\n"
                            "# 33 ends in 7\n"
                            "onScriptEvent land\n"
                            "# 34 ends in 4\n"
                            "onScriptEvent begin 8\n"
                            "onScriptEvent begin 4\n"
                            "# 35 ends in 7\n"
                            "onScriptEvent begin 5\n"
                            "onScriptEvent begin 6\n"
                            "onScriptEvent begin 7\n"
                            "# 36 ends in 10\n"
                            "onScriptEvent begin 8\n"
                            "onScriptEvent begin 10\n"
                            "# 37 ends in 7\n"
                            "onScriptEvent begin 1\n"
                            "onPieceSpawned\n"
                            "onScriptEvent begin 2\n"
                            "onPieceStep\n"
                            "onPieceStep\n"
                            "onScriptEvent begin 3\n"
                            "onPieceLocked 0 2 0 0.621\n"
                            "onScriptEvent begin 4\n"
                            "onScriptEvent begin 5\n"
                            "onScriptEvent begin 6\n"
                            "onScriptEvent begin 7\n");
    EXPECT_EQ(game.match().lines(), 2);
    EXPECT_EQ(game.match().cascadePasses(), 0);
}

struct ClearCase {
    int     rows;           // full rows below the bar
    Lines   field;          // after the cycle
    int32_t offset;         // of the bar's remaining rows when the eliminate phase begins
    int     eliminateSteps; // steps that end in the eliminate phase, and the one that leaves it
};

class qeFieldLoopClears : public ::testing::TestWithParam<ClearCase> {};

TEST_P(qeFieldLoopClears, RemoveExactlyTheFullRowsAndSlideTheRestDown)
{
    const ClearCase& c = GetParam();
    LineClear        game;
    ASSERT_TRUE(game.build());
    game.run(3);
    game.fillWell(c.rows);
    // The lock and the first slice of animation come in one step, 300 ms take 20.
    ASSERT_EQ(game.play.stepUntilPhase(qePlayfield::kPhaseEliminate, 100), 20);
    EXPECT_EQ(game.match().lines(), c.rows);
    for (int y = 0; y < game.match().height(); ++y) {
        const bool barRow = y >= game.match().height() - (4 - c.rows) && c.rows < 4;
        EXPECT_EQ(game.match().rowOffset(y), barRow ? c.offset : 0) << "row " << y;
    }
    int steps = 0;
    do {
        game.play.step();
        ++steps;
    } while (game.match().phaseId() == qePlayfield::kPhaseEliminate && steps < 100);
    EXPECT_EQ(steps, c.eliminateSteps);
    EXPECT_EQ(game.field(), c.field);
    EXPECT_TRUE(game.match().rowsSettled());
}

INSTANTIATE_TEST_SUITE_P(
    OneToFour, qeFieldLoopClears,
    ::testing::Values(
        ClearCase{1, {"....", "....", "....", "....", "....", "#...", "#...", "#..."}, 1000000, 8},
        ClearCase{2, {"....", "....", "....", "....", "....", "....", "#...", "#..."}, 2000000, 14},
        ClearCase{3, {"....", "....", "....", "....", "....", "....", "....", "#..."}, 3000000, 20},
        ClearCase{4, {"....", "....", "....", "....", "....", "....", "....", "...."}, 0, 1}));
