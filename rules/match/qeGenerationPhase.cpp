// qeGenerationPhase: initial rotation, the delay, the spawn and its placement.
#include "rules/match/qeGenerationPhase.h"

#include "rules/data/qePieceEvents.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>

namespace {

// A piece pushed this many times past the field width still sticking out can never fit.
constexpr int kPushMargin = 7;
// Start columns are kept this far from the field at most, so that no column arithmetic can
// overflow; a piece out there is lost either way.
constexpr int kFarColumn = 1 << 20;

} // namespace

bool qeGenerationPhase::load(qeLoadReport& rules, KorPloInputStream& in)
{
    if (!qePhase::load(rules, in))
        return false;
    if (!mDelay.load(in))
        return rules.expressionFailed(chunkName(), "delay");
    if (!mStartX.load(in))
        return rules.expressionFailed(chunkName(), "start-x");
    if (!mStartY.load(in))
        return rules.expressionFailed(chunkName(), "start-y");
    mRotationMode = in.readU8();
    return true;
}

void qeGenerationPhase::emit(QpfWriter& out) const
{
    qePhase::emit(out);
    mDelay.emit(out);
    mStartX.emit(out);
    mStartY.emit(out);
    out.u8(static_cast<uint8_t>(mRotationMode));
}

int qeGenerationPhase::startColumn(qeScriptContext* context) const
{
    // Adding a half before the cut rounds to the nearest column: 3.4 becomes 3.9 and gives 3, 3.6
    // becomes 4.1 and gives 4.
    const int column = qeTruncate(static_cast<double>(mStartX.evaluate(context, 1)) + 0.5);
    return std::clamp(column, -kFarColumn, kFarColumn);
}

// Worked out as a double so that the half row of an odd height survives: height 41 with a start-y
// of 0 gives 20.5, which tick cuts to row 20 while startRowMillionths keeps the half.
double qeGenerationPhase::startRow(const qePlayfield& match, qeScriptContext* context) const
{
    double y = mStartY.evaluate(context, 1);
    if (match.countsGarbageRows())
        y -= match.garbageRowsPushed();
    return match.height() * 0.5 + y;
}

int32_t qeGenerationPhase::startRowMillionths(const qePlayfield& match, qeScriptContext* context) const
{
    return qeTruncate(startRow(match, context) * qePlayfield::kRowUnit);
}

void qeGenerationPhase::place(qePlayfield& match, qePiece& piece)
{
    // One column is pushed per round, so a field 10 wide allows at most 17 pushes. The bound also
    // ends the loop for a piece that would be sent back and forth between both walls.
    for (int k = 0; k < match.width() + kPushMargin; ++k) {
        const int c = piece.collide(0, 0);
        if (c == qePiece::kLeftWall)
            piece.setPosition(piece.column() + 1, piece.rowMillionths());
        else if (c == qePiece::kRightWall)
            piece.setPosition(piece.column() - 1, piece.rowMillionths());
        else
            break;
    }
    piece.resetMoves();
    // A match that a script ended already is not lost a second time.
    if (piece.collide(0, 0) != qePiece::kFree && match.endState() == qePlayfield::kRunning)
        match.lose();
}

// Returns the part of ms it used: all of it while waiting, or without a match or player, and
// otherwise only what was left of the delay.
int qeGenerationPhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* match  = context ? context->playfield : nullptr;
    qePlayer*    player = context ? context->player : nullptr;
    if (!match || !player)
        return ms;

    if (mRotationMode != kNoRotation) {
        // Runs once per tick, before the keys are asked, and also in ticks that end in the wait
        // below.
        player->tickRepeat();
        if (mRotationMode == kInitialRotation || mRotationMode == kTurning) {
            // Both are always asked: their auto-repeat records are part of a replay.
            const bool    right = player->wantsRotateRight();
            const bool    left  = player->wantsRotateLeft();
            qePieceQueue& queue = match->queue();
            if (mRotationMode == kTurning) {
                // With both presses in one tick the two turns are both made, right first.
                if (right)
                    queue.turnNextRight();
                if (left)
                    queue.turnNextLeft();
            } else {
                // Set anew in each tick, so letting go of the key before the spawn brings the
                // direction back to 0; left wins when both keys are held.
                queue.setNextDirection(left ? 3 : (right ? 1 : 0));
            }
        }
    }

    const int phaseTime = match->phaseTimeMs();
    const int delay     = qeTruncate(mDelay.evaluate(context, 1000));
    // With a delay of 500 and a phase time of 480, a 16 ms tick reaches 496 and waits; from 490 it
    // reaches 506 and spawns, using 10 ms.
    if (phaseTime + ms < delay)
        return ms;

    const int column = startColumn(context);
    const int row    = qeTruncate(startRow(*match, context));
    player->spawnPiece(column, row);
    // The event runs between spawn and placement, so the piece is fetched again afterwards and the
    // wall and overlap tests see it as the scripts left it.
    if (const qeRuleSet* rules = match->rules())
        rules->mPieceEvents.run(qePieceEvents::kGenerated, context);
    if (qePiece* piece = player->activePiece())
        place(*match, *piece);
    match->setPhase(qePlayfield::kPhaseFalling);
    return std::clamp(delay - phaseTime, 0, ms);
}

void qeGenerationPhase::exit(qeScriptContext* context)
{
    qePhase::exit(context);
    if (context && context->player)
        context->player->mHoldAllowed = true;
}
