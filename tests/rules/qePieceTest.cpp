// Tests of the active piece: whole rows, collision, landing row, moves, rotations, drops,
// stamp and the guards for shapes without minos.
#include "PiecePlayFixtures.h"

#include "rules/data/qePieceEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t cRow = qePlayfield::kRowUnit;

// A piece of the rig's first definition at (column, row), outside the queue.
std::unique_ptr<qePiece> pieceAt(PiecePlay& play, int column, int row, int direction = 0)
{
    qePieceQueue& queue = play.match().queue();
    auto          piece =
        std::make_unique<qePiece>(&play.match(), queue.makeShape(queue.findDefinition(1)), column, row, 7);
    piece->setDirection(direction);
    return piece;
}

int count(const std::vector<std::string>& lines, const std::string& line)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l == line;
    return n;
}

TEST(qePiece, WholeRowTruncatesThenStepsBelowZero)
{
    const std::pair<int32_t, int> cases[] = {
        {0, 0}, {999999, 0}, {1000000, 1}, {-1, -1}, {-999999, -1}, {-1000000, -2}, {-1000001, -2},
    };
    for (auto [millionths, whole] : cases)
        EXPECT_EQ(qePiece::wholeRow(millionths), whole) << millionths;
}

TEST(qePiece, CollideAnswersForTheFirstMinoOutOrBlocked)
{
    PiecePlay play(6, 10); // 6 x 20
    play.addPiece(domino());
    ASSERT_TRUE(play.build());
    play.block(2, 19);
    struct Case {
        int column, row, direction, dx, dy, answer;
    };
    const Case cases[] = {
        {0, 10, 0, 0, 0, qePiece::kFree},
        {0, 10, 0, -1, 0, qePiece::kLeftWall},
        {4, 10, 0, 1, 0, qePiece::kRightWall},
        {0, 19, 0, 0, 1, qePiece::kFloor},
        {1, 18, 0, 0, 1, qePiece::kBlocked},
        {5, 19, 0, 0, 1, qePiece::kFloor},     // floor first in grid order, wall second
        {0, -1, 0, 0, 0, qePiece::kFree},      // above the grid is free
        {0, -3, 0, -1, 0, qePiece::kLeftWall}, // the walls hold above the grid
        {5, 18, 1, 0, 0, qePiece::kFree},      // upright at the right edge
        {5, 18, 1, 0, 1, qePiece::kFloor},
        {3, 10, 2, 0, 0, qePiece::kFree}, // direction 2 reaches one column left
        {0, 10, 2, 0, 0, qePiece::kLeftWall},
    };
    for (const Case& c : cases) {
        auto piece = pieceAt(play, c.column, c.row, c.direction);
        EXPECT_EQ(piece->collide(c.dx, c.dy), c.answer)
            << c.column << "," << c.row << " d" << c.direction << " +" << c.dx << "," << c.dy;
    }
}

TEST(qePiece, GhostRowIsTheLandingRow)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    ASSERT_TRUE(play.build());
    play.block(1, 12);
    EXPECT_EQ(pieceAt(play, 3, 2)->ghostRow(), 19);
    EXPECT_EQ(pieceAt(play, 0, 2)->ghostRow(), 11);
    EXPECT_EQ(pieceAt(play, 0, 12)->ghostRow(), 11); // overlapping: the row above
    EXPECT_EQ(pieceAt(play, 0, -30)->ghostRow(), 11);
}

struct DropCase {
    int32_t startRow; // millionths
    int     msPerRow, ms, mode;
    bool    landed;
    int     msAfter;
    int     steps;  // listener row steps
    int32_t endRow; // millionths
};

TEST(qePiece, DropMovesInFixedPointSubSteps)
{
    const DropCase cases[] = {
        {0, 1000, 16, qePiece::kGravity, false, 16, 0, 16000},
        {0, 2, 5, qePiece::kGravity, false, 5, 2, 2499999},               // 3 parts of 833,333
        {0, 0, 16, qePiece::kGravity, true, 15, 19, 19 * cRow},           // 21 parts of 761 us
        {17 * cRow, 4, 16, qePiece::kSoftDrop, true, 9, 2, 19 * cRow},    // 5 parts of 3,200 us
        {19 * cRow, 1000, 16, qePiece::kGravity, true, 16, 0, 19 * cRow}, // resting: lands again
        {18 * cRow + 990000, 1000, 16, qePiece::kHardDrop, true, 16, 1, 19 * cRow},
    };
    for (const DropCase& c : cases) {
        PiecePlay play(6, 10);
        play.addPiece(domino());
        ASSERT_TRUE(play.build());
        auto piece = pieceAt(play, 0, 0);
        piece->setPosition(0, c.startRow);
        int ms = c.ms;
        EXPECT_EQ(piece->drop(c.msPerRow, play.match().context(), ms, c.mode), c.landed)
            << c.startRow << " " << c.msPerRow;
        EXPECT_EQ(ms, c.msAfter) << c.startRow << " " << c.msPerRow;
        const char* step = c.mode == qePiece::kGravity    ? "onPieceStep"
                           : c.mode == qePiece::kSoftDrop ? "onSoftDropStep"
                                                          : "onHardDropStep";
        EXPECT_EQ(count(play.trace().lines(), step), c.steps) << c.startRow << " " << c.msPerRow;
        EXPECT_EQ(piece->rowMillionths(), c.endRow) << c.startRow << " " << c.msPerRow;
        EXPECT_EQ(piece->dropMode(), c.mode);
    }
}

// The event of every row stepped may change the field on the way down: here each hard-drop
// row shifts the field up one, bringing a column of minos up to meet the piece, which comes to
// rest on it without sinking into it.
TEST(qePiece, AFallSeesTheFieldTheStepEventsChange)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    play.source().mPieceEvents.mScripts[qePieceEvents::kHardStep].compileText("shiftup");
    ASSERT_TRUE(play.build());
    for (int y = 14; y < 20; ++y)
        play.block(0, y);
    auto            piece = pieceAt(play, 0, 0);
    qeScriptContext context;
    context.playfield = &play.match();
    context.player    = &play.player();
    context.host      = &play.match();
    int ms            = 16;
    EXPECT_TRUE(piece->drop(0, &context, ms, qePiece::kHardDrop));
    EXPECT_EQ(piece->collide(0, 0), qePiece::kFree);
    EXPECT_NE(piece->collide(0, 1), qePiece::kFree);
    // Rows 14-19 rose a row per row fallen: the piece's row k meets them when 14 - k = k + 1.
    EXPECT_EQ(piece->row(), 6);
    EXPECT_TRUE(play.match().cellAt(0, piece->row() + 1)->hasMino());
}

TEST(qePiece, GravityStepsEverySixtySecondOrThirdCall)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    ASSERT_TRUE(play.build());
    auto             piece = pieceAt(play, 0, 0);
    std::vector<int> stepCalls;
    for (int call = 1; call <= 250; ++call) {
        int          ms     = 16;
        const size_t before = play.trace().lines().size();
        ASSERT_FALSE(piece->drop(1000, nullptr, ms, qePiece::kGravity));
        if (play.trace().lines().size() > before)
            stepCalls.push_back(call);
    }
    EXPECT_EQ(stepCalls, (std::vector<int>{63, 125, 188, 250}));
}

TEST(qePiece, MovesRespectWallsBlocksAndTolerance)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    ASSERT_TRUE(play.build());
    play.block(0, 11);
    qeExpression tolerance;
    tolerance.compileText("0.5");
    struct Case {
        int32_t             row;
        const qeExpression* tolerance;
        bool                moved;
    };
    const Case cases[] = {
        {10 * cRow, &tolerance, true},
        {10 * cRow + 500000, &tolerance, true},  // exactly the tolerance
        {10 * cRow + 500001, &tolerance, false}, // deeper, and the cell below the target is taken
        {10 * cRow + 500001, nullptr, true},     // no tolerance asked
    };
    for (const Case& c : cases) {
        auto piece = pieceAt(play, 1, 0);
        piece->setPosition(1, c.row);
        EXPECT_EQ(piece->moveLeft(c.tolerance, nullptr), c.moved) << c.row;
        EXPECT_EQ(piece->column(), c.moved ? 0 : 1);
        EXPECT_EQ(piece->movesSinceDeepest(), c.moved ? 1 : 0);
    }
    auto piece   = pieceAt(play, 4, 5);
    piece->mSpin = true;
    EXPECT_FALSE(piece->moveRight(nullptr, nullptr));
    EXPECT_TRUE(piece->mMoveRightLatch);
    EXPECT_TRUE(piece->mSpin);
    EXPECT_TRUE(piece->moveLeft(nullptr, nullptr));
    EXPECT_FALSE(piece->mSpin);
    EXPECT_EQ(count(play.trace().lines(), "onMoveLeft"), 4);
    EXPECT_EQ(count(play.trace().lines(), "onMoveRight"), 0);
}

TEST(qePiece, RotationTakesTheFirstFittingListEntry)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    ASSERT_TRUE(play.build());
    struct Case {
        std::vector<std::pair<int, int>> blocks;
        bool                             turned;
        int                              m, column, row;
    };
    const Case cases[] = {
        {{}, true, 0, 2, 10},                  // entry 0: in place
        {{{2, 11}}, true, 1, 1, 10},           // entry 0 blocked below, entry 1 one column left
        {{{2, 11}, {1, 11}}, false, 0, 2, 10}, // nothing fits
    };
    for (const Case& c : cases) {
        PiecePlay p(6, 10);
        p.addPiece(domino());
        ASSERT_TRUE(p.build());
        for (auto [x, y] : c.blocks)
            p.block(x, y);
        auto piece = pieceAt(p, 2, 10);
        int  m = -1, dx = 9, dy = 9;
        EXPECT_EQ(piece->tryRotate(1, m, dx, dy), c.turned);
        EXPECT_EQ(piece->rotateRight(nullptr), c.turned);
        EXPECT_EQ(piece->column(), c.column);
        EXPECT_EQ(piece->row(), c.row);
        EXPECT_EQ(piece->direction(), c.turned ? 1 : 0);
        EXPECT_EQ(piece->mSpin, c.turned);
        if (c.turned) {
            EXPECT_EQ(m, c.m);
            EXPECT_EQ(dx, c.column - 2);
            EXPECT_EQ(dy, 0);
            EXPECT_EQ(p.trace().lines(), std::vector<std::string>{"onRotateRight"});
        }
    }
    // Left from direction 0 goes to 3, through direction 0's own list.
    auto piece = pieceAt(play, 2, 10);
    EXPECT_TRUE(piece->rotateLeft(nullptr));
    EXPECT_EQ(piece->direction(), 3);
}

TEST(qePiece, RotationListEntriesBeyondTheMarksCountAsGridOrigin)
{
    PiecePlay  play(6, 10);
    PieceDraft draft   = domino();
    draft.markCount    = 1;
    draft.marks[1]     = {{3, 4}}; // mark 0 one row lower in direction 1
    draft.rotations[0] = {255};
    play.addPiece(draft);
    ASSERT_TRUE(play.build());
    auto piece = pieceAt(play, 2, 10);
    int  m = 0, dx = 0, dy = 0;
    ASSERT_TRUE(piece->tryRotate(1, m, dx, dy));
    EXPECT_EQ(m, 255);
    EXPECT_EQ(dx, 0); // (0 - 0) - 3 + 3
    EXPECT_EQ(dy, 1); // (0 - 0) - 3 + 4
}

TEST(qePiece, APieceWithoutMarksNeverRotates)
{
    PiecePlay  play(6, 10);
    PieceDraft draft = domino();
    draft.markCount  = 0;
    play.addPiece(draft);
    ASSERT_TRUE(play.build());
    auto piece = pieceAt(play, 2, 10);
    EXPECT_FALSE(piece->rotateRight(nullptr));
    EXPECT_FALSE(piece->rotateLeft(nullptr));
    EXPECT_TRUE(piece->mRotateRightLatch);
    EXPECT_TRUE(piece->mRotateLeftLatch);
    EXPECT_EQ(piece->direction(), 0);
}

TEST(qePiece, StampWritesMinosValueMasksAndFreshFlag)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    ASSERT_TRUE(play.build());
    auto piece = pieceAt(play, 5, 0, 1); // upright at the right edge
    piece->setPosition(5, -1);           // whole row -1: the upper mino lies above the grid
    piece->stamp(nullptr);
    const qeCell* cell = play.match().cellAt(5, 0);
    ASSERT_TRUE(cell->hasMino());
    EXPECT_EQ(cell->mValue, 7);
    EXPECT_TRUE(cell->hasFlag(qeCell::kFresh));
    EXPECT_FALSE(play.match().cellAt(4, 0)->hasMino());
}

TEST(qePiece, AShapeWithoutMinosCountsAsNone)
{
    PiecePlay  play(6, 10);
    PieceDraft empty = domino();
    empty.cells.clear();
    play.addPiece(empty);
    ASSERT_TRUE(play.build());
    auto piece = pieceAt(play, 2, 3);
    EXPECT_FALSE(piece->hasMinos());
    EXPECT_EQ(piece->collide(-100, 100), qePiece::kFree);
    EXPECT_EQ(piece->ghostRow(), 0);
    int ms = 16;
    EXPECT_TRUE(piece->drop(1000, nullptr, ms, qePiece::kGravity)); // lands at once
    EXPECT_EQ(ms, 0);
    EXPECT_FALSE(piece->moveLeft(nullptr, nullptr));
    EXPECT_FALSE(piece->rotateRight(nullptr));
    piece->stamp(nullptr);
    for (int y = 0; y < play.match().height(); ++y)
        for (int x = 0; x < play.match().width(); ++x)
            EXPECT_FALSE(play.match().cellAt(x, y)->hasMino());
    piece->setShape(nullptr);
    EXPECT_EQ(piece->collide(0, 0), qePiece::kFree);
    EXPECT_EQ(piece->lowestRow(), 0);
}

// A deal can empty every cell of a copy while the copy keeps its definition's row masks; the
// piece must still count as one without minos, or it falls for ever.
TEST(qePiece, ADealThatEmptiesEveryCellCountsAsNoMinos)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    qeMino* mino              = static_cast<qeMino*>(play.source().mMinos.first());
    mino->mDealMutationChance = 100; // always mutates
    mino->mDealMutationTarget = 99;  // into a mino that does not exist: an empty cell
    ASSERT_TRUE(play.build());
    auto piece = pieceAt(play, 2, 3);
    ASSERT_NE(piece->shape()->mRowMasks[0], 0);
    EXPECT_FALSE(piece->hasMinos());
    EXPECT_EQ(piece->ghostRow(), 0);
    int ms = 16;
    EXPECT_TRUE(piece->drop(1000, nullptr, ms, qePiece::kGravity));
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(piece->rowMillionths(), 3 * cRow);
}

} // namespace
