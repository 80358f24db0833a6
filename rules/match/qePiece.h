// qePiece: the piece in play, a private shape copy placed at a column, a row and a direction.
#pragma once

#include <cstdint>
#include <memory>

class qeExpression;
class qePlayfield;
class qePlomirino;
struct qeScriptContext;

// Rows are 32-bit counts of millionths of a row, growing downward. Grid cell (cx, ry) of the
// current direction d lies on field column column - mark0x(d) + cx and field row
// wholeRow(row) - mark0y(d) + ry. Every operation that needs the shape does nothing (false, 0)
// without one, and a shape whose grid holds no mino counts as none.
//
// Its body is in two files:
//   qePiece.cpp       creation, position and the deepest row, the shape copy, the lowest row
//   qePieceMotion.cpp collision, the landing row, moves, rotations, drops and the stamp
class qePiece {
public:
    // Answers of collide.
    enum Collision { kFree = 0, kBlocked = 1, kLeftWall = 2, kRightWall = 3, kFloor = 4 };
    // Drop modes.
    enum DropMode { kNoDrop = 0, kGravity = 1, kSoftDrop = 2, kHardDrop = 3 };

    // Shape copy owned from here on; column and row in whole rows.
    qePiece(qePlayfield* match, std::unique_ptr<qePlomirino> shape, int column, int row, int32_t value);
    ~qePiece();
    qePiece(const qePiece&)            = delete;
    qePiece& operator=(const qePiece&) = delete;

    // The whole row of a millionths value: truncated toward zero, then one less below zero.
    static int wholeRow(int32_t millionths);

    int     column() const { return mColumn; }
    int     row() const { return wholeRow(mRow); }
    int32_t rowMillionths() const { return mRow; }
    // The quarter turn in play, 0 to 3: which of the shape's four grids the minos are read
    // from, and so what the views draw, the state hash counts and the scripts read.
    int direction() const { return mDirection; }
    // Turns the piece without a rotation test, as a piece enters: from the queue, out of the
    // hold, or as a placement probe.
    void setDirection(int direction) { mDirection = direction; }
    // Sets both; a row below the deepest row so far becomes the deepest and restarts the count
    // of moves since it.
    void         setPosition(int column, int32_t rowMillionths);
    qePlomirino* shape() const { return mShape.get(); }
    // Gives up the shape copy.
    std::unique_ptr<qePlomirino> takeShape();
    // Frees the current copy and keeps the given one.
    void setShape(std::unique_ptr<qePlomirino> shape);
    void resetMoves();
    // Moves and turns since the piece last reached a deeper row; the lock phase's limited reset
    // counts them.
    int movesSinceDeepest() const { return mMovesSinceDeepest; }
    // The largest field row the piece's minos occupy, at least 0; 0 without a shape.
    int lowestRow() const;
    // A shape with at least one mino in its grid.
    bool hasMinos() const;

    // 0 when every mino of the direction (-1: the current one) at the offset is free, else the
    // answer for the first mino that is out or blocked, in grid order.
    int collide(int dx, int dy, int direction = -1) const;
    // The row the piece would land on; the row above it when it overlaps already.
    int ghostRow() const;

    // One column aside. With a tolerance (the falling phase's), a piece that has fallen more
    // than that part of a row into the next one may move only when the cells below are free.
    bool moveLeft(const qeExpression* tolerance, qeScriptContext* context);
    bool moveRight(const qeExpression* tolerance, qeScriptContext* context);
    // A quarter turn through the rotation list of the direction turned from.
    bool rotateRight(qeScriptContext* context);
    bool rotateLeft(qeScriptContext* context);
    // The first rotation-list position at which the piece fits turned to direction e: the
    // mark m it keeps in place and the shift; false when none fits.
    bool tryRotate(int e, int& m, int& dx, int& dy) const;
    // Falls for ms milliseconds at msPerRow (0 or less: the whole field at once) in a drop
    // mode; on landing answers true and leaves in ms the time the fall took.
    bool drop(int msPerRow, qeScriptContext* context, int& ms, int mode);
    // The drop mode of the last fall; kNoDrop before the first.
    int dropMode() const { return mDropMode; }
    // Writes the minos into the field and runs the "lock" piece event.
    void stamp(qeScriptContext* context);

    bool    mMoveLeftLatch    = false;
    bool    mMoveRightLatch   = false;
    bool    mRotateRightLatch = false;
    bool    mRotateLeftLatch  = false;
    bool    mSpin             = false;
    int32_t mValue            = 0;

private:
    int                          mColumn    = 0;
    int32_t                      mRow       = 0;
    int                          mDirection = 0;
    std::unique_ptr<qePlomirino> mShape;
    qePlayfield*                 mMatch             = nullptr;
    int32_t                      mDeepestRow        = 0;
    int                          mMovesSinceDeepest = 0;
    int                          mDropMode          = kNoDrop; // of the last fall: a change runs its event

    bool move(int dx, const qeExpression* tolerance, qeScriptContext* context);
    bool rotate(int turn, qeScriptContext* context);
    void runEvent(int event, qeScriptContext* context) const;
};
