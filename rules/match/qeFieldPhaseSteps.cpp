// qeFieldPhaseSteps: what the seven field phases do when entered, ticked and left.
#include "rules/match/qeFieldPhases.h"

#include "engine/core/IxoDebug.h"
#include "rules/data/qeAnimation.h"
#include "rules/data/qeMino.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/KorPloEngineListener.h"
#include "rules/match/qeCell.h"
#include "rules/match/qeFallingBody.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <cstdint>

namespace {

qePlayfield* fieldOf(qeScriptContext* context)
{
    return context ? context->playfield : nullptr;
}

// Every cell that is not blank (and some that are), rows from the top down and each row from
// left to right; the walks below do nothing on a blank cell. The grid keeps its size and its
// cells in place for the whole match, so scripts run on a cell leave the walk valid.
template <typename Visit> void forEachCell(qePlayfield& field, Visit&& visit)
{
    field.grid().forEachCellInUse(visit);
}

// A per-cell script sees the cell and its coordinates; the context keeps them afterwards, so
// the next "end" or "begin" script sees the last cell visited.
void runOnCell(const qeScript& script, qeScriptContext& context, qeCell& cell, int x, int y)
{
    context.cell = &cell;
    context.x    = x;
    context.y    = y;
    script.run(context);
}

bool kindMatches(const qeCell& cell, bool allMinos, uint32_t mask)
{
    return cell.hasMino() && (allMinos || (cell.mMino->mKindBits & mask) != 0);
}

} // namespace

// ---- pattern (4) ----

void qePatternPhase::enter(qeScriptContext* context)
{
    if (mEnabled)
        qePhase::enter(context);
}

void qePatternPhase::exit(qeScriptContext* context)
{
    if (mEnabled)
        qePhase::exit(context);
}

int qePatternPhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* field = fieldOf(context);
    if (!field)
        return ms;
    if (mEnabled && field->rules())
        field->rules()->applyPatterns(*context);
    field->setPhase(qePlayfield::kPhaseIterate);
    return 0;
}

// ---- iterate (5) ----

int qeIteratePhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* field = fieldOf(context);
    if (!field)
        return ms;
    for (int k = 0; k < kIterators; ++k) {
        if (mMinoIterate[k].empty() ||
            (mHasRunExpression[k] && mRunExpression[k].evaluate(context, 1) == 0.0f))
            continue;
        int passes = 0;
        do {
            mAgain = false;
            forEachCell(*field, [&](qeCell& cell, int x, int y) {
                if (cell.isUnkilled() && kindMatches(cell, mAllMinos[k], mMinoMask[k]))
                    runOnCell(mMinoIterate[k], *context, cell, x, y);
            });
            ++passes;
            if (passes >= kReportedPass)
                field->notify(&KorPloEngineListener::onIterateLimit);
        } while (mAgain && passes < kMaxPasses);
        if (mAgain) {
            IxoDebug_print("qeIteratePhase: iterator %d still asks again after %d passes; it stops\n", k,
                           passes);
            mAgain = false;
        }
    }
    field->setPhase(qePlayfield::kPhaseAnimate);
    return 0;
}

// ---- animate (6) ----

void qeAnimatePhase::enter(qeScriptContext* context)
{
    qePhase::enter(context);
    qePlayfield* field = fieldOf(context);
    if (!field)
        return;
    field->resetLongestAnimation();
    qeAnimation* clear =
        field->rules() ? field->rules()->mAnimations.findById<qeAnimation>(mAnimationId) : nullptr;
    forEachCell(*field, [&](qeCell& cell, int x, int y) {
        if (!cell.hasMino())
            return;
        if (cell.hasFlag(qeCell::kKilled)) {
            cell.mFlags |= qeCell::kAnimating;
            cell.mAnimation = clear;
            // Links to the cells that stay are cut on both sides; bit k's opposite is bit 7 - k.
            static const int kNeighbour[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                 {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
            for (int k = 0; k < 8; ++k) {
                qeCell* other = field->cellAt(x + kNeighbour[k][0], y + kNeighbour[k][1]);
                if (!other || other->hasFlag(qeCell::kKilled))
                    continue;
                const uint8_t towards = static_cast<uint8_t>(1u << k);
                const uint8_t back    = static_cast<uint8_t>(1u << (7 - k));
                cell.mJoinMask &= static_cast<uint8_t>(~towards);
                cell.mStickMask &= static_cast<uint8_t>(~towards);
                other->mJoinMask &= static_cast<uint8_t>(~back);
                other->mStickMask &= static_cast<uint8_t>(~back);
            }
            // A clear animation that the rules do not hold lasts no time at all.
            if (!clear && !mMissingReported) {
                IxoDebug_print("qeAnimatePhase: no animation with id %u; killed cells clear at once\n",
                               unsigned(mAnimationId));
                mMissingReported = true;
            }
            const int32_t duration = clear ? clear->mDuration : 0;
            field->noteAnimation(duration);
            field->notify(&KorPloEngineListener::onCellClearStart, x, y, qePlayfield::seconds(duration));
            field->requestRedraw(qePlayfield::kRedrawField);
        } else if (cell.mAnimation) {
            const int32_t duration = cell.mAnimation->mDuration;
            field->noteAnimation(duration);
            field->notify(&KorPloEngineListener::onCellAnimationStart, x, y, cell.mAnimation,
                          qePlayfield::seconds(duration));
        }
    });
}

int qeAnimatePhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* field = fieldOf(context);
    if (!field)
        return ms;
    if (field->phaseTimeMs() < field->longestAnimationMs())
        return ms;
    field->requestRedraw(qePlayfield::kRedrawField);
    forEachCell(*field, [&](qeCell& cell, int x, int y) {
        qeAnimation* animation = cell.mAnimation;
        if (!animation)
            return;
        runOnCell(animation->mScript, *context, cell, x, y);
        cell.mAnimation = nullptr;
        if (!cell.hasFlag(qeCell::kKilled))
            cell.mFlags &= static_cast<uint8_t>(~qeCell::kAnimating);
    });
    field->setPhase(qePlayfield::kPhaseEliminate);
    return ms;
}

// ---- eliminate (7) ----

void qeEliminatePhase::enter(qeScriptContext* context)
{
    qePhase::enter(context);
    qePlayfield* field = fieldOf(context);
    if (!field)
        return;
    field->clearRowOffsets();
    bool removed = false;
    // Top down: a removed row pulls the rows above (already cleared) down into it, so the
    // next row to look at is the one below.
    const int width = field->width(), height = field->height();
    for (int y = 0; y < height; ++y) {
        // A row out of use holds neither minos nor killed cells.
        if (!field->grid().rowInUse(y))
            continue;
        bool    heldMino = false, holdsMino = false;
        qeCell* row = field->grid().cellAt(0, y);
        // Kill walks and stamps also flag empty cells; those are cleared too, and that counts
        // as a change of the field.
        for (int x = 0; x < width; ++x) {
            qeCell& cell = row[x];
            heldMino     = heldMino || cell.hasMino();
            if (cell.hasFlag(qeCell::kKilled))
                field->killCell(x, y);
            else if (cell.hasMino())
                holdsMino = true;
        }
        if (heldMino && !holdsMino && !mNoCollapse) {
            field->removeRow(y);
            if (context)
                mCollapseScript.run(*context);
            removed = true;
        }
    }
    if (removed)
        field->countCascade();
    if (mNoCollapse) {
        field->setRowsLanded(true);
    } else {
        field->setRowsLanded(false);
        mFallScript.run(*context);
    }
}

int qeEliminatePhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* field = fieldOf(context);
    if (!field)
        return ms;
    int used = 0;
    while (used < ms) {
        if (field->rowsLanded()) {
            field->setPhase(qePlayfield::kPhaseSolidify);
            return used;
        }
        if (field->rowsSettled()) {
            field->setRowsLanded(true);
            continue;
        }
        // Seconds per row as whole milliseconds, then microseconds in 64 bits; the part of a
        // row is rounded to a float first, as replays of recorded games expect.
        const int64_t msPerRow     = qeTruncate(mFallSpeed.evaluate(context, 1000));
        int64_t       microsPerRow = msPerRow > 0 ? msPerRow * 1000 : 1;
        if (microsPerRow == 0)
            microsPerRow = 1;
        const int64_t t = ms - used;
        const float   rowPart =
            static_cast<float>(static_cast<double>(t * 1000) / static_cast<double>(microsPerRow));
        const int32_t distance = qeTruncate(static_cast<double>(rowPart) * qePlayfield::kRowUnit);
        if (field->lowerRows(distance))
            mLandScript.run(*context);
        used = ms;
    }
    return used;
}

// ---- solidify (8) ----

int qeSolidifyPhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* field = fieldOf(context);
    if (!field)
        return ms;
    forEachCell(*field, [&](qeCell& cell, int x, int y) {
        if (cell.hasFlag(qeCell::kDirty) && field->recomputeJoins(x, y))
            field->requestRedraw(qePlayfield::kRedrawField);
        if (kindMatches(cell, mAllMinos, mMinoMask))
            runOnCell(mMinoIterate, *context, cell, x, y);
    });
    field->setPhase(qePlayfield::kPhaseGravity);
    return 0;
}

// ---- gravity (9) ----

void qeGravityPhase::enter(qeScriptContext* context)
{
    qePlayfield* field = fieldOf(context);
    if (!mActive || !field)
        return;
    qePhase::enter(context);
    cascadeGravity(field->fallingBodies(), *field);
}

int qeGravityPhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* field = fieldOf(context);
    if (!field)
        return ms;
    int slice = ms;
    if (mActive && !stepFallingBodies(field->fallingBodies(), mFallSpeed, context, &slice, mLandScript))
        return ms;
    // Any change, eliminated cells included, gives the field another pass, gravity or not.
    if (field->fieldChanged()) {
        field->clearFieldChanged();
        field->countCascadePass();
        field->setPhase(qePlayfield::kPhasePattern);
    } else {
        field->setPhase(qePlayfield::kPhaseComplete);
    }
    return ms;
}

void qeGravityPhase::exit(qeScriptContext* context)
{
    if (mActive)
        qePhase::exit(context);
}

// ---- complete (10) ----

int qeCompletePhase::tick(qeScriptContext* context, int ms)
{
    qePlayfield* field = fieldOf(context);
    if (!field)
        return ms;
    // Generation's "begin" runs before a requested level begins.
    field->setPhase(qePlayfield::kPhaseGeneration);
    field->resetCascades();
    field->clearFresh();
    field->resetCascadeCount();
    field->advanceLevelIfRequested();
    return 0;
}
