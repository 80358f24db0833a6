// Turned grids, extents, marks, masks and the deal mutation of piece definitions.
#include <gtest/gtest.h>

#include "tests/rules/RuleDataFixtures.h"

namespace {

using Point  = qePlomirino::Point;
using Extent = qePlomirino::Extent;

// The turn formulas written out independently: cell (x, y) of direction d reads stored cell
// (column, row).
Point storedCellOf(int x, int y, int d)
{
    switch (d) {
    case 0:
        return {x, y};
    case 1:
        return {y, 6 - x};
    case 2:
        return {6 - x, 6 - y};
    default:
        return {6 - y, x};
    }
}

TEST(qePlomirino, SingleMinoLandsWhereEachQuarterTurnPutsIt)
{
    qeMinoList    minos;
    const qeMino* m           = addMino(minos, 1);
    auto          piece       = pieceWith(m, {{2, 0}});
    const Point   expected[4] = {{2, 0}, {6, 2}, {4, 6}, {0, 4}};
    for (int d = 0; d < 4; ++d) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(piece->isCell(x, y, d), (Point{x, y} == expected[d]))
                    << "direction " << d << " cell " << x << "," << y;
    }
}

TEST(qePlomirino, EveryCellOfEveryDirectionFollowsTheTurnFormula)
{
    qeMinoList minos;
    // Distinct minos in a lopsided pattern, so a wrong turn cannot coincide with a right one.
    std::vector<const qeMino*> kinds;
    for (uint32_t id = 1; id <= 5; ++id)
        kinds.push_back(addMino(minos, id));
    qePlomirino piece;
    const int   cells[][3] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {2, 2, 3}, {5, 6, 4}, {0, 3, 1}};
    for (auto [x, y, k] : cells)
        piece.mGrid[y][x] = kinds[k];
    for (int d = 0; d < 4; ++d) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                Point s = storedCellOf(x, y, d);
                EXPECT_EQ(piece.cellAt(x, y, d), piece.mGrid[s.row][s.column]) << d;
            }
        }
    }
    // A piece stored as the grid turned once, turned three more times, is the original.
    qePlomirino turned;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            turned.mGrid[y][x] = piece.cellAt(x, y, 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(turned.cellAt(x, y, 3), piece.mGrid[y][x]);
    // Outside the grid or the directions: nothing.
    EXPECT_EQ(piece.cellAt(-1, 0, 0), nullptr);
    EXPECT_EQ(piece.cellAt(0, 7, 0), nullptr);
    EXPECT_EQ(piece.cellAt(1, 0, 4), nullptr);
    EXPECT_FALSE(piece.isCell(1, 0, -1));
}

TEST(qePlomirino, ExtentsAndRowMasks)
{
    qeMinoList    minos;
    const qeMino* m = addMino(minos, 1);
    qePlomirino   empty;
    EXPECT_EQ(empty.extent(0), (Extent{-5, -5, 6, 6}));

    auto bar = pieceWith(m, {{1, 3}, {2, 3}, {3, 3}, {4, 3}});
    EXPECT_EQ(bar->extent(0), (Extent{1, 4, 1, 3}));
    EXPECT_EQ(bar->extent(1), (Extent{4, 1, 3, 1}));
    EXPECT_EQ(bar->extent(2), (Extent{1, 4, 2, 3}));
    EXPECT_EQ(bar->extent(3), (Extent{4, 1, 3, 2}));

    // An L: three down column 1 and a foot at (2, 3).
    auto ell = pieceWith(m, {{1, 1}, {1, 2}, {1, 3}, {2, 3}});
    struct Case {
        int     direction;
        Extent  extent;
        uint8_t rowMask;
    };
    const Case cases[] = {
        {0, {3, 2, 1, 1}, 0b0001110},
        {1, {2, 3, 3, 1}, 0b0000110},
        {2, {3, 2, 4, 3}, 0b0111000},
        {3, {2, 3, 1, 4}, 0b0110000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ell->extent(c.direction), c.extent) << c.direction;
        EXPECT_EQ(ell->mRowMasks[c.direction], c.rowMask) << c.direction;
    }
}

TEST(qePlomirino, MarksAndRotationShifts)
{
    qePlomirino piece;
    piece.mMarkCount = 3;
    // Mark 0 at (3, 3) in every direction; mark 1 at (3, 2), (4, 3), (3, 4), (2, 3); mark 2
    // far out at 200 to show the differences are signed.
    const uint8_t columns[4][3] = {{3, 3, 200}, {3, 4, 0}, {3, 3, 0}, {3, 2, 0}};
    const uint8_t rows[4][3]    = {{3, 2, 0}, {3, 3, 0}, {3, 4, 0}, {3, 3, 0}};
    for (int d = 0; d < 4; ++d) {
        for (int k = 0; k < 3; ++k) {
            piece.mMarkColumns[d][k] = columns[d][k];
            piece.mMarkRows[d][k]    = rows[d][k];
        }
    }
    piece.mRotations[0][0] = 0;
    piece.mRotations[0][1] = 1;
    piece.mRotations[0][2] = 2;
    piece.mRotations[0][3] = 7;   // beyond the piece's marks
    piece.mRotations[0][4] = 200; // beyond the table
    EXPECT_EQ(piece.firstMark(2), (Point{3, 3}));
    EXPECT_EQ(piece.mark(1, 1), (Point{4, 3}));

    struct Case {
        int   entry;
        Point shift;
    };
    const Case cases[] = {
        {0, {0, 0}},                 // mark 0 stays where it was
        {1, {-1, -1}},               // mark 1: (3 - 4) - 3 + 3, (2 - 3) - 3 + 3
        {2, {200, 0}},               // mark 2: 200 - 0
        {3, {0, 0}},                 // an undefined mark counts as (0, 0) in both directions
        {4, {0, 0}},   {20, {0, 0}}, // entry beyond the list
    };
    for (const Case& c : cases)
        EXPECT_EQ(piece.rotationShift(0, 1, c.entry), c.shift) << c.entry;

    // Without marks the reference point is the top-left corner.
    piece.mMarkCount = -56;
    EXPECT_EQ(piece.firstMark(0), (Point{0, 0}));
    EXPECT_EQ(piece.rotationShift(0, 1, 1), (Point{0, 0}));
}

TEST(qePlomirino, CopyMasksFollowTheRelationTablesInEveryDirection)
{
    qeMinoList minos;
    qeMino*    a           = addMino(minos, 1, 1u << 0);
    qeMino*    b           = addMino(minos, 2, 1u << 1);
    minos.mRelations[0][1] = qeMinoList::kJoinAndStick; // a joins and sticks to b, not back
    minos.mRelations[1][1] = qeMinoList::kStickOnly;    // b sticks to b
    minos.complete();

    qePlomirino definition;
    definition.setId(9);
    definition.mWeight     = 4;
    definition.mGrid[3][2] = a; // a at (2, 3), b right of it at (3, 3), b below a at (2, 4)
    definition.mGrid[3][3] = b;
    definition.mGrid[4][2] = b;
    definition.computeRowMasks();
    auto copy = qePlomirino::copyForLayout(definition, minos);
    EXPECT_EQ(copy->id(), 9u);
    EXPECT_EQ(copy->mWeight, 0); // weight and name stay with the definition
    // Direction 0: a has b east (16) and south (64); b sticks to the other b south-west (32)
    // and north-east (4).
    EXPECT_EQ(copy->mStickMasks[0][3][2], 16 | 64);
    EXPECT_EQ(copy->mJoinMasks[0][3][2], 16 | 64);
    EXPECT_EQ(copy->mStickMasks[0][3][3], 32);
    EXPECT_EQ(copy->mJoinMasks[0][3][3], 0);
    EXPECT_EQ(copy->mStickMasks[0][4][2], 4);
    // Direction 1 puts a at (3, 2) with b south (3, 3) and west (2, 2).
    ASSERT_EQ(copy->cellAt(3, 2, 1), a);
    EXPECT_EQ(copy->mStickMasks[1][2][3], 64 | 8);
    EXPECT_EQ(copy->mJoinMasks[1][2][3], 64 | 8);
    // Direction 2: a at (4, 3), b west (3, 3) and north (4, 2).
    EXPECT_EQ(copy->mStickMasks[2][3][4], 8 | 2);
    // Direction 3: a at (3, 4), b north (3, 3) and east (4, 4).
    EXPECT_EQ(copy->mStickMasks[3][4][3], 2 | 16);
    EXPECT_EQ(copy->mStickMasks[3][0][0], 0);
}

TEST(qeMinoList, RelationsAreDirectionalAndHonourEqualValues)
{
    qeMinoList minos;
    qeMino*    a           = addMino(minos, 1, 1u << 0);
    qeMino*    b           = addMino(minos, 2, 1u << 1);
    qeMino*    both        = addMino(minos, 3, (1u << 0) | (1u << 1));
    minos.mRelations[0][1] = qeMinoList::kJoinAndStick;
    minos.mRelations[1][0] = qeMinoList::kJoinOnly;
    minos.mRelations[1][1] = 7; // no relation
    minos.complete();
    EXPECT_EQ(a->mIndex, 0);
    EXPECT_EQ(both->mIndex, 2);

    struct Case {
        const qeMino* first;
        const qeMino* second;
        bool          joins;
        bool          sticks;
    };
    const Case cases[] = {
        {a, b, true, true},         {b, a, true, false},      {a, a, false, false},
        {b, b, false, false},       {both, both, true, true}, {a, nullptr, false, false},
        {nullptr, a, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(minos.joins(c.first, c.second), c.joins);
        EXPECT_EQ(minos.sticks(c.first, c.second), c.sticks);
    }
    // With the equal-value rules, differing cell values relate nothing.
    EXPECT_TRUE(minos.sticks(a, 5, b, 6));
    minos.mStickNeedsEqual = true;
    EXPECT_FALSE(minos.sticks(a, 5, b, 6));
    EXPECT_TRUE(minos.sticks(a, 5, b, 5));
    EXPECT_TRUE(minos.joins(a, 5, b, 6));
    minos.mJoinNeedsEqual = true;
    EXPECT_FALSE(minos.joins(a, 5, b, 6));
}

TEST(qePlomirino, DealMutationDrawsOncePerStep)
{
    qeMinoList minos;
    qeMino*    plain           = addMino(minos, 1);
    qeMino*    sure            = addMino(minos, 2);
    qeMino*    never           = addMino(minos, 3);
    qeMino*    lost            = addMino(minos, 4);
    sure->mDealMutationTarget  = 1;
    sure->mDealMutationChance  = 100;
    never->mDealMutationTarget = 1;
    never->mDealMutationChance = 0;
    lost->mDealMutationTarget  = 99; // names no mino
    lost->mDealMutationChance  = 100;
    minos.complete();

    struct Case {
        const qeMino* start;
        int           draw;
        const qeMino* result;
        size_t        draws;
    };
    const Case cases[] = {
        {plain, 0, plain, 0},                          // no target, no draw
        {sure, 2046, plain, 1},                        // 99.99... <= 100
        {sure, 2047, sure, 1},                         // just above 100: stays
        {never, 0, plain, 1},                          // 0 <= 0
        {never, 1, never, 1},   {lost, 5, nullptr, 1}, // the target names no mino: an empty cell
    };
    for (const Case& c : cases) {
        ScriptedRandom random({c.draw});
        EXPECT_EQ(qePlomirino::dealMutation(c.start, minos, random), c.result) << c.draw;
        EXPECT_EQ(random.taken(), c.draws) << c.draw;
    }
    ScriptedRandom unused({});
    EXPECT_EQ(qePlomirino::dealMutation(nullptr, minos, unused), nullptr);
    EXPECT_EQ(unused.taken(), 0u);
}

TEST(qePlomirino, DealMutationChainsEndOnACycle)
{
    qeMinoList minos;
    qeMino*    a           = addMino(minos, 1);
    qeMino*    b           = addMino(minos, 2);
    qeMino*    c           = addMino(minos, 3);
    a->mDealMutationTarget = 2;
    b->mDealMutationTarget = 3;
    c->mDealMutationTarget = 1; // back to a
    for (qeMino* m : {a, b, c})
        m->mDealMutationChance = 100;
    minos.complete();
    ScriptedRandom random(std::vector<int>(100, 0));
    // a turns into b, b into c, c back into a, which was passed: the chain stops there.
    EXPECT_EQ(qePlomirino::dealMutation(a, minos, random), a);
    EXPECT_EQ(random.taken(), 3u);
    // A self-target stops after its one step.
    b->mDealMutationTarget = 2;
    ScriptedRandom again(std::vector<int>(100, 0));
    EXPECT_EQ(qePlomirino::dealMutation(b, minos, again), b);
    EXPECT_EQ(again.taken(), 1u);
}

TEST(qePlomirino, CopyForPlayMutatesTheStoredGridRowByRow)
{
    qeMinoList minos;
    qeMino*    plain           = addMino(minos, 1);
    qeMino*    maybe           = addMino(minos, 2);
    maybe->mDealMutationTarget = 1;
    maybe->mDealMutationChance = 50;
    minos.complete();
    // Row-major order: (4, 0) comes before (1, 2), which comes before (3, 2).
    qePlomirino definition;
    definition.mGrid[2][1]        = maybe;
    definition.mGrid[0][4]        = maybe;
    definition.mGrid[2][3]        = maybe;
    definition.mGrid[5][5]        = plain;
    definition.mMarkCount         = 2;
    definition.mMarkColumns[3][1] = 6;
    definition.mRotations[2][0]   = 1;
    definition.computeRowMasks();
    // A chance of 50 turns at r = 0 and holds at r = 97.7 (draw 2000).
    ScriptedRandom random({0, 2000, 0});
    auto           copy = qePlomirino::copyForPlay(definition, minos, random);
    EXPECT_EQ(random.taken(), 3u);
    EXPECT_EQ(copy->mGrid[0][4], plain);
    EXPECT_EQ(copy->mGrid[2][1], maybe);
    EXPECT_EQ(copy->mGrid[2][3], plain);
    EXPECT_EQ(copy->mGrid[5][5], plain);
    EXPECT_EQ(copy->mMarkCount, 2);
    EXPECT_EQ(copy->mMarkColumns[3][1], 6);
    EXPECT_EQ(copy->mRotations[2][0], 1);
    EXPECT_EQ(copy->mRowMasks[0], definition.mRowMasks[0]);
}

} // namespace
