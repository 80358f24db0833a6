// qePlayfield: the expression variables that live in match state, and script events.
#include "rules/match/qePlayfield.h"

#include "rules/data/qeMino.h"
#include "rules/data/qePlomirino.h"
#include "rules/lang/qeExpression.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"

namespace {

// Answers an expression's reads of live match state as floats, and passes script events on to the
// listener. A read picks its source by kind, then the value by index. The player comes from the
// script context, or is the match's own when the context names none, and the piece is that
// player's active one. A missing cell, player or piece reads as 0 instead of failing.
float flagValue(const qeCell* cell, uint8_t flag)
{
    return (cell && cell->hasFlag(flag)) ? 1.0f : 0.0f;
}

} // namespace

// For minos, players and the playfield, the listed indices from 100 up are built-in values and any
// other index reads the D values: playfield index 100 is the level, index 5 is getD(5).
float qePlayfield::readVariable(const qeScriptContext& context, qeVariableKind kind, uint8_t index)
{
    const qePlayer* player = context.player ? context.player : mPlayer;
    const qePiece*  piece  = player ? player->activePiece() : nullptr;
    switch (kind) {
    case kVarMino: {
        const qeCell* cell = context.cell;
        switch (index) {
        case 100:
            // The position comes from the context itself, so it can be read even when the context
            // has no cell.
            return static_cast<float>(context.x);
        case 101:
            return static_cast<float>(context.y);
        case 102:
            return flagValue(cell, qeCell::kMark);
        case 103:
            return flagValue(cell, qeCell::kMark2);
        case 104:
            return flagValue(cell, qeCell::kFresh);
        case 105:
            return cell ? static_cast<float>(cell->minoId()) : 0.0f;
        default:
            return (cell && cell->mMino) ? qeDArray::read(cell->mMino->mD, index) : 0.0f;
        }
    }
    case kVarPlayer:
        if (!player)
            return 0.0f;
        // Score, goal and gain are read through the player's tamper guard.
        switch (index) {
        case 100:
            // A float holds every whole number only up to 16777216; a score of 16777217 would read
            // as 16777216.
            return static_cast<float>(player->score());
        case 101:
            return static_cast<float>(player->goal());
        case 102:
            return static_cast<float>(player->gain());
        default:
            return player->getD(index);
        }
    case kVarPlayfield:
        switch (index) {
        case 100:
            return static_cast<float>(mLevel);
        case 101:
            return static_cast<float>(mLines);
        case 102:
            return static_cast<float>(stackHeight());
        case 103:
            return mHeldPiece ? static_cast<float>(mHeldPiece->id()) : 0.0f;
        case 104:
            return static_cast<float>(mCascades);
        default:
            return getD(index);
        }
    case kVarTime:
        switch (index) {
        case 0:
            return qeExpression::secondsFromMs(mGameTimeMs);
        case 1:
            return qeExpression::secondsFromMs(mLevelTimeMs);
        case 2:
            return qeExpression::secondsFromMs(mPhaseTimeMs);
        default:
            return 0.0f;
        }
    case kVarPiece:
        if (!piece)
            return 0.0f;
        switch (index) {
        case 0:
            return static_cast<float>(piece->column());
        case 1:
            return qeExpression::rowFromMillionths(piece->rowMillionths());
        case 2:
            return static_cast<float>(piece->ghostRow());
        case 3:
            return static_cast<float>(piece->direction());
        case 4:
            return piece->shape() ? static_cast<float>(piece->shape()->id()) : 0.0f;
        case 5:
            return piece->mSpin ? 1.0f : 0.0f;
        default:
            return 0.0f;
        }
    case kVarRandom:
        // Every read takes a draw, whatever the index, so adding, dropping or reordering reads
        // shifts all later draws and a recorded game no longer replays the same.
        return qeExpression::randomFromDraw(static_cast<uint32_t>(nextRandom()));
    // No match state is read for these kinds, so they give 0 for every index.
    case kVarClient:
    case kVarLocal:
    case kVarPhase:
    default:
        return 0.0f;
    }
}

void qePlayfield::scriptEvent(const char* text, const qeScriptContext& context)
{
    notify(&KorPloEngineListener::onScriptEvent, text, &context);
}
