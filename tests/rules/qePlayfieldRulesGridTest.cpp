// Tests of the grid operations that read the rule set: joins, mutation, garbage rows from the
// playfield data, layouts, shapes and garbage blocks.
#include "rules/match/qePlayfield.h"

#include "rules/data/qeLayout.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qeRuleSet.h"
#include "tests/rules/RuleDataFixtures.h"
#include "tests/support/PloFieldText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// Field text over the rule set's own minos, keyed by the letter of their id ('A' = 1).
struct RuleMinos {
    qeRuleSet&    rules;
    const qeMino* operator[](char letter) const { return rules.mMinos.find(uint32_t(letter - 'A' + 1)); }
    void          fill(qePlayfield& f, const Rows& rows) const
    {
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) {
                qeCell* cell = f.cellAt(int(x), int(y));
                cell->reset();
                if (rows[y][x] != '.')
                    cell->set((*this)[rows[y][x]], 0);
            }
    }
    Rows rows(const qePlayfield& f) const
    {
        Rows out;
        for (int y = 0; y < f.height(); ++y) {
            std::string row;
            for (int x = 0; x < f.width(); ++x) {
                const uint32_t id = f.cellAt(x, y)->minoId();
                row += id ? char('A' + id - 1) : '.';
            }
            out.push_back(row);
        }
        return out;
    }
};

std::unique_ptr<qePlayfield> fieldFor(qeRuleSet& rules, int width, int height)
{
    rules.mPlayfieldData.mWidth  = width;
    rules.mPlayfieldData.mHeight = height;
    return rules.createPlayfield();
}

} // namespace

TEST(qePlayfieldRulesGrid, JoinsAndSticksComeFromTheRelationTablesForDirtyCellsOnly)
{
    qeRuleSet rules;
    addMino(rules.mMinos, 1, 1u << 0);                         // A: kind bit 0
    addMino(rules.mMinos, 2, 1u << 1);                         // B: kind bit 1
    rules.mMinos.mRelations[0][1] = qeMinoList::kJoinAndStick; // A joins and sticks to B, not back
    rules.mMinos.mRelations[0][0] = qeMinoList::kJoinOnly;     // A joins A
    rules.mMinos.complete();
    auto      f = fieldFor(rules, 3, 2);
    RuleMinos minos{rules};
    minos.fill(*f, {"AB.", "A.."});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            f->cellAt(x, y)->mFlags = qeCell::kDirty;
    f->cellAt(2, 0)->mFlags    = 0; // not dirty: left alone
    f->cellAt(2, 0)->mJoinMask = 0x77;
    f->updateJoins();

    struct Expect {
        int     x, y;
        uint8_t join, stick;
    };
    const Expect expected[] = {
        {0, 0, qeCell::kEast | qeCell::kSouth, qeCell::kEast},
        {1, 0, 0, 0},
        {0, 1, qeCell::kNorth | qeCell::kNorthEast, qeCell::kNorthEast},
        {1, 1, 0, 0},
        {2, 1, 0, 0},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(f->cellAt(e.x, e.y)->mJoinMask, e.join) << e.x << "," << e.y;
        EXPECT_EQ(f->cellAt(e.x, e.y)->mStickMask, e.stick) << e.x << "," << e.y;
        EXPECT_FALSE(f->cellAt(e.x, e.y)->hasFlag(qeCell::kDirty));
    }
    EXPECT_EQ(f->cellAt(2, 0)->mJoinMask, 0x77);

    // With equal values required for joining, A no longer joins the B of another value, but
    // still sticks to it.
    rules.mMinos.mJoinNeedsEqual = true;
    f->cellAt(0, 0)->mValue      = 1;
    f->cellAt(1, 0)->mValue      = 2;
    f->cellAt(0, 1)->mValue      = 1;
    f->cellAt(0, 0)->mFlags |= qeCell::kDirty;
    f->updateJoins();
    EXPECT_EQ(f->cellAt(0, 0)->mJoinMask, qeCell::kSouth);
    EXPECT_EQ(f->cellAt(0, 0)->mStickMask, qeCell::kEast);
}

TEST(qePlayfieldRulesGrid, MutationTakesTheTargetMinoOrKeepsTheCellsOwn)
{
    qeRuleSet rules;
    addMino(rules.mMinos, 1)->mMutateTarget = 2; // A turns into B
    addMino(rules.mMinos, 2);
    addMino(rules.mMinos, 3)->mMutateTarget = 99; // C names no mino
    rules.mMinos.complete();
    auto      f = fieldFor(rules, 3, 3);
    RuleMinos minos{rules};
    minos.fill(*f, {"...", ".A.", "..C"});
    f->cellAt(1, 1)->mJoinMask = 0xFF;

    f->mutateCell(1, 1, 9);
    EXPECT_EQ(minos.rows(*f), (Rows{"...", ".B.", "..C"}));
    EXPECT_EQ(f->cellAt(1, 1)->mValue, 9);
    EXPECT_EQ(f->cellAt(1, 1)->mJoinMask, 0);
    EXPECT_EQ(f->cellAt(1, 1)->mStickMask, 0);
    EXPECT_TRUE(f->fieldChanged());
    EXPECT_EQ(PloTestMinos::flagRows(*f, qeCell::kDirty), (Rows{"###", "###", "###"}));

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            f->cellAt(x, y)->mFlags = 0;
    f->clearFieldChanged();
    f->mutateCell(2, 2, 4);
    EXPECT_EQ(minos.rows(*f)[2], "..C");
    EXPECT_EQ(f->cellAt(2, 2)->mValue, 4);
    EXPECT_EQ(f->cellAt(2, 2)->mJoinMask, 1);
    EXPECT_FALSE(f->fieldChanged());
    EXPECT_EQ(PloTestMinos::flagRows(*f, qeCell::kDirty), (Rows{"...", "...", "..."}));

    // An empty cell has no mino to read a target from: nothing happens.
    f->mutateCell(0, 0, 4);
    EXPECT_EQ(f->cellAt(0, 0)->mValue, 0);
    EXPECT_FALSE(f->fieldChanged());
}

TEST(qePlayfieldRulesGrid, PrepareGarbageFillsBothMinosByTheirCountExpressions)
{
    qeRuleSet rules;
    addMino(rules.mMinos, 1);
    addMino(rules.mMinos, 2);
    rules.mMinos.complete();
    rules.mPlayfieldData.mGarbage1Mino = 1;
    rules.mPlayfieldData.mGarbage1Count.compileText("3.9"); // truncated to 3
    rules.mPlayfieldData.mGarbage2Mino = 2;
    rules.mPlayfieldData.mGarbage2Count.compileText("1");
    auto f = fieldFor(rules, 5, 4);
    f->seedRandom(0x0042);
    f->prepareGarbage();
    std::string row;
    for (int x = 0; x < 5; ++x) {
        const qeMino* m = f->garbageTemplate(x);
        row += m ? char('A' + m->id() - 1) : '.';
    }
    EXPECT_EQ(row, "AA.BA"); // tests/tools/garbage_template.py
}

TEST(qePlayfieldRulesGrid, PrepareGarbageCountsBeyondTheIntegerRangeSaturate)
{
    // A count from the rule file that does not fit 32 bits still truncates toward zero: a huge
    // count fills every column, a hugely negative one fills none.
    struct Case {
        const char* count;
        const char* row;
    };
    for (const Case& c : {Case{"3000000000", "AAAAA"}, Case{"0-3000000000", "....."}}) {
        qeRuleSet rules;
        addMino(rules.mMinos, 1);
        rules.mMinos.complete();
        rules.mPlayfieldData.mGarbage1Mino = 1;
        rules.mPlayfieldData.mGarbage1Count.compileText(c.count);
        auto f = fieldFor(rules, 5, 4);
        f->seedRandom(0x0042);
        f->prepareGarbage();
        std::string row;
        for (int x = 0; x < 5; ++x)
            row += f->garbageTemplate(x) ? 'A' : '.';
        EXPECT_EQ(row, c.row) << c.count;
    }
}

TEST(qePlayfieldRulesGrid, LayoutsCopyMatchingCellsAndAlwaysReplaceTheQueue)
{
    qeRuleSet rules;
    addMino(rules.mMinos, 1);
    addMino(rules.mMinos, 2);
    rules.mMinos.complete();
    auto addLayout = [&](uint32_t id, uint32_t w, uint32_t h) {
        auto* layout = new qeLayout;
        layout->setId(id);
        layout->mWidth  = w;
        layout->mHeight = h;
        layout->mCells.resize(size_t(w) * h);
        layout->mCells[0] = {rules.mMinos.find(2), 7, qeCell::kMark | qeCell::kAnimating, 0x10, 0x40};
        for (uint32_t piece : {4u, 5u}) {
            auto copy = pieceWith(rules.mMinos.find(1), {{3, 3}});
            copy->setId(piece);
            layout->mPieces.push_back(std::move(copy));
        }
        rules.mLayouts.append(layout);
    };
    addLayout(1, 2, 2);
    addLayout(2, 3, 2);
    auto      f = fieldFor(rules, 2, 2);
    RuleMinos minos{rules};
    minos.fill(*f, {".A", "AA"});
    auto queueIds = [&] {
        std::string s;
        for (int k = 0; k < f->queue().count(); ++k)
            s += char('0' + f->queue().peek(k)->id());
        return s;
    };

    f->applyLayout(2); // size differs: the cells stay, the queue is replaced
    EXPECT_EQ(minos.rows(*f), (Rows{".A", "AA"}));
    EXPECT_EQ(queueIds(), "45");

    f->applyLayout(1);
    EXPECT_EQ(minos.rows(*f), (Rows{"B.", ".."}));
    const qeCell& c = *f->cellAt(0, 0);
    EXPECT_EQ(c.mValue, 7);
    EXPECT_EQ(c.mFlags, qeCell::kMark); // no animation, so no animating flag
    EXPECT_EQ(c.mJoinMask, 0x10);
    EXPECT_EQ(c.mStickMask, 0x40);
    EXPECT_EQ(queueIds(), "45");

    f->applyLayout(3); // no such layout
    EXPECT_EQ(minos.rows(*f), (Rows{"B.", ".."}));
}

TEST(qePlayfieldRulesGrid, ShapesStampTheCoveredCellsInsideTheField)
{
    qeRuleSet rules;
    addMino(rules.mMinos, 1);
    addMino(rules.mMinos, 2);
    rules.mMinos.complete();
    auto      f = fieldFor(rules, 4, 4);
    RuleMinos minos{rules};
    qeShape   shape; // an L of three cells, anchored on its corner
    shape.mStamp[0][0] = shape.mStamp[1][0] = shape.mStamp[1][1] = true;
    shape.mAnchorColumn                                          = 0;
    shape.mAnchorRow                                             = 1;

    f->stampShape(shape, 0, 1, qeCell::kKilled);
    EXPECT_EQ(PloTestMinos::flagRows(*f, qeCell::kKilled), (Rows{"#...", "##..", "....", "...."}));
    f->stampShape(shape, 3, 0, qeCell::kMark2); // hangs out above and to the right
    EXPECT_EQ(PloTestMinos::flagRows(*f, qeCell::kMark2), (Rows{"...#", "....", "....", "...."}));

    EXPECT_EQ(f->shapeFilled(shape, 1, 3), 0);
    f->setMinosUsingShape(shape, 1, 3, minos['B'], 5, 0, 0);
    EXPECT_EQ(minos.rows(*f), (Rows{"....", "....", ".B..", ".BB."}));
    EXPECT_TRUE(f->fieldChanged());
    EXPECT_EQ(f->shapeFilled(shape, 1, 3), 1);
    f->setCell(3, 2, minos['A'], 0, 0, 0);
    f->setCell(3, 3, minos['A'], 0, 0, 0);
    EXPECT_EQ(f->shapeFilled(shape, 3, 3), -1); // covered inside cells are full, one lies outside
}

TEST(qePlayfieldRulesGrid, AGarbageBlockIsPushedInFromBelow)
{
    qeRuleSet rules;
    addMino(rules.mMinos, 1);
    addMino(rules.mMinos, 7);
    rules.mMinos.complete();
    auto      f = fieldFor(rules, 4, 6);
    RuleMinos minos{rules};
    minos.fill(*f, {"....", "....", "....", "....", "....", "A..A"});
    qeTrash block;
    block.mWidth  = 3; // narrower than the field: the last column is emptied
    block.mHeight = 2;
    block.mCells  = {minos['G'], nullptr, minos['G'], nullptr, minos['G'], minos['G']};
    f->clearFieldChanged();
    f->insertGarbageBlock(block);
    EXPECT_EQ(minos.rows(*f), (Rows{"....", "....", "....", "A..A", "G.G.", ".GG."}));
    EXPECT_TRUE(f->fieldChanged());
}
