// Shape stamps, garbage-block insertion and sequences over a small stand-in field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/data/qeSequence.h"
#include "rules/data/qeShape.h"
#include "rules/data/qeTrash.h"
#include "tests/rules/RuleDataFixtures.h"

namespace {

// Just enough of a grid for the hooks: minos by cell, row 0 at the top, and a log of calls.
struct SmallField {
    SmallField(int w, int h) : widthCells(w), heightCells(h), cells(size_t(w) * h, nullptr) {}
    int            width() const { return widthCells; }
    const qeMino*& at(int x, int y) { return cells[size_t(y) * widthCells + x]; }
    int            pushUp()
    {
        log += "push;";
        for (int y = 1; y < heightCells; ++y)
            for (int x = 0; x < widthCells; ++x)
                at(x, y - 1) = at(x, y);
        for (int x = 0; x < widthCells; ++x)
            at(x, heightCells - 1) = nullptr;
        return heightCells - 1;
    }
    void setCell(int x, int y, const qeMino* mino, uint32_t value, uint8_t stick, uint8_t join)
    {
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(stick, 0);
        EXPECT_EQ(join, 0);
        at(x, y) = mino;
    }
    void killCell(int x, int y) { at(x, y) = nullptr; }

    int                        widthCells;
    int                        heightCells;
    std::vector<const qeMino*> cells;
    std::string                log;
};

TEST(qeTrash, InsertsRowZeroFirstSoTheLastRowEndsAtTheBottom)
{
    qeMinoList    minos;
    const qeMino* grey = addMino(minos, 1);
    const qeMino* dark = addMino(minos, 2);
    qeTrash       block;
    block.mWidth  = 3; // narrower than the field: the other columns come in empty
    block.mHeight = 2;
    block.mCells  = {grey, nullptr, grey, dark, dark, nullptr};
    SmallField field(4, 40);
    field.at(3, 39) = dark; // pushed up out of the way, not overwritten
    block.insert(field);
    EXPECT_EQ(field.log, "push;push;");
    const qeMino* row38[] = {grey, nullptr, grey, nullptr};
    const qeMino* row39[] = {dark, dark, nullptr, nullptr};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(field.at(x, 38), row38[x]) << x;
        EXPECT_EQ(field.at(x, 39), row39[x]) << x;
    }
    EXPECT_EQ(field.at(3, 37), dark);
    EXPECT_EQ(block.minoAt(3, 0), nullptr);
    EXPECT_EQ(block.minoAt(0, -1), nullptr);
}

TEST(qeShape, StampsCoverOnlyCellsInsideTheField)
{
    qeShape shape;
    shape.mStamp[0][0]  = true; // a 2 x 2 square anchored at its lower right cell
    shape.mStamp[0][1]  = true;
    shape.mStamp[1][0]  = true;
    shape.mStamp[1][1]  = true;
    shape.mAnchorColumn = 1;
    shape.mAnchorRow    = 1;
    std::vector<std::pair<int, int>> covered;
    shape.forEachCovered(0, 5, 4, 6, [&](int x, int y) { covered.push_back({x, y}); });
    EXPECT_EQ(covered, (std::vector<std::pair<int, int>>{{0, 4}, {0, 5}}));

    // Laid at (0, 5): only column 0 of rows 4 and 5 lies inside.
    std::vector<bool> full(24, true);
    auto              hasMino = [&](int x, int y) { return bool(full[size_t(y) * 4 + x]); };
    EXPECT_EQ(shape.filled(0, 5, 4, 6, hasMino), -1);
    EXPECT_EQ(shape.filled(2, 2, 4, 6, hasMino), 1);
    full[size_t(1) * 4 + 0] = false; // (0, 1) empty
    EXPECT_EQ(shape.filled(2, 2, 4, 6, hasMino), 1);
    EXPECT_EQ(shape.filled(1, 2, 4, 6, hasMino), 0);
    EXPECT_EQ(shape.filled(0, 2, 4, 6, hasMino), 0); // an empty cell inside beats hanging outside
}

TEST(qeSequence, NextGivesTheIdsThenZero)
{
    qeSequence sequence;
    sequence.mIds = {7, 3, 7};
    EXPECT_EQ(sequence.next(), 7u);
    EXPECT_EQ(sequence.next(), 3u);
    EXPECT_EQ(sequence.next(), 7u);
    EXPECT_EQ(sequence.next(), 0u);
    EXPECT_EQ(sequence.next(), 0u);
    sequence.rewind();
    EXPECT_EQ(sequence.next(), 7u);
}

} // namespace
