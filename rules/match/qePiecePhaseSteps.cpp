// qePiecePhaseSteps: moves with their latches, and the lock at the end of a piece.
#include "rules/match/qePiecePhaseSteps.h"

#include "rules/lang/qeScriptContext.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"

namespace qePiecePhaseSteps {

// Steps a match's active piece through the parts of a tick that two phases have in common, from
// finding the piece to locking it. start calls lockAndFinish itself when the player has no piece,
// so the phase has already changed when a caller gets a Tick without one. Holds and successful
// moves reach the view only through the redraw request.
Tick start(qeScriptContext* context, int ms)
{
    Tick tick;
    tick.match  = context ? context->playfield : nullptr;
    tick.player = context ? context->player : nullptr;
    tick.used   = ms;
    if (!tick.match || !tick.player)
        return tick;
    tick.player->tickRepeat();
    tick.piece = tick.player->activePiece();
    if (tick.piece)
        return tick;
    lockAndFinish(*tick.match, *tick.player, context);
    // A tick that returns 0 leaves the slice in the match's accumulator, so the step loop can run
    // the next phase within the same step call.
    tick.used = 0;
    return tick;
}

bool holdIfWanted(qePlayfield& match, qePlayer& player, qeScriptContext* context)
{
    if (!player.wantsHold(context))
        return false;
    match.hold();
    match.requestRedraw(qePlayfield::kRedrawPiece);
    return true;
}

bool handleMoves(qePlayfield& match, qePlayer& player, qePiece& piece, const qeExpression* tolerance,
                 qeScriptContext* context)
{
    bool moved  = false;
    auto action = [&](bool wanted, bool& latch, auto&& act) {
        // Letting go of the key is what clears the latch; a wanted action that fails leaves it to
        // the piece.
        if (!wanted) {
            latch = false;
            return;
        }
        if (act()) {
            moved = true;
            match.requestRedraw(qePlayfield::kRedrawPiece);
        }
    };
    action(player.wantsMoveLeft(), piece.mMoveLeftLatch, [&] { return piece.moveLeft(tolerance, context); });
    action(player.wantsMoveRight(), piece.mMoveRightLatch,
           [&] { return piece.moveRight(tolerance, context); });
    action(player.wantsRotateRight(), piece.mRotateRightLatch, [&] { return piece.rotateRight(context); });
    action(player.wantsRotateLeft(), piece.mRotateLeftLatch, [&] { return piece.rotateLeft(context); });
    return moved;
}

void lockAndFinish(qePlayfield& match, qePlayer& player, qeScriptContext* context)
{
    // Must come before lockPiece, which frees the active piece: checkTopOut returns at once
    // without one.
    match.checkTopOut();
    player.lockPiece(context);
    match.clearFieldChanged();
    match.setPhase(qePlayfield::kPhasePattern);
}

} // namespace qePiecePhaseSteps
