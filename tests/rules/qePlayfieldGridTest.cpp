// Tests of the grid operations on small fields written as text.
#include "rules/match/qePlayfieldGrid.h"
#include "rules/data/qeRandomSource.h"
#include "rules/match/qePlayfield.h"

#include "tests/support/PloFieldText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows             = std::vector<std::string>;
// One unit of row offset. removeRow adds one to each row holding minos that it moves down by a
// row, so cRow and 2 * cRow below mean one and two rows travelled.
constexpr int32_t cRow = qePlayfield::kRowUnit;

// Collects the offsets from the top row down, so that one comparison covers the whole field and a
// failure prints every row's offset.
std::vector<int32_t> offsets(const qePlayfield& f)
{
    std::vector<int32_t> out;
    for (int y = 0; y < f.height(); ++y)
        out.push_back(f.rowOffset(y));
    return out;
}

// Writes the mask straight into the cell and so bypasses setCell, which would also mark neighbours
// dirty. The position must lie inside the grid, because cellAt answers null outside it and the
// result is dereferenced here.
void setStick(qePlayfield& f, int x, int y, uint8_t mask)
{
    f.cellAt(x, y)->mStickMask = mask;
}

} // namespace

// On a field 3 wide and 4 high, x = 3 and y = 4 are the first positions past the edges. Besides
// the cells, the line count and the change flag are checked, since a refused removeRow must not
// count a line either.
TEST(qePlayfieldGrid, CellAccessOutsideTheGridIsIgnored)
{
    PloTestMinos minos;
    qePlayfield  f(nullptr, 3, 4, 0);
    EXPECT_EQ(f.cellAt(-1, 0), nullptr);
    EXPECT_EQ(f.cellAt(3, 0), nullptr);
    EXPECT_EQ(f.cellAt(0, 4), nullptr);
    f.setCell(3, 0, minos['A'], 1, 0, 0);
    f.setCell(-1, -1, minos['A'], 1, 0, 0);
    f.killCell(0, 9);
    f.mutateCell(7, 7, 1);
    f.removeRow(-1);
    f.removeRow(4);
    EXPECT_EQ(minos.rows(f), (Rows{"...", "...", "...", "..."}));
    EXPECT_EQ(f.lines(), 0);
    EXPECT_FALSE(f.fieldChanged());
}

// Separates two effects of setCell: the dirty marks, which are made on each call here, and the
// change flag and masks, which move only when the mino or the value differs.
TEST(qePlayfieldGrid, SetCellWithItsOwnMinoAndValueOnlyMarksTheNeighbourhoodDirty)
{
    PloTestMinos minos;
    qePlayfield  f(nullptr, 4, 4, 0);
    f.setCell(0, 0, minos['A'], 5, 0x40, 0x10);
    EXPECT_TRUE(f.fieldChanged());
    EXPECT_EQ(f.cellAt(0, 0)->mStickMask, 0x40);
    EXPECT_EQ(f.cellAt(0, 0)->mJoinMask, 0x10);
    // The dirty area is the 3 by 3 block around the cell, cut off at the field's edge, so a cell
    // in the corner leaves a 2 by 2 block.
    EXPECT_EQ(PloTestMinos::flagRows(f, qeCell::kDirty), (Rows{"##..", "##..", "....", "...."}));

    // The flags are wiped by hand so that the dirty marks seen next can only come from the second
    // setCell.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            f.cellAt(x, y)->mFlags = 0;
    f.clearFieldChanged();
    // The same mino and value 5 with other masks: 0xFF is not stored, so 0x40 and 0x10 survive. A
    // caller that wants to change only the masks can't do it through setCell.
    f.setCell(0, 0, minos['A'], 5, 0xFF, 0xFF);
    EXPECT_FALSE(f.fieldChanged());
    EXPECT_EQ(f.cellAt(0, 0)->mStickMask, 0x40);
    EXPECT_EQ(f.cellAt(0, 0)->mJoinMask, 0x10);
    EXPECT_EQ(PloTestMinos::flagRows(f, qeCell::kDirty), (Rows{"##..", "##..", "....", "...."}));

    f.setCell(0, 0, minos['A'], 6, 0, 0); // a new value is a change
    EXPECT_TRUE(f.fieldChanged());

    f.clearFieldChanged();
    // Killing an empty cell also counts as a change. The expected marks are a union: the 2 by 2
    // corner left by setCell at (0, 0) and the block of columns 1 to 3 and rows 1 to 3 around (2,
    // 2).
    f.killCell(2, 2);
    EXPECT_TRUE(f.fieldChanged());
    EXPECT_EQ(PloTestMinos::flagRows(f, qeCell::kDirty), (Rows{"##..", "####", ".###", ".###"}));
}

// The rows above the removed one move down by one, the top row becomes empty, and the rows below
// stay as they are. Each case runs on a fresh field, so that offsets and line counts don't carry
// over.
TEST(qePlayfieldGrid, RemoveRowMovesRowsDownWithOffsets)
{
    PloTestMinos minos;
    struct Case {
        const char*          name;
        Rows                 before;
        int                  row;
        Rows                 after;
        std::vector<int32_t> offsets;
    };
    // An empty row that moves gets offset 0. In the second case the blank row 1 lands on row 2
    // with 0, while A and BB. arrive on rows 1 and 3 with one unit each. In the last case row 3
    // lies below the removed row and keeps 0.
    const Case cases[] = {
        {"top row", {"A..", "B..", "...", "CCC"}, 0, {"...", "B..", "...", "CCC"}, {0, 0, 0, 0}},
        {"bottom row, gaps above",
         {"A..", "...", "BB.", "CCC"},
         3,
         {"...", "A..", "...", "BB."},
         {0, cRow, 0, cRow}},
        {"bottom row of a full field",
         {"ABC", "DEF", "GHI", "JKL"},
         3,
         {"...", "ABC", "DEF", "GHI"},
         {0, cRow, cRow, cRow}},
        {"middle row", {"A.A", "..B", "CCC", "D.D"}, 2, {"...", "A.A", "..B", "D.D"}, {0, cRow, cRow, 0}},
    };
    for (const Case& c : cases) {
        qePlayfield f(nullptr, 3, 4, 0);
        minos.fill(f, c.before);
        f.removeRow(c.row);
        EXPECT_EQ(minos.rows(f), c.after) << c.name;
        EXPECT_EQ(offsets(f), c.offsets) << c.name;
        // The count is 1 in the cases whose row isn't full too, such as the top row A.., so
        // removeRow leaves it to its caller to decide whether a row is complete.
        EXPECT_EQ(f.lines(), 1) << c.name;
        EXPECT_TRUE(f.fieldChanged()) << c.name;
        // Moved minos carry the animating flag; row r and the row below it are dirty.
        for (int y = 1; y <= c.row; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(f.cellAt(x, y)->hasFlag(qeCell::kAnimating), f.cellAt(x, y)->hasMino())
                    << c.name << " " << x << "," << y;
        for (int x = 0; x < 3; ++x) {
            EXPECT_TRUE(f.cellAt(x, c.row)->hasFlag(qeCell::kDirty)) << c.name;
            // When the bottom row is removed there is no row below it, and cellAt(x, 4) would be
            // null.
            if (c.row + 1 < 4) {
                EXPECT_TRUE(f.cellAt(x, c.row + 1)->hasFlag(qeCell::kDirty)) << c.name;
            }
        }
    }
}

// The first removal brings A to row 1 with one unit, and the second brings it to row 2 with two.
// BB. goes from row 3 in the second removal, and the blank row that replaces it takes offset 0,
// not the one BB. had.
TEST(qePlayfieldGrid, RemovingRowsInTurnAddsUpTheOffsets)
{
    PloTestMinos minos;
    qePlayfield  f(nullptr, 3, 4, 0);
    minos.fill(f, {"A..", "...", "BB.", "CCC"});
    f.removeRow(3);
    f.removeRow(3);
    EXPECT_EQ(minos.rows(f), (Rows{"...", "...", "A..", "..."}));
    EXPECT_EQ(offsets(f), (std::vector<int32_t>{0, 0, 2 * cRow, 0}));
    EXPECT_EQ(f.lines(), 2);
    // Rows count as settled only when no offset is left, so the field stays unsettled here because
    // of row 2 alone.
    EXPECT_FALSE(f.rowsSettled());
    f.clearRowOffsets();
    EXPECT_TRUE(f.rowsSettled());
}

// The top row is pushed out of the field and a blank row enters at the bottom. The change flag
// stays clear, so code that waits for fieldChanged doesn't learn of a push-up.
TEST(qePlayfieldGrid, PushUpMovesEveryRowUpAndEmptiesTheBottom)
{
    PloTestMinos minos;
    qePlayfield  f(nullptr, 3, 4, 0);
    minos.fill(f, {"...", "A..", ".B.", "CCC"});
    // The mark goes on the B at row 2. Finding it at row 1 afterwards shows that the flags move
    // with the mino and don't stay at their position.
    f.cellAt(1, 2)->mFlags = qeCell::kMark;
    EXPECT_EQ(f.pushUp(), 3);
    EXPECT_EQ(minos.rows(f), (Rows{"A..", ".B.", "CCC", "..."}));
    EXPECT_TRUE(f.cellAt(1, 1)->hasFlag(qeCell::kMark)); // whole records move
    EXPECT_FALSE(f.fieldChanged());
}

// Directions are 0 left, 1 right, 2 up and 3 down. A shift loses what crosses the edge and blanks
// the opposite side; a rotation brings it back in there. Row AB.. moved left becomes B... when
// shifted and B..A when rotated.
TEST(qePlayfieldGrid, ShiftAndRotateMoveWholeRecordsInFourDirections)
{
    PloTestMinos minos;
    const Rows   start = {"AB..", "C..D", "....", "E..F"};
    struct Case {
        int  direction;
        Rows shifted;
        Rows rotated;
    };
    const Case cases[] = {
        {0, {"B...", "..D.", "....", "..F."}, {"B..A", "..DC", "....", "..FE"}},
        {1, {".AB.", ".C..", "....", ".E.."}, {".AB.", "DC..", "....", "FE.."}},
        {2, {"C..D", "....", "E..F", "...."}, {"C..D", "....", "E..F", "AB.."}},
        {3, {"....", "AB..", "C..D", "...."}, {"E..F", "AB..", "C..D", "...."}},
    };
    for (const Case& c : cases) {
        qePlayfield shifted(nullptr, 4, 4, 0);
        minos.fill(shifted, start);
        // Flagging B as killed must not alter how it moves: the expected rows are those of an
        // unflagged field.
        shifted.cellAt(1, 0)->mFlags = qeCell::kKilled;
        shifted.shiftField(c.direction);
        EXPECT_EQ(minos.rows(shifted), c.shifted) << c.direction;
        EXPECT_FALSE(shifted.fieldChanged());

        qePlayfield rotated(nullptr, 4, 4, 0);
        minos.fill(rotated, start);
        rotated.rotateField(c.direction);
        EXPECT_EQ(minos.rows(rotated), c.rotated) << c.direction;
    }
    // The killed flag travelled with B's record.
    qePlayfield f(nullptr, 4, 4, 0);
    minos.fill(f, start);
    f.cellAt(1, 0)->mFlags = qeCell::kKilled;
    f.shiftField(0);
    EXPECT_TRUE(f.cellAt(0, 0)->hasFlag(qeCell::kKilled));
    // Only 0 to 3 are directions. Both 4 and -1 must leave the field as the shift to the left made
    // it.
    f.shiftField(4);
    f.rotateField(-1);
    EXPECT_EQ(minos.rows(f), (Rows{"B...", "..D.", "....", "..F."}));
}

TEST(qePlayfieldGrid, WalksFollowStickLinks)
{
    PloTestMinos minos;
    qePlayfield  f(nullptr, 4, 4, 0);
    // A ring of four cells linked east/south/west/north around (1,1)-(2,2).
    minos.fill(f, {"....", ".AA.", ".AA.", "...."});
    // Each link is set from both of its ends, so that the group can be walked from whichever cell
    // the walk starts at. The ring also leads back to its start, so a walk must recognise cells it
    // has already been to or it would not end.
    setStick(f, 1, 1, qeCell::kEast | qeCell::kSouth);
    setStick(f, 2, 1, qeCell::kWest | qeCell::kSouth);
    setStick(f, 1, 2, qeCell::kNorth | qeCell::kEast);
    setStick(f, 2, 2, qeCell::kNorth | qeCell::kWest);
    f.walkMark(2, 2);
    EXPECT_EQ(PloTestMinos::flagRows(f, qeCell::kMark), (Rows{"....", ".##.", ".##.", "...."}));

    // A walk from an empty cell marks that cell only: a reset cell links north-west only.
    f.walkKill(0, 3);
    EXPECT_EQ(PloTestMinos::flagRows(f, qeCell::kKilled), (Rows{"....", "....", "....", "#..."}));
    // The visited flags show the latest walk alone: none is left on the four cells that walkMark
    // went through before.
    EXPECT_EQ(PloTestMinos::flagRows(f, qeCell::kVisited), (Rows{"....", "....", "....", "#..."}));

    // walkSetMino reaches the whole stuck group and nothing else.
    f.walkSetMino(1, 1, minos['B'], 7, 0, 0);
    EXPECT_EQ(minos.rows(f), (Rows{"....", ".BB.", ".BB.", "...."}));
    // The corner diagonally opposite the start has the new value too, so the walk passes on the
    // value along with the mino.
    EXPECT_EQ(f.cellAt(2, 2)->mValue, 7);

    f.clearMarks(true, false);
    EXPECT_EQ(PloTestMinos::flagRows(f, qeCell::kMark), (Rows{"....", "....", "....", "...."}));
}

// The field has 700 * 700 = 490,000 cells in a single chain. A walk that used one stack frame per
// cell could exhaust the stack, so the pending cells have to be kept elsewhere.
TEST(qePlayfieldGrid, WalkOverAHugeRegionNeedsNoDeepRecursion)
{
    PloTestMinos minos;
    const int    w = 700, h = 700;
    qePlayfield  f(nullptr, w, h, 0);
    // A snake through every cell: rows linked east or west, joined at alternate ends, so a
    // recursive walk would go half a million calls deep.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The cells are written directly, because setCell would mark a 3 by 3 block dirty for
            // each of them and adds nothing the walk needs.
            f.cellAt(x, y)->set(minos['A'], 0);
            uint8_t m = 0;
            if (x + 1 < w)
                m |= qeCell::kEast;
            if (x > 0)
                m |= qeCell::kWest;
            // Even rows lead down at the right end and odd rows at the left: (0, 0) to (699, 0),
            // down to (699, 1), back to (0, 1), down to (0, 2). Row 699 is odd, so its cell at x =
            // 0 links out of the field, and the walk must ignore that link.
            if ((y % 2 == 0 && x == w - 1) || (y % 2 == 1 && x == 0))
                m |= qeCell::kSouth;
            setStick(f, x, y, m);
        }
    f.walkKill(0, 0);
    int killed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            killed += f.cellAt(x, y)->hasFlag(qeCell::kKilled);
    EXPECT_EQ(killed, w * h);
}

TEST(qePlayfieldGrid, GarbageTemplateFillsColumnsFromTheMatchGenerator)
{
    PloTestMinos minos;
    // One letter per column, with a dot where the template holds no mino, so that a template reads
    // like a row of a field.
    auto         templateText = [&](const qePlayfield& f) {
        std::string s;
        for (int x = 0; x < f.width(); ++x)
            s += minos.letterOf(f.garbageTemplate(x));
        return s;
    };
    // Expected rows from tests/tools/garbage_template.py.
    qePlayfield f(nullptr, 10, 4, 0);
    f.seedRandom(0x1234);
    // Nine minos in ten columns leave one hole. The calls build on the same template: the next
    // ones fill the hole and then put three B over A, so a fill doesn't look for empty columns
    // only.
    f.fillGarbageTemplate(9, minos['A']);
    EXPECT_EQ(templateText(f), ".AAAAAAAAA");
    f.fillGarbageTemplate(1, minos['A']);
    EXPECT_EQ(templateText(f), "AAAAAAAAAA");
    f.fillGarbageTemplate(3, minos['B']);
    EXPECT_EQ(templateText(f), "AAABBBAAAA");

    qePlayfield g(nullptr, 7, 4, 0);
    // The seed fixes which columns are drawn, so the expected text also pins the number and order
    // of draws. Three A and two B in seven columns leave two holes.
    g.seedRandom(0x0001);
    g.fillGarbageTemplate(3, minos['A']);
    g.fillGarbageTemplate(2, minos['B']);
    EXPECT_EQ(templateText(g), ".AABB.A");

    // No draws: a count below 1, no mino, or a count covering the width.
    qePlayfield h(nullptr, 5, 4, 0);
    h.seedRandom(7);
    h.fillGarbageTemplate(0, minos['A']);
    h.fillGarbageTemplate(3, nullptr);
    h.fillGarbageTemplate(5, minos['C']);
    EXPECT_EQ(templateText(h), "CCCCC");
    // Seeded like h but never filled. If one of the three fills above had drawn a number, the next
    // numbers of the two matches would come from different places in the sequence.
    qePlayfield fresh(nullptr, 5, 4, 0);
    fresh.seedRandom(7);
    EXPECT_EQ(h.nextRandom(), fresh.nextRandom());

    // A field without columns never divides by its width.
    qePlayfield empty(nullptr, 0, 4, 0);
    empty.fillGarbageTemplate(3, minos['A']);
}

// Inserting a row pushes the field up and writes the template into the bottom row, which is why
// AB.. is expected on row 2 afterwards.
TEST(qePlayfieldGrid, GarbageRowComesInAtTheBottomWithItsHoles)
{
    PloTestMinos minos;
    qePlayfield  f(nullptr, 4, 4, 0);
    minos.fill(f, {"....", "....", "....", "AB.."});
    f.seedRandom(0x1234);
    f.fillGarbageTemplate(3, minos['G']);
    // Cleared just before the insertion, so that the check further down speaks for
    // insertGarbageRow alone.
    f.clearFieldChanged();
    f.insertGarbageRow();
    const Rows rows = minos.rows(f);
    EXPECT_EQ(rows[2], "AB..");
    // Counts the filled columns without asking where the hole is, so this test doesn't depend on
    // which columns the generator chose.
    int filled = 0;
    for (char c : rows[3])
        filled += (c == 'G');
    EXPECT_EQ(filled, 3);
    EXPECT_FALSE(f.fieldChanged());
    EXPECT_EQ(f.garbageRowsPushed(), 0); // the count flag is clear
    f.setCountGarbageRows(true);
    // Two rows have come in by now, but only this one is counted: setting the flag doesn't count
    // earlier rows after the fact.
    f.insertGarbageRow();
    EXPECT_EQ(f.garbageRowsPushed(), 1);
}

// The valid indexes are 0 to 99. Index 100 is the first one past the end, and 1 << 30 would reach
// far outside the array if the range weren't checked before the access.
TEST(qePlayfieldGrid, DArraysReadZeroAndIgnoreWritesOutsideTheirRange)
{
    qePlayfield f(nullptr, 2, 2, 0);
    struct {
        int   index;
        float write;
        float read;
    } cases[] = {
        {0, 1.5f, 1.5f}, {99, 2.0f, 2.0f}, {100, 3.0f, 0.0f}, {-1, 4.0f, 0.0f}, {1 << 30, 5.0f, 0.0f},
    };
    for (const auto& c : cases) {
        f.setD(c.index, c.write);
        EXPECT_EQ(f.getD(c.index), c.read) << c.index;
        f.setPhaseD(c.index, c.write);
        EXPECT_EQ(f.getPhaseD(c.index), c.read) << c.index;
        f.setClientD(c.index, c.write);
        // On this match, which was never started, client d reads 0 even at the valid indexes 0 and
        // 99 right after a write.
        EXPECT_EQ(f.getClientD(c.index), 0.0f) << c.index;
    }
    // A null array reads as zero, and the write after it only has to return.
    EXPECT_EQ(qeDArray::read(nullptr, 3), 0.0f);
    qeDArray::write(nullptr, 3, 1.0f);
}

namespace {

// Draws from a generator of the test's own.
class TestRandom : public qeRandomSource {
public:
    // Holds the engine by reference, so that the grid's draws and the test's own choices come from
    // one sequence. The engine must outlive this object.
    explicit TestRandom(std::mt19937& engine) : mEngine(engine) {}
    // Answers 0 to 2047. Taking the remainder of the unsigned value before the cast keeps the
    // result from being negative.
    int nextRandom() override { return int(mEngine() % 2048); }

private:
    std::mt19937& mEngine;
};

// The rows that hold a cell that is not blank, which the walks must not pass over.
std::string rowsNotBlank(const qePlayfieldGrid& grid)
{
    std::string rows;
    for (int y = 0; y < grid.height(); ++y) {
        bool blank = true;
        for (int x = 0; x < grid.width(); ++x)
            blank = blank && std::as_const(grid).cellAt(x, y)->isBlank();
        rows += blank ? '.' : '#';
    }
    return rows;
}

// Uses the same two characters as rowsNotBlank, so that the two texts can be compared row by row.
std::string rowsInUse(const qePlayfieldGrid& grid)
{
    std::string rows;
    for (int y = 0; y < grid.height(); ++y)
        rows += grid.rowInUse(y) ? '#' : '.';
    return rows;
}

// Every row that holds a cell that is not blank is in use.
::testing::AssertionResult coversEveryCell(const qePlayfieldGrid& grid)
{
    // The check goes one way only. A blank row that is still in use merely costs a walk some time,
    // while a row that holds something and is not in use would be passed over.
    const std::string held = rowsNotBlank(grid), used = rowsInUse(grid);
    for (size_t y = 0; y < held.size(); ++y)
        if (held[y] == '#' && used[y] != '#')
            return ::testing::AssertionFailure() << "rows held " << held << ", in use " << used;
    return ::testing::AssertionSuccess();
}

} // namespace

// Random changes through every operation of the grid, and through cells visited by a walk: a
// row that holds anything stays in use, and the walks take emptied rows out of use again.
TEST(qePlayfieldGrid, RowsInUseCoverEveryCellThatIsNotBlank)
{
    PloTestMinos    minos;
    std::mt19937    engine(7);
    TestRandom      random(engine);
    qePlayfieldGrid grid(6, 9);
    EXPECT_EQ(rowsInUse(grid), ".........");
    // Gives 0 to n - 1, so n must be at least 1.
    auto pick             = [&](int n) { return int(engine() % uint32_t(n)); };
    // For a width of 6 this gives -1 to 6, so the columns just outside on both sides come up along
    // with the valid ones.
    auto x                = [&] { return pick(grid.width() + 2) - 1; }; // now and then outside
    auto y                = [&] { return pick(grid.height() + 2) - 1; };
    int  unusedAfterWalks = 0;
    for (int step = 0; step < 20000; ++step) {
        // Values 0 to 12 have cases of their own and 13 goes to default, so about one step in 14
        // is a walk, some 1,400 in the whole run.
        const int what = pick(14);
        SCOPED_TRACE(what);
        switch (what) {
        case 0:
        case 1:
            // The compiler chooses the order in which the arguments draw their numbers, so another
            // compiler may run a different sequence and fail at a different step.
            grid.setCell(x(), y(), minos[char('A' + pick(3))], pick(3), uint8_t(engine()), uint8_t(engine()));
            break;
        case 2:
        case 3:
            grid.killCell(x(), y());
            break;
        case 4:
            grid.markDirtyAround(x(), y());
            break;
        case 5:
            grid.walkFlag(x(), y(), uint8_t(1u << pick(8)));
            break;
        case 6:
            grid.removeRow(y());
            break;
        case 7:
            grid.liftCells();
            break;
        case 8:
            grid.moveField(pick(4), pick(2) == 0);
            break;
        case 9:
            grid.clearGarbageTemplate();
            // At most five of the six columns are filled, and none when pick gives 0, so a blank
            // garbage row is tried as well.
            grid.fillGarbageTemplate(pick(grid.width()), minos['G'], random);
            grid.placeGarbageRow(y());
            break;
        case 10:
            // The flag is written through a plain pointer, which the grid can't notice. The row
            // must therefore be in use from the moment cellAt hands out a cell that can be
            // changed.
            if (qeCell* cell = grid.cellAt(x(), y()))
                cell->mFlags |= uint8_t(1u << pick(8));
            break;
        case 11:
            grid.clearFlags(uint8_t(engine()));
            break;
        case 12:
            grid.updateJoins(nullptr);
            break;
        default: {
            // A walk whose visits change cells behind it, beside it and ahead of it; a blank
            // cell visited is one the full walk would have passed too.
            const uint32_t seen = engine() % 4;
            // Depending on seen, a visit kills its own cell, sets a cell anywhere, marks a cell
            // anywhere, or does none of these. A row can so gain a cell after the walk has passed
            // it and must not be taken out of use then.
            grid.forEachCellInUse([&](qeCell& cell, int cx, int cy) {
                if (cell.isBlank())
                    return;
                if (seen == 0 && pick(8) == 0)
                    grid.killCell(cx, cy);
                else if (seen == 1 && pick(8) == 0)
                    grid.setCell(x(), y(), minos['B'], 0, 0, 0);
                else if (seen == 2 && pick(8) == 0)
                    if (qeCell* other = grid.cellAt(x(), y()))
                        other->mFlags |= qeCell::kMark;
                // Clearing the flags can leave a cell without a mino blank, which lets the walk
                // find rows it can take out of use.
                cell.mFlags = 0;
            });
            const std::string used = rowsInUse(grid);
            unusedAfterWalks += int(std::count(used.begin(), used.end(), '.'));
            break;
        }
        }
        // An assertion that ends the test at the first bad step, since the steps after it would
        // only repeat the same failure.
        ASSERT_TRUE(coversEveryCell(grid)) << "after step " << step;
        // Resets the grid about once in 50 steps, so that rows keep becoming empty and the run
        // doesn't settle on a full field.
        if (pick(50) == 0)
            grid.resetCells();
    }
    EXPECT_GT(unusedAfterWalks, 1000) << "walks never took a row out of use";

    // Rows without cells: in use once touched, walked without a cell to visit.
    qePlayfieldGrid narrow(0, 3);
    // With no columns even x = 0 lies outside, yet the rows around row 1, which are 0 to 2, may be
    // touched. Later walks must cope with rows that have no cells and leave all three out of use.
    narrow.markDirtyAround(0, 1);
    narrow.clearFlags(0xFF);
    int visits = 0;
    narrow.forEachCellInUse([&](qeCell&, int, int) { ++visits; });
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(rowsInUse(narrow), "...");
}
