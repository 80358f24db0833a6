// qeFallingPhase: input handling of a falling piece, and its fall for the slice.
#include "rules/match/qeFallingPhase.h"

#include "rules/data/qeLoadReport.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePiecePhaseSteps.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"

#include <algorithm>

// Turns input and elapsed time into the movement of the falling piece and picks the phase that
// follows. enter fixes the gravity speed on the player; tick reads it, chooses a drop mode,
// converts that mode's speed to milliseconds per row and hands the slice to the piece. The drop
// mode and the hard drop latch live on the player, so they carry from tick to tick. load and emit
// must keep the same expression order, or written rules would not read back.
bool qeFallingPhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    // The file order differs from the order of the fields.
    if (!mFallSpeed.load(in))
        return rules.expressionFailed(chunkName(), "fall-speed");
    if (!mSoftSpeed.load(in))
        return rules.expressionFailed(chunkName(), "soft-speed");
    if (!mTolerance.load(in))
        return rules.expressionFailed(chunkName(), "tolerance");
    if (!mHardSpeed.load(in))
        return rules.expressionFailed(chunkName(), "hard-speed");
    return true;
}

void qeFallingPhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    mFallSpeed.emit(out);
    mSoftSpeed.emit(out);
    mTolerance.emit(out);
    mHardSpeed.emit(out);
}

void qeFallingPhase::enter(qeScriptContext* context)
{
    qePhase::enter(context);
    if (qePlayer* player = context ? context->player : nullptr) {
        player->mDropMode    = qePiece::kGravity;
        player->mFallSpeedMs = qeTruncate(mFallSpeed.evaluate(context, 1000));
    }
}

int qeFallingPhase::tick(qeScriptContext* context, int ms)
{
    const auto [match, player, piece, used] = qePiecePhaseSteps::start(context, ms);
    if (!piece)
        return used;

    if (player->mFallSpeedMs == 0) {
        player->mDropMode = player->wantsSoftDrop() ? qePiece::kSoftDrop : qePiece::kGravity;
    } else if (player->mDropMode != qePiece::kHardDrop) {
        if (qePiecePhaseSteps::holdIfWanted(*match, *player, context))
            return 0;
        qePiecePhaseSteps::handleMoves(*match, *player, *piece, &mTolerance, context);
        // Recomputed each tick, so ending the soft drop request returns to gravity; a new hard
        // drop overrides it below.
        player->mDropMode = player->wantsSoftDrop() ? qePiece::kSoftDrop : qePiece::kGravity;
        if (player->wantsHardDrop(context)) {
            // A request that stays on starts one hard drop only; the latch opens again in a tick
            // that reaches this test and finds no request.
            if (!player->mHardDropLatch) {
                player->mDropMode      = qePiece::kHardDrop;
                player->mHardDropLatch = true;
            }
        } else {
            player->mHardDropLatch = false;
        }
    }

    int msPerRow = player->mFallSpeedMs;
    if (player->mDropMode == qePiece::kSoftDrop)
        msPerRow = qeTruncate(mSoftSpeed.evaluate(context, 1000));
    else if (player->mDropMode == qePiece::kHardDrop)
        msPerRow = qeTruncate(mHardSpeed.evaluate(context, 1000));
    int fallMs = ms;
    // A piece that has not landed uses the whole slice; otherwise fallMs, clamped to 0..ms, is the
    // time reported as used.
    if (!piece->drop(msPerRow, context, fallMs, player->mDropMode))
        return ms;
    if (player->mDropMode == qePiece::kHardDrop) {
        qePiecePhaseSteps::lockAndFinish(*match, *player, context);
    } else {
        match->clearFieldChanged();
        match->setPhase(qePlayfield::kPhaseLock);
    }
    return std::clamp(fallMs, 0, ms);
}
