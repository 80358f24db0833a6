// qePlayfield::hold: the active piece's shape goes into the hold slot and another comes out.
#include "rules/match/qePlayfield.h"

#include "rules/data/qePlomirino.h"
#include "rules/match/qeGenerationPhase.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"

void qePlayfield::hold()
{
    qePiece* piece = mPlayer ? mPlayer->activePiece() : nullptr;
    if (!piece)
        return;
    std::unique_ptr<qePlomirino> outgoing = piece->takeShape();
    if (mHeldPiece) {
        piece->setShape(std::move(mHeldPiece));
        piece->setDirection(heldDirection());
    } else {
        // Consumes a serial and a draw; the active piece keeps its own value.
        std::unique_ptr<qePiece> taken = mQueue->take(0, 0);
        piece->setShape(taken->takeShape());
        piece->setDirection(0);
    }
    // Placed as the generation phase places a new piece, with its start row as computed.
    const qeGenerationPhase* generation =
        dynamic_cast<const qeGenerationPhase*>(phaseObject(kPhaseGeneration));
    const qeGenerationPhase  fallback;
    const qeGenerationPhase& start = generation ? *generation : fallback;
    // The column's expression is evaluated before the row's, as at a spawn.
    const int column = start.startColumn(mContext);
    piece->setPosition(column, start.startRowMillionths(*this, mContext));
    qeGenerationPhase::place(*this, *piece);

    mHeldPiece            = std::move(outgoing);
    mPlayer->mHoldAllowed = false;
    notify(&KorPloEngineListener::onHold, heldDirection(), gameSeconds());
    notify(&KorPloEngineListener::onHoldDone);
}

void qePlayfield::setHeldPiece(std::unique_ptr<qePlomirino> piece)
{
    mHeldPiece = std::move(piece);
}
