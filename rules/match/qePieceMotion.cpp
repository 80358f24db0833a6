// qePiece: collision, landing row, moves, rotations, drops and the stamp into the field.
#include "rules/match/qePiece.h"

#include "rules/data/qePieceEvents.h"
#include "rules/data/qePlomirino.h"
#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

constexpr int64_t kRowUnit = qePlayfield::kRowUnit;
constexpr int     kGrid    = qePlomirino::kSize;
// Grid rows lie at most six rows from the reference point, so a landing-row search over the
// field height and this many rows more always meets the floor.
constexpr int kGhostMargin = kGrid;

int32_t clampRow(int64_t millionths)
{
    return static_cast<int32_t>(std::clamp<int64_t>(millionths, INT32_MIN, INT32_MAX));
}

} // namespace

bool qePiece::hasMinos() const
{
    if (!mShape)
        return false;
    // The grid itself, not the row masks: a copy keeps its definition's masks even when the
    // deal left every cell empty.
    for (const auto& row : mShape->mGrid)
        for (const qeMino* mino : row)
            if (mino)
                return true;
    return false;
}

void qePiece::runEvent(int event, qeScriptContext* context) const
{
    if (mMatch && mMatch->rules())
        mMatch->rules()->mPieceEvents.run(event, context);
}

int qePiece::collide(int dx, int dy, int direction) const
{
    if (!hasMinos() || !mMatch)
        return kFree;
    const int                d      = direction < 0 ? mDirection : direction;
    const qePlomirino::Point mark0  = mShape->firstMark(d);
    const int                baseX  = mColumn + dx - mark0.column;
    const int                baseY  = row() + dy - mark0.row;
    const int                width  = mMatch->width();
    const int                height = mMatch->height();
    const qePlayfieldGrid&   grid   = mMatch->grid();
    // The covered cells in scan order, rows from the top, each from the left: the first that
    // fails decides the answer. A direction out of range covers no cell.
    const uint64_t covered = (d >= 0 && d < qePlomirino::kDirections) ? mShape->mCellMasks[d] : 0;
    for (uint64_t cells = covered; cells != 0; cells &= cells - 1) {
        const int bit = std::countr_zero(cells);
        const int x   = baseX + (bit & 7);
        const int y   = baseY + (bit >> 3);
        if (x < 0)
            return kLeftWall;
        if (x >= width)
            return kRightWall;
        if (y >= height)
            return kFloor;
        // Above the grid is free; the walls still hold there.
        if (y >= 0 && grid.cellAt(x, y)->hasMino())
            return kBlocked;
    }
    return kFree;
}

int qePiece::ghostRow() const
{
    if (!hasMinos() || !mMatch)
        return 0;
    int k = 0;
    if (collide(0, 0) == kFree) {
        // While every mino is still above the grid nothing can block, so the search starts
        // where the lowest mino may reach row 0, and ends a field height later at most.
        k               = std::max(1, -row() - kGrid);
        const int limit = k + mMatch->height() + kGhostMargin;
        while (k < limit && collide(0, k) == kFree)
            ++k;
    }
    return row() + k - 1;
}

bool qePiece::moveLeft(const qeExpression* tolerance, qeScriptContext* context)
{
    return move(-1, tolerance, context);
}

bool qePiece::moveRight(const qeExpression* tolerance, qeScriptContext* context)
{
    return move(+1, tolerance, context);
}

bool qePiece::move(int dx, const qeExpression* tolerance, qeScriptContext* context)
{
    bool& latch = dx < 0 ? mMoveLeftLatch : mMoveRightLatch;
    bool  fits  = hasMinos() && collide(dx, 0) == kFree;
    if (fits && tolerance) {
        const int64_t allowed = qeTruncate(static_cast<double>(tolerance->evaluate(context, 1)) * 1e6);
        const int64_t fallen  = static_cast<int64_t>(mRow) - static_cast<int64_t>(row()) * kRowUnit;
        if (fallen > allowed && collide(dx, 1) != kFree)
            fits = false;
    }
    if (!fits) {
        if (!latch) {
            runEvent(qePieceEvents::kMoveBad, context);
            latch = true;
        }
        return false;
    }
    mColumn += dx;
    mSpin = false;
    runEvent(qePieceEvents::kMoveOk, context);
    if (mMatch)
        mMatch->notify(dx < 0 ? &KorPloEngineListener::onMoveLeft : &KorPloEngineListener::onMoveRight);
    mMovesSinceDeepest += 1;
    return true;
}

bool qePiece::tryRotate(int e, int& m, int& dx, int& dy) const
{
    if (!hasMinos())
        return false;
    const int n = std::min<int>(mShape->mMarkCount, qePlomirino::kMarkSlots);
    for (int k = 0; k < n; ++k) {
        // Entries beyond the marks the piece defines count as a mark at grid position (0, 0).
        const qePlomirino::Point shift = mShape->rotationShift(mDirection, e, k);
        if (collide(shift.column, shift.row, e) == kFree) {
            m  = mShape->rotationEntry(mDirection, k);
            dx = shift.column;
            dy = shift.row;
            return true;
        }
    }
    return false;
}

bool qePiece::rotateRight(qeScriptContext* context)
{
    return rotate(+1, context);
}

bool qePiece::rotateLeft(qeScriptContext* context)
{
    return rotate(-1, context);
}

bool qePiece::rotate(int turn, qeScriptContext* context)
{
    bool&     latch = turn > 0 ? mRotateRightLatch : mRotateLeftLatch;
    const int e     = (mDirection + turn + 4) & 3;
    int       m = 0, dx = 0, dy = 0;
    if (!tryRotate(e, m, dx, dy)) {
        if (!latch) {
            runEvent(qePieceEvents::kRotateBad, context);
            latch = true;
        }
        return false;
    }
    setPosition(mColumn + dx, clampRow(static_cast<int64_t>(mRow) + static_cast<int64_t>(dy) * kRowUnit));
    mDirection = e;
    mSpin      = true;
    if (context) {
        // The script sees which mark held and the shift in a local array of its own.
        float local[qeDArray::kSize] = {};
        local[0]                     = static_cast<float>(m);
        local[1]                     = static_cast<float>(dx);
        local[2]                     = static_cast<float>(dy);
        float* const callers         = context->localD;
        context->localD              = local;
        runEvent(qePieceEvents::kRotateOk, context);
        context->localD = callers;
    }
    if (mMatch)
        mMatch->notify(turn > 0 ? &KorPloEngineListener::onRotateRight : &KorPloEngineListener::onRotateLeft);
    mMovesSinceDeepest += 1;
    return true;
}

bool qePiece::drop(int msPerRow, qeScriptContext* context, int& ms, int mode)
{
    if (!hasMinos() || !mMatch) {
        // Nothing can land or block: the piece counts as landed at once.
        ms = 0;
        return true;
    }
    const int64_t budget = static_cast<int64_t>(ms) * 1000;
    if (mode != mDropMode) {
        if (mode == kSoftDrop)
            runEvent(qePieceEvents::kSoftDrop, context);
        else if (mode == kHardDrop)
            runEvent(qePieceEvents::kHardDrop, context);
        mDropMode = mode;
    }
    const int64_t distance = msPerRow > 0 ? static_cast<int64_t>(ms) * kRowUnit / msPerRow
                                          : static_cast<int64_t>(mMatch->height()) * kRowUnit;
    // A distance of a row or more goes in equal parts below one row, so no row is skipped.
    int64_t parts = 1;
    if (distance >= kRowUnit)
        parts = distance / kRowUnit + 1;
    const int64_t part   = distance / parts;
    const int64_t partUs = parts > 1 ? std::max<int64_t>(1, budget / parts) : budget;

    // The cells below the piece as last found free: the piece's row, place and shape then, and
    // the grid's revision. A piece that came down exactly onto them, with nothing changed since
    // (the step's event and listeners may change the field or the piece), needs no new test.
    struct FreeBelow {
        int                row = INT32_MIN, column = 0, direction = 0;
        const qePlomirino* shape    = nullptr;
        uint64_t           revision = 0;
    } freeBelow;
    int64_t used = 0;
    for (int64_t k = 0; k < parts; ++k) {
        const int before = row();
        setPosition(mColumn, clampRow(static_cast<int64_t>(mRow) + part));
        if (row() > before) {
            mSpin = false;
            switch (mode) {
            case kGravity:
                runEvent(qePieceEvents::kStep, context);
                mMatch->notify(&KorPloEngineListener::onPieceStep);
                break;
            case kSoftDrop:
                runEvent(qePieceEvents::kSoftStep, context);
                mMatch->notify(&KorPloEngineListener::onSoftDropStep);
                break;
            case kHardDrop:
                runEvent(qePieceEvents::kHardStep, context);
                mMatch->notify(&KorPloEngineListener::onHardDropStep);
                break;
            default:
                break;
            }
        }
        used += partUs;
        const bool knownFree = row() == freeBelow.row + 1 && mColumn == freeBelow.column &&
                               mDirection == freeBelow.direction && mShape.get() == freeBelow.shape &&
                               mMatch->grid().revision() == freeBelow.revision;
        if (!knownFree && collide(0, 0) != kFree)
            setPosition(mColumn, clampRow((static_cast<int64_t>(row()) - 1) * kRowUnit));
        if (collide(0, 1) != kFree) {
            setPosition(mColumn, clampRow(static_cast<int64_t>(row()) * kRowUnit));
            ms = static_cast<int>(used / 1000);
            runEvent(qePieceEvents::kTouchdown, context);
            return true;
        }
        freeBelow = {row(), mColumn, mDirection, mShape.get(), mMatch->grid().revision()};
    }
    return false;
}

void qePiece::stamp(qeScriptContext* context)
{
    if (!hasMinos() || !mMatch)
        return;
    const int                d     = mDirection & 3;
    const qePlomirino::Point mark0 = mShape->firstMark(d);
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            const qeMino* mino = mShape->cellAt(gx, gy, d);
            if (!mino)
                continue;
            const int x = mColumn - mark0.column + gx;
            const int y = row() - mark0.row + gy;
            if (!mMatch->inGrid(x, y))
                continue;
            mMatch->setCell(x, y, mino, mValue, mShape->mStickMasks[d][gy][gx],
                            mShape->mJoinMasks[d][gy][gx]);
            mMatch->cellAt(x, y)->mFlags |= qeCell::kFresh;
        }
    runEvent(qePieceEvents::kLock, context);
}
