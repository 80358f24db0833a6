// qePiecePhaseSteps: the steps the falling and lock phases share.
#pragma once

class qeExpression;
class qePiece;
class qePlayer;
class qePlayfield;
struct qeScriptContext;

namespace qePiecePhaseSteps {

// Moves left and right, then rotations right and left, each when its request fires; a request
// that does not fire clears the action's failed-move latch. Raises the piece-moved redraw flag
// for each success and answers whether any succeeded.
bool handleMoves(qePlayfield& match, qePlayer& player, qePiece& piece,
                 const qeExpression* tolerance, qeScriptContext* context);
// The end of a piece in the field: the top-out test, the lock, and on to the pattern phase
// with the field-changed flag cleared first.
void lockAndFinish(qePlayfield& match, qePlayer& player, qeScriptContext* context);

} // namespace qePiecePhaseSteps
