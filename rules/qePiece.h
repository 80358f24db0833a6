// qePiece: the piece in play, a private shape copy placed at a column, a row and a direction.
#pragma once

#include <cstdint>

class qePlayfield;
class qePlomirino;

// Rows are 32-bit counts of millionths of a row, growing downward. The match and the queue use
// the position, the value and the shape; moving, rotating, dropping and stamping belong to the
// piece phases.
class qePiece {
public:
    // Shape copy owned from here on; column and row in whole rows.
    qePiece(qePlayfield* match, qePlomirino* shape, int column, int row, int32_t value);
    ~qePiece();
    qePiece(const qePiece&) = delete;
    qePiece& operator=(const qePiece&) = delete;

    // The whole row of a millionths value: truncated toward zero, then one less below zero.
    static int   wholeRow(int32_t millionths);

    int          column() const { return mColumn; }
    int          row() const { return wholeRow(mRow); }
    int32_t      rowMillionths() const { return mRow; }
    // Sets both; a row below the deepest row so far becomes the deepest and restarts the count
    // of moves since it.
    void         setPosition(int column, int32_t rowMillionths);
    qePlomirino* shape() const { return mShape; }
    // Gives up the shape copy; the caller owns it.
    qePlomirino* takeShape();
    // Frees the current copy unless it is the same object, then keeps the given one.
    void         setShape(qePlomirino* shape);
    void         resetMoves();
    // The largest field row the piece's minos occupy, at least 0; 0 without a shape.
    int          lowestRow() const;

    bool         mMoveLeftLatch = false;
    bool         mMoveRightLatch = false;
    bool         mRotateRightLatch = false;
    bool         mRotateLeftLatch = false;
    bool         mSpin = false;
    int          mColumn = 0;
    int32_t      mRow = 0;
    int          mDirection = 0;
    int32_t      mValue = 0;
    qePlomirino* mShape = nullptr;
    qePlayfield* mMatch = nullptr;
    int          mDropMode = 0;
    int32_t      mDeepestRow = 0;
    int          mMovesSinceDeepest = 0;
};
