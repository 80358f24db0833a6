// qePiecePhaseSteps: the steps the falling and lock phases share.
#pragma once

class qeExpression;
class qePiece;
class qePlayer;
class qePlayfield;
struct qeScriptContext;

namespace qePiecePhaseSteps {

// What a tick of the falling or lock phase works on. Without a piece the tick has nothing
// more to do and ends having used `used` of its slice.
struct Tick {
    qePlayfield* match  = nullptr;
    qePlayer*    player = nullptr;
    qePiece*     piece  = nullptr;
    int          used   = 0;
};
// The start of a tick: the auto-repeat step, then the active piece. Without a match the tick
// uses the whole slice; without a piece (a script took it away) it uses none, when the piece
// cycle moves on to the field phases at once.
Tick start(qeScriptContext* context, int ms);
// The hold, when it is allowed and asked for; raises the piece-moved redraw flag.
bool holdIfWanted(qePlayfield& match, qePlayer& player, qeScriptContext* context);

// Moves left and right, then rotations right and left, each when its request fires; a request
// that does not fire clears the action's failed-move latch. Raises the piece-moved redraw flag
// for each success and answers whether any succeeded.
bool handleMoves(qePlayfield& match, qePlayer& player, qePiece& piece, const qeExpression* tolerance,
                 qeScriptContext* context);
// The end of a piece in the field: the top-out test, the lock, and on to the pattern phase
// with the field-changed flag cleared first.
void lockAndFinish(qePlayfield& match, qePlayer& player, qeScriptContext* context);

} // namespace qePiecePhaseSteps
