// Tests of cascade gravity: what holds a mino up, lifting, grouping into bodies, and bodies
// that fall at the phase's speed and land.
#include "tests/rules/FieldRulesFixtures.h"

#include "rules/match/qeCell.h"
#include "rules/match/qeFallingBody.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

struct SupportCase {
    const char*                                          name;
    Rows                                                 field;
    std::vector<std::pair<std::pair<int, int>, uint8_t>> sticks; // cell, stick mask
    int                                                  x, y;
    int                                                  support;
};

class qeCellSupport : public ::testing::TestWithParam<SupportCase> {};

constexpr uint8_t N = qeCell::kNorth, S = qeCell::kSouth, W = qeCell::kWest, E = qeCell::kEast;

} // namespace

TEST_P(qeCellSupport, FollowsMinosBelowAndStickLinks)
{
    const SupportCase& c = GetParam();
    FieldRules         f(3, 4);
    const_cast<qeMino*>(f.mino('E'))->mAnchored = true;
    f.start();
    f.fill(c.field);
    for (auto [cell, mask] : c.sticks)
        f.match->cellAt(cell.first, cell.second)->mStickMask = mask;
    f.match->clearMatched();
    EXPECT_EQ(cellSupport(f.match->grid(), f.match->fallingBodies(), c.x, c.y), c.support);
}

INSTANTIATE_TEST_SUITE_P(
    Table, qeCellSupport,
    ::testing::Values(
        SupportCase{"BottomRow", {"...", "...", "...", "A.."}, {}, 0, 3, 2},
        SupportCase{"Floating", {"...", "A..", "...", "..."}, {}, 0, 1, 1},
        SupportCase{"Empty", {"...", "...", "...", "..."}, {}, 0, 1, 0},
        SupportCase{"Outside", {"...", "...", "...", "A.."}, {}, 3, 3, 0},
        SupportCase{"Anchored", {"...", "E..", "...", "..."}, {}, 0, 1, 2},
        SupportCase{"RestsOnAnAnchoredMino", {"...", "A..", "E..", "..."}, {}, 0, 1, 2},
        SupportCase{"Stack", {"...", "A..", "A..", "A.."}, {}, 0, 1, 2},
        SupportCase{"BesideWithoutALink", {"...", "AA.", "A..", "A.."}, {}, 1, 1, 1},
        SupportCase{"BesideWithALink", {"...", "AA.", "A..", "A.."}, {{{1, 1}, W}}, 1, 1, 2},
        SupportCase{"TheOtherCellsLinkDoesNotCarry", {"...", "AA.", "A..", "A.."}, {{{0, 1}, E}}, 1, 1, 1},
        SupportCase{"HangsFromAboveThroughTwoLinks",
                    {".AA", ".AA", "..A", "..A"},
                    {{{1, 1}, N}, {{1, 0}, E}},
                    1,
                    1,
                    2},
        SupportCase{"AboveAHangingCellIsNotEnough", {".AA", ".AA", "..A", "..A"}, {{{1, 0}, E}}, 1, 1, 1}),
    [](const ::testing::TestParamInfo<SupportCase>& info) { return std::string(info.param.name); });

namespace {

// A 2 x 2 block of B floating over a floor with gaps.
struct Floating : FieldRules {
    Floating() : FieldRules(4, 6) {}
    void fillBlock(bool linked)
    {
        fill({"....", "BB..", "BB..", "....", "....", "A..A"});
        if (!linked)
            return;
        match->cellAt(0, 1)->mStickMask = E | S;
        match->cellAt(1, 1)->mStickMask = W | S;
        match->cellAt(0, 2)->mStickMask = N | E;
        match->cellAt(1, 2)->mStickMask = N | W;
    }
    // Steps the bodies one slice at a time; answers the slices until all have landed.
    int fall(const char* fallSpeed, int limit = 100)
    {
        qeExpression speed;
        speed.compileText(fallSpeed);
        qeScript land;
        land.compileText("send \"l\",mino.x,mino.y");
        for (int k = 1; k <= limit; ++k) {
            int slice = qePlayfield::kStepMs;
            if (stepFallingBodies(match->fallingBodies(), speed, &context, &slice, land))
                return k;
        }
        return -1;
    }
};

} // namespace

TEST(qeFallingBody, UnlinkedMinosAreLiftedOneByOneAndLandOneByOne)
{
    Floating f;
    f.start();
    f.fillBlock(false);
    f.match->clearFieldChanged();
    cascadeGravity(f.match->fallingBodies(), *f.match);
    EXPECT_EQ(f.rows(), (Rows{"....", "....", "....", "....", "....", "A..A"}));
    EXPECT_TRUE(f.match->fieldChanged());
    EXPECT_EQ(f.match->fallingBodies().count(), 4);
    EXPECT_EQ(f.fall("0"), 1);
    EXPECT_EQ(f.rows(), (Rows{"....", "....", "....", "B...", "BB..", "AB.A"}));
    // In the order they come to rest, each with its own land script; a body landing makes the
    // one above it rest in the same row step.
    EXPECT_EQ(f.calls(), (Rows{"send l 2 0.000 4.000", "send l 2 0.000 3.000", "send l 2 1.000 5.000",
                               "send l 2 1.000 4.000"}));
}

TEST(qeFallingBody, StuckMinosFallAsOneBodyAndKeepTheirValuesAndLinks)
{
    Floating f;
    f.rules.mMinos.mRelations[0][0] = qeMinoList::kStickOnly;
    f.rules.mMinos.complete();
    f.start();
    f.fillBlock(true);
    f.match->cellAt(1, 2)->mValue = 42;
    cascadeGravity(f.match->fallingBodies(), *f.match);
    ASSERT_EQ(f.match->fallingBodies().count(), 1);
    EXPECT_EQ(f.match->fallingBodies().body(0).mCells.size(), 4u);
    EXPECT_EQ(f.fall("0"), 1);
    EXPECT_EQ(f.rows(), (Rows{"....", "....", "....", "BB..", "BB..", "A..A"}));
    EXPECT_EQ(f.match->cellAt(1, 4)->mValue, 42);
    EXPECT_EQ(f.match->cellAt(1, 4)->mStickMask, N | W);
    // One landing, at the body's first cell: the first lifted, bottom row first.
    EXPECT_EQ(f.calls(), (Rows{"send l 2 0.000 4.000"}));
}

// 0.1 s per row is 160,000 millionths of a row per slice: the second row is reached in the
// thirteenth slice, and the body rests there at once.
TEST(qeFallingBody, BodiesFallAtTheSpeedInSecondsPerRow)
{
    Floating f;
    f.rules.mMinos.mRelations[0][0] = qeMinoList::kStickOnly;
    f.rules.mMinos.complete();
    f.start();
    f.fillBlock(true);
    cascadeGravity(f.match->fallingBodies(), *f.match);
    EXPECT_EQ(f.fall("0.1", 12), -1);
    EXPECT_EQ(f.match->fallingBodies().body(0).mRowsFallen, 1);
    EXPECT_EQ(f.fall("0.1", 1), 1);
    EXPECT_EQ(f.rows(), (Rows{"....", "....", "....", "BB..", "BB..", "A..A"}));
}

TEST(qeFallingBody, TheBottomRowAndSupportedMinosStay)
{
    FieldRules f(3, 4);
    f.start();
    f.fill({"...", "A..", "A.A", "A.B"});
    cascadeGravity(f.match->fallingBodies(), *f.match);
    EXPECT_EQ(f.match->fallingBodies().count(), 0);
    EXPECT_EQ(f.rows(), (Rows{"...", "A..", "A.A", "A.B"}));
}
