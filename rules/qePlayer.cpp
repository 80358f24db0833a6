// qePlayer: the player of a match.
#include "rules/qePlayer.h"

#include "rules/qePiece.h"

// Frees the active piece on destruction or replacement, but not when the same pointer is set
// again.
qePlayer::~qePlayer() {
    delete mActivePiece;
}

void qePlayer::beginStep() {}

void qePlayer::pollInput() {}

void qePlayer::setActivePiece(qePiece* piece) {
    if (piece != mActivePiece)
        delete mActivePiece;
    mActivePiece = piece;
}
