// qePlayfield: the grid operations that read the rule set: joins, mutation, garbage, layouts,
// shapes and garbage blocks.
#include "rules/match/qePlayfield.h"

#include "rules/data/qeLayout.h"
#include "rules/data/qePlomirino.h"
#include "rules/data/qeShape.h"
#include "rules/data/qeTrash.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qeRuleSet.h"

// Runs grid operations with the mino list, garbage counts and layouts of the rule set, and raises
// the redraw and field-changed flags, which the grid does not keep. Without rules the mino list is
// null, the garbage template is only emptied, and a mutation or layout changes no cell.
const qeMinoList* qePlayfield::minos() const
{
    return mRules ? &mRules->mMinos : nullptr;
}

void qePlayfield::mutateCell(int x, int y, int32_t value)
{
    mRedraw |= kRedrawField;
    // The redraw flag goes up on every call, but the field counts as changed only when the cell's
    // mino did, not when just its value was set.
    if (mRules && mGrid.mutateCell(x, y, value, mRules->mMinos))
        mFieldChanged = true;
}

void qePlayfield::updateJoins()
{
    mRedraw |= kRedrawField;
    mGrid.updateJoins(minos());
}

bool qePlayfield::recomputeJoins(int x, int y)
{
    return mGrid.recomputeJoins(x, y, minos());
}

void qePlayfield::prepareGarbage()
{
    mGrid.clearGarbageTemplate();
    if (!mRules)
        return;
    const qePlayfieldData& data  = mRules->mPlayfieldData;
    const int              first = qeTruncate(data.mGarbage1Count.evaluate(mContext, 1));
    fillGarbageTemplate(first, mRules->mMinos.find(data.mGarbage1Mino));
    // Evaluated after the first fill: the expression may draw random numbers and the fill draws
    // its columns, so another order would change which draw each one gets.
    const int second = qeTruncate(data.mGarbage2Count.evaluate(mContext, 1));
    fillGarbageTemplate(second, mRules->mMinos.find(data.mGarbage2Mino));
}

void qePlayfield::applyLayout(uint32_t layoutId)
{
    if (!mRules)
        return;
    auto* layout = mRules->mLayouts.findById<qeLayout>(layoutId);
    if (!layout)
        return;
    mRedraw |= kRedrawField;
    mGrid.copyLayoutCells(*layout);
    // The queue is replaced even when the layout's size differs from the grid's and no cells are
    // copied.
    mQueue->clearEntries();
    for (const auto& piece : layout->mPieces)
        mQueue->appendEntry(mQueue->makeShape(piece.get()));
}

void qePlayfield::stampShape(const qeShape& shape, int px, int py, uint8_t flag)
{
    mRedraw |= kRedrawField;
    mGrid.stampShape(shape, px, py, flag);
}

void qePlayfield::setMinosUsingShape(const qeShape& shape, int px, int py, const qeMino* mino, int32_t value,
                                     uint8_t stickMask, uint8_t joinMask)
{
    shape.forEachCovered(px, py, width(), height(),
                         [&](int x, int y) { setCell(x, y, mino, value, stickMask, joinMask); });
}

void qePlayfield::insertGarbageBlock(const qeTrash& block)
{
    block.insert(*this);
}
