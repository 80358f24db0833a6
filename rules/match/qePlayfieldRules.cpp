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

void qePlayfield::mutateCell(int x, int y, int32_t value) {
    mRedraw |= cRedrawField;
    // An empty cell has no mino whose mutation target could be read: nothing happens.
    if (!inGrid(x, y) || !at(x, y).mMino || !mRules)
        return;
    qeCell& cell = at(x, y);
    const qeMino* target = mRules->mMinos.find(cell.mMino->mMutateTarget);
    if (!target) {
        cell.set(cell.mMino, value);
        return;
    }
    cell.set(target, value);
    cell.mJoinMask = 0;
    cell.mStickMask = 0;
    mFieldChanged = true;
    markDirtyAround(x, y);
}

void qePlayfield::updateJoins() {
    mRedraw |= cRedrawField;
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            if (at(x, y).hasFlag(qeCell::cDirty))
                recomputeJoins(x, y);
}

bool qePlayfield::recomputeJoins(int x, int y) {
    static const int cNeighbour[8][2] = {
        {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    if (!inGrid(x, y))
        return false;
    qeCell& cell = at(x, y);
    uint8_t join = 0, stick = 0;
    if (cell.mMino && mRules) {
        const qeMinoList& minos = mRules->mMinos;
        for (int k = 0; k < 8; ++k) {
            const qeCell* other = cellAt(x + cNeighbour[k][0], y + cNeighbour[k][1]);
            if (!other)
                continue;
            if (minos.joins(cell.mMino, uint32_t(cell.mValue), other->mMino, uint32_t(other->mValue)))
                join |= static_cast<uint8_t>(1u << k);
            if (minos.sticks(cell.mMino, uint32_t(cell.mValue), other->mMino, uint32_t(other->mValue)))
                stick |= static_cast<uint8_t>(1u << k);
        }
    }
    const bool joinChanged = cell.mJoinMask != join;
    cell.mJoinMask = join;
    cell.mStickMask = stick;
    cell.mFlags &= static_cast<uint8_t>(~qeCell::cDirty);
    return joinChanged;
}

void qePlayfield::prepareGarbage() {
    std::fill(mGarbageTemplate.begin(), mGarbageTemplate.end(), nullptr);
    if (!mRules)
        return;
    const qePlayfieldData& data = mRules->mPlayfieldData;
    const int first = qeTruncate(data.mGarbage1Count.evaluate(mContext, 1));
    fillGarbageTemplate(first, mRules->mMinos.find(data.mGarbage1Mino));
    const int second = qeTruncate(data.mGarbage2Count.evaluate(mContext, 1));
    fillGarbageTemplate(second, mRules->mMinos.find(data.mGarbage2Mino));
}

void qePlayfield::applyLayout(uint32_t layoutId) {
    if (!mRules)
        return;
    auto* layout = mRules->mLayouts.findById<qeLayout>(layoutId);
    if (!layout)
        return;
    mRedraw |= cRedrawField;
    if (static_cast<int>(layout->mWidth) == mWidth && static_cast<int>(layout->mHeight) == mHeight)
        for (size_t k = 0; k < mCells.size() && k < layout->mCells.size(); ++k) {
            const qeLayout::Cell& stored = layout->mCells[k];
            qeCell from;
            from.mMino = stored.mino;
            from.mValue = static_cast<int32_t>(stored.value);
            from.mJoinMask = stored.joinMask;
            from.mStickMask = stored.stickMask;
            from.mFlags = stored.flags;
            mCells[k].copyFrom(from);
        }
    mQueue->clearEntries();
    for (const auto& piece : layout->mPieces)
        mQueue->appendEntry(mQueue->makeShape(piece.get()));
}

void qePlayfield::stampShape(const qeShape& shape, int px, int py, uint8_t flag) {
    mRedraw |= cRedrawField;
    shape.forEachCovered(px, py, mWidth, mHeight, [&](int x, int y) { at(x, y).mFlags |= flag; });
}

void qePlayfield::setMinosUsingShape(const qeShape& shape, int px, int py, const qeMino* mino,
                                     int32_t value, uint8_t stickMask, uint8_t joinMask) {
    shape.forEachCovered(px, py, mWidth, mHeight, [&](int x, int y) {
        setCell(x, y, mino, value, stickMask, joinMask);
    });
}

int qePlayfield::shapeFilled(const qeShape& shape, int px, int py) const {
    return shape.filled(px, py, mWidth, mHeight, [this](int x, int y) { return cellAt(x, y)->mMino != nullptr; });
}

void qePlayfield::insertGarbageBlock(const qeTrash& block) {
    block.insert(*this);
}
