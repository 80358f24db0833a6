// qeLockPhase: hold, hard drop, lock-delay resets and the lock.
#include "rules/match/qeLockPhase.h"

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

// Decides in each tick whether a landed piece is held, locked or sent back to falling, and loads
// and writes the settings for that. Tick asks in a fixed order: hold, hard drop, the move limit,
// moves, and last the delay, and an earlier answer cuts off the later ones. The delay is measured
// on the match's phase time, which a successful move may restart.
bool qeLockPhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    if (!mDelay.load(in))
        return rules.expressionFailed(chunkName(), "delay");
    // The older record has one flag for the mode: set means mode 2, clear means mode 0. Mode 1 and
    // its count cannot come from it.
    if (mVersion < kResetModeVersion) {
        mResetMode = in.readBool() ? kAlwaysReset : kNoReset;
    } else {
        mResetMode = in.readU8();
        if (mResetMode == kLimitedReset && !mExtendedCount.load(in))
            return rules.expressionFailed(chunkName(), "extended-count");
    }
    return true;
}

void qeLockPhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    mDelay.emit(out);
    if (mVersion < kResetModeVersion) {
        out.u8(mResetMode == kAlwaysReset ? 1 : 0);
    } else {
        out.u8(mResetMode);
        if (mResetMode == kLimitedReset)
            mExtendedCount.emit(out);
    }
}

int qeLockPhase::tick(qeScriptContext* context, int ms)
{
    const auto [match, player, piece, used] = qePiecePhaseSteps::start(context, ms);
    if (!piece)
        return used;

    if (qePiecePhaseSteps::holdIfWanted(*match, *player, context)) {
        match->setPhase(qePlayfield::kPhaseFalling);
        return 0;
    }
    bool lockNow = false;
    // Only a press of hard drop sets the latch here; letting go clears it in the falling phase.
    if (player->wantsHardDrop(context) && !player->mHardDropLatch) {
        player->mHardDropLatch = true;
        lockNow                = true;
    }
    if (!lockNow) {
        const int extendedCount = qeTruncate(mExtendedCount.evaluate(context, 1));
        // Tested before the moves are handled: with a limit of 15, a piece at 14 may still move in
        // this tick, and one at 15 locks first.
        if (mResetMode == kLimitedReset && piece->movesSinceDeepest() >= extendedCount)
            lockNow = true;
    }
    if (!lockNow && qePiecePhaseSteps::handleMoves(*match, *player, *piece, nullptr, context)) {
        if (piece->collide(0, 1) == qePiece::kFree) {
            match->setPhase(qePlayfield::kPhaseFalling);
            return 0;
        }
        if (mResetMode == kLimitedReset || mResetMode == kAlwaysReset)
            match->resetPhaseTime();
    }

    // Read after the moves, because a reset above changes it. With a delay of 500 and a phase time
    // of 490, a 16 ms tick locks and uses 10 ms.
    const int phaseTime = match->phaseTimeMs();
    const int delay     = qeTruncate(mDelay.evaluate(context, 1000));
    if (!lockNow && phaseTime + ms < delay)
        return ms;
    qePiecePhaseSteps::lockAndFinish(*match, *player, context);
    return lockNow ? 0 : std::clamp(delay - phaseTime, 0, ms);
}
