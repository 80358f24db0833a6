// qePlayfield: the grid operations as the match does them, with its flags, line count and piece.
#include "rules/match/qePlayfield.h"

#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"

// Carries field changes to the grid and keeps the match's own state in step: the redraw and
// field-changed flags, the line count, the pushed garbage rows and the active piece's height.
// Setting, killing and removing cells can mark the field as changed; pushes, shifts, flag changes
// and full resets by themselves only ask for a redraw. A garbage row goes through pushUp first, so
// the top-out script and the lift come before the new row is written.
void qePlayfield::setCell(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask,
                          uint8_t joinMask)
{
    if (!inGrid(x, y))
        return;
    mRedraw |= kRedrawField;
    if (mGrid.setCell(x, y, mino, value, stickMask, joinMask))
        mFieldChanged = true;
}

void qePlayfield::killCell(int x, int y)
{
    if (!inGrid(x, y))
        return;
    mRedraw |= kRedrawField;
    mGrid.killCell(x, y);
    // Set even when the cell was already empty, whereas setCell reports only a real difference.
    mFieldChanged = true;
}

void qePlayfield::clearFlags(uint8_t flags)
{
    mGrid.clearFlags(flags);
    mRedraw |= kRedrawField;
}

void qePlayfield::clearMatched()
{
    clearFlags(qeCell::kMatched);
}
void qePlayfield::clearFresh()
{
    clearFlags(qeCell::kFresh);
}

void qePlayfield::clearMarks(bool mark, bool mark2)
{
    clearFlags(static_cast<uint8_t>((mark ? qeCell::kMark : 0) | (mark2 ? qeCell::kMark2 : 0)));
}

void qePlayfield::walkFlag(int x, int y, uint8_t flag)
{
    mRedraw |= kRedrawField;
    mGrid.walkFlag(x, y, flag);
}

void qePlayfield::walkSetMino(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask,
                              uint8_t joinMask)
{
    mRedraw |= kRedrawField;
    if (mGrid.walkSetMino(x, y, mino, value, stickMask, joinMask))
        mFieldChanged = true;
}

void qePlayfield::resetCells()
{
    mGrid.resetCells();
    mRedraw |= kRedrawField;
}

void qePlayfield::removeRow(int row)
{
    // A row outside the field removes nothing, so it must not count as a line.
    if (!mGrid.removeRow(row))
        return;
    mRedraw |= kRedrawField;
    mLines += 1;
    mFieldChanged = true;
}

int qePlayfield::pushUp()
{
    mRedraw |= kRedrawField;
    if (height() < 1)
        return -1;
    // The lift overwrites row 0, so the script has to run while that row still holds its minos.
    if (mGrid.topRowHoldsMino())
        runTopOutScript();
    const int bottom = mGrid.liftCells();
    // Moving the piece by one row unit keeps its place relative to the lifted cells.
    if ((mPhaseId == kPhaseFalling || mPhaseId == kPhaseLock) && mPlayer && mPlayer->activePiece()) {
        qePiece* piece = mPlayer->activePiece();
        piece->setPosition(piece->column(), piece->rowMillionths() - kRowUnit);
    }
    // Here the offsets belong to rows still coming down, so they must rise with their cells.
    if (mPhaseId == kPhaseEliminate)
        mGrid.liftRowOffsets();
    return bottom;
}

void qePlayfield::fillGarbageTemplate(int count, const qeMino* mino)
{
    // The match itself is the random source, so these draws advance its generator.
    mGrid.fillGarbageTemplate(count, mino, *this);
}

void qePlayfield::insertGarbageRow()
{
    const int bottom = pushUp();
    if (bottom < 0)
        return;
    mGrid.placeGarbageRow(bottom);
    if (mCountGarbage)
        mGarbageRowsPushed += 1;
}

void qePlayfield::shiftField(int direction)
{
    moveField(direction, false);
}
void qePlayfield::rotateField(int direction)
{
    moveField(direction, true);
}

void qePlayfield::moveField(int direction, bool wrap)
{
    if (direction < 0 || direction > 3)
        return;
    mRedraw |= kRedrawField;
    mGrid.moveField(direction, wrap);
}

bool qePlayfield::lowerRows(int32_t distance)
{
    const bool landed = mGrid.lowerRows(distance);
    if (landed)
        mRedraw |= kRedrawField;
    return landed;
}
