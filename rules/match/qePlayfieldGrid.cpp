// qePlayfield: the grid operations that need nothing of the rule set.
#include "rules/match/qePlayfield.h"

#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"

#include <algorithm>
#include <limits>

qeCell* qePlayfield::cellAt(int x, int y) {
    return inGrid(x, y) ? &at(x, y) : nullptr;
}

const qeCell* qePlayfield::cellAt(int x, int y) const {
    return inGrid(x, y) ? &mCells[static_cast<size_t>(y) * mWidth + x] : nullptr;
}

void qePlayfield::markDirtyAround(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (inGrid(x + dx, y + dy))
                at(x + dx, y + dy).mFlags |= qeCell::cDirty;
}

void qePlayfield::setCell(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask, uint8_t joinMask) {
    if (!inGrid(x, y))
        return;
    mRedraw |= cRedrawField;
    qeCell& cell = at(x, y);
    if (cell.mMino != mino || cell.mValue != value) {
        cell.set(mino, value);
        cell.mStickMask = stickMask;
        cell.mJoinMask = joinMask;
        mFieldChanged = true;
    }
    markDirtyAround(x, y);
}

void qePlayfield::killCell(int x, int y) {
    if (!inGrid(x, y))
        return;
    mRedraw |= cRedrawField;
    at(x, y).reset();
    markDirtyAround(x, y);
    mFieldChanged = true;
}

void qePlayfield::clearFlags(uint8_t flags) {
    for (qeCell& cell : mCells)
        cell.mFlags &= static_cast<uint8_t>(~flags);
    mRedraw |= cRedrawField;
}

void qePlayfield::clearVisited() { clearFlags(qeCell::cVisited); }
void qePlayfield::clearMatched() { clearFlags(qeCell::cMatched); }
void qePlayfield::clearFresh() { clearFlags(qeCell::cFresh); }

void qePlayfield::clearMarks(bool mark, bool mark2) {
    clearFlags(static_cast<uint8_t>((mark ? qeCell::cMark : 0) | (mark2 ? qeCell::cMark2 : 0)));
}

// The stick walk, with an explicit stack so that a large connected region cannot run the
// call stack deep. Each cell's links are pushed in reverse (east, west, south, north), so
// cells are visited in the same order as a walk that follows north, then south, then west
// recursively and then carries on east.
template <typename Action>
void qePlayfield::walk(int x, int y, Action action) {
    mWalkStack.clear();
    mWalkStack.emplace_back(x, y);
    while (!mWalkStack.empty()) {
        const auto [cx, cy] = mWalkStack.back();
        mWalkStack.pop_back();
        if (!inGrid(cx, cy))
            continue;
        qeCell& cell = at(cx, cy);
        if (cell.hasFlag(qeCell::cVisited))
            continue;
        cell.mFlags |= qeCell::cVisited;
        const uint8_t mask = cell.mStickMask;
        action(cx, cy, cell);
        if (mask & qeCell::cEast)  mWalkStack.emplace_back(cx + 1, cy);
        if (mask & qeCell::cWest)  mWalkStack.emplace_back(cx - 1, cy);
        if (mask & qeCell::cSouth) mWalkStack.emplace_back(cx, cy + 1);
        if (mask & qeCell::cNorth) mWalkStack.emplace_back(cx, cy - 1);
    }
    mRedraw |= cRedrawField;
}

void qePlayfield::walkFlag(int x, int y, uint8_t flag) {
    clearVisited();
    walk(x, y, [flag](int, int, qeCell& cell) { cell.mFlags |= flag; });
}

void qePlayfield::walkSetMino(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask, uint8_t joinMask) {
    clearVisited();
    walk(x, y, [&](int cx, int cy, qeCell&) { setCell(cx, cy, mino, value, stickMask, joinMask); });
}

void qePlayfield::resetCells() {
    for (qeCell& cell : mCells)
        cell.reset();
    mRedraw |= cRedrawField;
}

namespace {

int32_t raisedOffset(int32_t offset) {
    const int64_t raised = static_cast<int64_t>(offset) + qePlayfield::cRowUnit;
    return static_cast<int32_t>(std::min<int64_t>(raised, std::numeric_limits<int32_t>::max()));
}

} // namespace

void qePlayfield::removeRow(int row) {
    if (row < 0 || row >= mHeight)
        return;
    mRedraw |= cRedrawField;
    for (int k = row; k >= 1; --k)
        mRowOffsets[k] = mRowOffsets[k - 1];
    mRowOffsets[0] = 0;
    for (int y = row - 1; y >= 0; --y) {
        bool heldMino = false;
        for (int x = 0; x < mWidth; ++x) {
            const qeCell& from = at(x, y);
            qeCell& to = at(x, y + 1);
            if (from.mMino) {
                to.copyFrom(from);
                to.mFlags |= qeCell::cAnimating;
                heldMino = true;
            } else {
                to.reset();
            }
        }
        if (heldMino)
            mRowOffsets[y + 1] = raisedOffset(mRowOffsets[y + 1]);
    }
    for (int x = 0; x < mWidth; ++x)
        at(x, 0).reset();
    if (mWidth >= 1) {
        for (int x = 0; x < mWidth; ++x)
            at(x, row).mFlags |= qeCell::cDirty;
        if (row + 1 < mHeight)
            for (int x = 0; x < mWidth; ++x)
                at(x, row + 1).mFlags |= qeCell::cDirty;
    }
    mLines += 1;
    mFieldChanged = true;
}

int qePlayfield::pushUp() {
    mRedraw |= cRedrawField;
    if (mHeight < 1)
        return -1;
    bool topHeldMino = false;
    for (int x = 0; x < mWidth; ++x)
        topHeldMino = topHeldMino || at(x, 0).mMino;
    if (topHeldMino)
        runTopOutScript();
    for (int y = 1; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            at(x, y - 1) = at(x, y);
    for (int x = 0; x < mWidth; ++x)
        at(x, mHeight - 1).reset();
    if ((mPhaseId == cPhaseFalling || mPhaseId == cPhaseLock) && mPlayer && mPlayer->activePiece()) {
        qePiece* piece = mPlayer->activePiece();
        piece->setPosition(piece->column(), piece->rowMillionths() - cRowUnit);
    }
    if (mPhaseId == cPhaseEliminate) {
        for (int y = 1; y < mHeight; ++y)
            mRowOffsets[y - 1] = mRowOffsets[y];
        mRowOffsets[mHeight - 1] = 0;
    }
    return mHeight - 1;
}

void qePlayfield::fillGarbageTemplate(int count, const qeMino* mino) {
    if (count < 1 || !mino)
        return;
    // This test comes before any modulo by the width, so a field of width 0 never divides.
    if (count >= mWidth) {
        std::fill(mGarbageTemplate.begin(), mGarbageTemplate.end(), mino);
        return;
    }
    int empty = static_cast<int>(std::count(mGarbageTemplate.begin(), mGarbageTemplate.end(), nullptr));
    int p = 0;
    for (int n = 0; n < count; ++n) {
        p = (p + nextRandom() % mWidth) % mWidth;
        if (empty > 0) {
            while (mGarbageTemplate[p])
                p = (p + 1) % mWidth;
        } else {
            int tries = 0;
            while (mGarbageTemplate[p] == mino && tries < mWidth) {
                p = (p + 1) % mWidth;
                ++tries;
            }
            if (tries == mWidth)
                return; // every column holds this mino already
        }
        empty -= 1;
        mGarbageTemplate[p] = mino;
    }
}

void qePlayfield::insertGarbageRow() {
    const int bottom = pushUp();
    if (bottom < 0)
        return;
    for (int x = 0; x < mWidth; ++x) {
        if (!mGarbageTemplate[x])
            continue;
        at(x, bottom).set(mGarbageTemplate[x], 0);
        at(x, bottom).mFlags |= qeCell::cDirty;
        if (bottom >= 1)
            at(x, bottom - 1).mFlags |= qeCell::cDirty;
    }
    if (mCountGarbage)
        mGarbageRowsPushed += 1;
}

void qePlayfield::shiftField(int direction) { moveField(direction, false); }
void qePlayfield::rotateField(int direction) { moveField(direction, true); }

// Moves every cell record one place: directions 0 left, 1 right, 2 up, 3 down. The line pushed
// past the edge comes in on the other side (wrap) or is lost, the freed line being reset.
void qePlayfield::moveField(int direction, bool wrap) {
    if (direction < 0 || direction > 3)
        return;
    mRedraw |= cRedrawField;
    if (mWidth < 1 || mHeight < 1)
        return;
    const bool alongRows = direction < 2;
    const bool towardZero = direction == 0 || direction == 2;
    const int lines = alongRows ? mHeight : mWidth;
    const int length = alongRows ? mWidth : mHeight;
    for (int line = 0; line < lines; ++line) {
        auto cell = [&](int k) -> qeCell& { return alongRows ? at(k, line) : at(line, k); };
        const int from = towardZero ? 0 : length - 1;
        const int to = length - 1 - from;
        const int stepBy = towardZero ? 1 : -1;
        const qeCell edge = cell(from);
        for (int k = from; k != to; k += stepBy)
            cell(k) = cell(k + stepBy);
        if (wrap)
            cell(to) = edge;
        else
            cell(to).reset();
    }
}

bool qePlayfield::rowsSettled() const {
    for (int y = 0; y < mHeight; ++y) {
        if (mRowOffsets[y] <= 0)
            continue;
        for (int x = 0; x < mWidth; ++x)
            if (mCells[static_cast<size_t>(y) * mWidth + x].mMino)
                return false;
    }
    return true;
}

void qePlayfield::clearRowOffsets() {
    std::fill(mRowOffsets.begin(), mRowOffsets.end(), 0);
}

bool qePlayfield::lowerRows(int32_t distance) {
    bool landed = false;
    for (int y = 0; y < mHeight; ++y) {
        int32_t& offset = mRowOffsets[y];
        if (offset <= 0)
            continue;
        offset = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(offset) - distance, 0));
        if (offset > 1)
            continue;
        offset = 0;
        for (int x = 0; x < mWidth; ++x)
            at(x, y).mFlags &= static_cast<uint8_t>(~qeCell::cAnimating);
        mRedraw |= cRedrawField;
        landed = true;
    }
    return landed;
}
