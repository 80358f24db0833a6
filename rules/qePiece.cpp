// qePiece: the piece in play.
#include "rules/qePiece.h"

#include "rules/qePlayfield.h"
#include "rules/qePlomirino.h"

#include <algorithm>

// Holds the piece's position in millionths of a row and owns its shape copy. The starting row also
// counts as the deepest row, so the move count restarts once the piece gets below it.
qePiece::qePiece(qePlayfield* match, qePlomirino* shape, int column, int row, int32_t value)
    : mColumn(column), mRow(row * qePlayfield::cRowUnit), mValue(value), mShape(shape),
      mMatch(match), mDeepestRow(row * qePlayfield::cRowUnit) {}

qePiece::~qePiece() {
    delete mShape;
}

// -500000 gives -1, while exactly -1000000 gives -2.
int qePiece::wholeRow(int32_t millionths) {
    const int whole = millionths / qePlayfield::cRowUnit;
    return millionths < 0 ? whole - 1 : whole;
}

void qePiece::setPosition(int column, int32_t rowMillionths) {
    mColumn = column;
    mRow = rowMillionths;
    if (mRow > mDeepestRow) {
        mDeepestRow = mRow;
        mMovesSinceDeepest = 0;
    }
}

qePlomirino* qePiece::takeShape() {
    qePlomirino* shape = mShape;
    mShape = nullptr;
    return shape;
}

// Setting the same shape again must not free it, or the piece would keep a dangling pointer.
void qePiece::setShape(qePlomirino* shape) {
    if (shape != mShape)
        delete mShape;
    mShape = shape;
}

void qePiece::resetMoves() {
    mDeepestRow = mRow;
    mMovesSinceDeepest = 0;
}

// With the piece at row 5 and its mark in shape row 1, a cell in shape row 3 lies in field row 5 -
// 1 + 3 = 7.
int qePiece::lowestRow() const {
    if (!mShape)
        return 0;
    const int markRow = mShape->firstMark(mDirection).row;
    int lowest = 0;
    for (int gy = 0; gy < qePlomirino::kSize; ++gy)
        for (int gx = 0; gx < qePlomirino::kSize; ++gx)
            if (mShape->isCell(gx, gy, mDirection))
                lowest = std::max(lowest, row() - markRow + gy);
    return lowest;
}
