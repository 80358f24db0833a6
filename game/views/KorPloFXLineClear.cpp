// KorPloFXLineClear: one cleared row shown, flashing, sliding down and bursting into blocks.
#include "game/views/KorPloFXLineClear.h"

#include "engine/core/IxoRandom.h"
#include "engine/core/IxoShared.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoInertialMover.h"
#include "engine/scene/IxoTexturedMesh.h"
#include "engine/scene/IxoTween.h"
#include "game/session/KorPloGame.h"
#include "game/views/KorPloPieceEntity.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePlayfield.h"

#include <algorithm>
#include <cmath>

namespace KorPloLineClearGeometry {

float showProgress(float phaseSeconds, float showSeconds)
{
    if (!(showSeconds > 0.0f))
        return 1.0f;
    const float p = phaseSeconds / showSeconds;
    return std::isnan(p) ? 1.0f : std::clamp(p, 0.0f, 1.0f);
}

// A triangle over the show: 0 at both ends, 0.15 at a quarter and 0.3 at half time, so the flash
// never gets more opaque than 0.3.
float flashAlpha(float progress)
{
    return (1.0f - std::fabs((0.5f - progress) * 2.0f)) * 0.3f;
}

// With 8 frames, half time gives trunc(7 * 0.5) = 3, and the last frame, 7, is reached only at
// progress 1. NaN is caught before the conversion to an integer, which would be undefined for it.
int32_t flashFrame(float progress, int32_t count)
{
    if (count <= 0)
        return -1;
    if (std::isnan(progress))
        return 0;
    const float frame = std::trunc(float(count - 1) * std::clamp(progress, 0.0f, 1.0f));
    return std::clamp(int32_t(frame), 0, count - 1);
}

// Negative because rows are stacked upwards in y, so falling lowers it. A cell of 32 over 0.2 s
// gives -160 per second; the 0.05 s floor also prevents a division by zero.
float fallVelocity(int32_t cell, float fallSeconds)
{
    return -float(cell) / std::max(fallSeconds, 0.05f);
}

} // namespace KorPloLineClearGeometry

using namespace KorPloLineClearGeometry;

// The order matters: the block constructor reads the owner's cell size and its flash and
// translucent states, so states, meshes and mCell must exist before the first block is made. The
// entity owns the blocks as children; mBlocks only points at them. A missing texture still gets a
// state, so look() has something to return for all three.
KorPloFXLineClear::KorPloFXLineClear(const Desc& desc)
    : mIndex(desc.index), mColumns(std::max(desc.columns, 0)), mRows(std::max(desc.rows, 0))
{
    IxoTexture* const        textures[3] = {desc.lockedMinos, desc.flash, desc.translucentMinos};
    static constexpr int32_t kBlends[3]  = {IxoRenderState::kBlendAlpha, IxoRenderState::kBlendAdd,
                                            IxoRenderState::kBlendAlpha};
    for (int32_t k = 0; k < 3; ++k) {
        auto* state = textures[k] != nullptr ? new IxoTextureState(1, 1, 1, 1, textures[k], kBlends[k])
                                             : new IxoTextureState(1, 1, 1, 1, kBlends[k]);
        IxoShared::adopt(state, &mStates[k]);
        IxoShared::adopt(new IxoTexturedMesh(textures[k]), &mMeshes[k]);
    }
    mCell = int32_t(mStates[kLocked]->imageHeight());
    for (int32_t i = 0; i < mColumns; ++i) {
        mBlocks.push_back(addChild(std::make_unique<KorPloFXLineClearBlock>(i, this)));
    }
    setState(kIdle);
}

KorPloFXLineClear::~KorPloFXLineClear()
{
    for (int32_t k = 0; k < 3; ++k) {
        IxoShared::letGo(&mMeshes[k]);
        IxoShared::letGo(&mStates[k]);
    }
}

// A row still on show belongs to the old match's phases, so it is dropped at once. Null is
// allowed: update() then stops before it reads a match.
void KorPloFXLineClear::setGame(KorPloGame* game)
{
    mGame = game;
    for (KorPloFXLineClearBlock* block : mBlocks) {
        block->setGame(game);
        block->setState(KorPloFXLineClearBlock::kHidden);
    }
    setState(kIdle);
}

// Before kShowing, takeClearedRow() must have given the blocks their minos and row, because
// placing them reads that row. Falling and bursting are not passed on from here: the blocks enter
// those states themselves by watching the same match phase.
void KorPloFXLineClear::setState(int32_t state)
{
    if (state == kIdle) {
        for (KorPloFXLineClearBlock* block : mBlocks)
            block->setState(KorPloFXLineClearBlock::kHidden);
        stopAnimations();
        mVisible = false;
    } else if (state == kShowing) {
        for (KorPloFXLineClearBlock* block : mBlocks)
            block->setState(KorPloFXLineClearBlock::kPlaced);
        mVisible = true;
    }
    mState = state;
}

// The rules mark a row being cleared with the animation of its last cell.
bool KorPloFXLineClear::takeClearedRow()
{
    // The caller has to make sure that there is a game with a match; neither is tested here.
    qePlayfield*  match  = mGame->match();
    const int32_t height = match->height();
    const int32_t width  = match->width();
    if (width <= 0)
        return false;
    int32_t found = 0;
    for (int32_t n = 0; n < std::min(mRows, height); ++n) {
        // n counts rows from the bottom, while the playfield counts from the top: in a field of 20
        // rows, n = 0 is row 19.
        const int32_t f    = height - 1 - n;
        const qeCell* last = match->cellAt(width - 1, f);
        if (last == nullptr || last->mAnimation == nullptr)
            continue;
        // Skips as many marked rows as the index says, so objects with indices 0, 1, 2 and so on
        // each take a different row of the same clear. An index beyond the number of cleared rows
        // finds none.
        if (found++ < mIndex)
            continue;
        // The height of the row's lower edge: n = 3 with a cell of 32 gives 96.
        mRowY = mStates[kLocked]->imageHeight() * float(n);
        for (int32_t i = 0; i < mColumns; ++i) {
            const qeCell* cell = match->cellAt(i, f);
            mBlocks[size_t(i)]->setMino(cell != nullptr ? cell->minoId() : 0, mRowY);
        }
        return true;
    }
    return false;
}

void KorPloFXLineClear::update(float dt)
{
    IxoEntity::update(dt);
    qePlayfield* match = mGame != nullptr ? mGame->match() : nullptr;
    if (match == nullptr)
        return;
    mPhaseSeconds       = float(match->phaseTimeMs()) / 1000.0f;
    const int32_t phase = match->phaseId();
    if (phase == qePlayfield::kPhaseAnimate) {
        // The state is tested first so that a row already on show is not taken again, which would
        // overwrite its minos. If no row is found, the state stays as it was and blocks of an
        // earlier clear may go on bursting.
        if (mState == kShowing || !takeClearedRow())
            return;
        // A new clear can start before the last burst is over; going through idle stops the old
        // animations before the blocks are placed again.
        if (mState == kFalling || mState == kBursting)
            setState(kIdle);
        // Entry 0 is read anew in each phase: here it is used as the length of the show, during
        // elimination as the length of the fall.
        mShowSeconds = match->getPhaseD(0);
        setState(kShowing);
        return;
    }
    if (phase == qePlayfield::kPhaseEliminate) {
        if (mState == kShowing) {
            mFallSeconds = match->getPhaseD(0);
            // Assigned directly, since setState() would have nothing more to do for this state.
            mState       = kFalling;
        }
        return;
    }
    if (mState == kFalling)
        mState = kBursting;
    if (mState == kIdle)
        return;
    // A single block that is not yet hidden keeps the whole row active.
    for (KorPloFXLineClearBlock* block : mBlocks)
        if (block->state() != KorPloFXLineClearBlock::kHidden)
            return;
    setState(kIdle);
}

KorPloFXLineClearBlock::KorPloFXLineClearBlock(int32_t column, KorPloFXLineClear* owner)
    : mOwner(owner), mColumn(column), mCell(owner->cell())
{
    const IxoTextureState* flash = owner->look(KorPloFXLineClear::kFlash);
    // Centres the flash on the cell: a flash image of 64 on a cell of 32 gives -16, so it
    // overhangs equally on both sides.
    mFlashOffset                 = (float(mCell) - flash->imageHeight()) / 2.0f;
    // The movers write straight into the block's x, y and z rotation, so their targets live as
    // long as the block itself.
    float* targets[3] = {&mTransform.mTranslation[0], &mTransform.mTranslation[1], &mTransform.mRotation[2]};
    for (int32_t k = 0; k < 3; ++k) {
        mMovers[k] = addAnimationWithId(k + 1, std::make_unique<IxoInertialMover>(targets[k], 0.0f));
    }
    // Each block has its own tween, but all of them drive the one alpha of the owner's translucent
    // state, so the row fades as a whole.
    mFade =
        addAnimationWithId(4, std::make_unique<IxoTween>(&owner->look(KorPloFXLineClear::kTranslucent)->mA,
                                                         kFadeSeconds, 1.0f, 0.0f, nullptr, 0));
    mWidth = mHeight = float(mCell);
    mHAnchor         = kAnchorCentre;
    mVAnchor         = kAnchorMiddle;
    setState(kHidden);
}

// The frame counts from the next draw, but the row height moves the block only when it is next
// placed.
void KorPloFXLineClearBlock::setMino(int64_t minoId, float rowY)
{
    mMinoFrame = KorPloPieceGeometry::cellFrame(minoId);
    mRowY      = rowY;
}

// Starts all movers and the shared fade, then gives each mover its speed. The blocks fly outwards
// from the middle: with 10 columns, column 0 drifts at -2.5 to -27, column 5 stays in line and
// column 9 drifts at 16.4 to 36.
void KorPloFXLineClearBlock::burst()
{
    const float   fall    = std::max(mOwner->fallSeconds(), 0.05f);
    const int32_t columns = std::max(mOwner->columns(), 1);
    startAnimations();
    const int xDraw = ixoRand();
    mMovers[0]->setVelocity((float(mColumn) / float(columns) - 0.5f) * float(xDraw % 50 + 4 * mColumn + 5));
    // Carries on downwards at 40% of the slide speed before gravity adds to it: a cell of 32 and a
    // fall of 0.2 s give -64.
    mMovers[1]->setVelocity(-0.4f * float(mCell) / fall);
    mMovers[1]->mAcceleration = kBurstGravity;
    const bool  positive      = ixoRand() % 2 == 1;
    const float spin          = float(ixoRand() % 100);
    mMovers[2]->setVelocity(positive ? spin : -spin);
}

void KorPloFXLineClearBlock::setState(int32_t state)
{
    switch (state) {
    case kHidden:
        mVisible = false;
        stopAnimations();
        break;
    case kPlaced:
        mVisible                   = true;
        // The block is anchored at its centre, hence the half cell: column 3 with a cell of 32
        // lies at x = 112.
        mTransform.mTranslation[0] = (float(mColumn) + 0.5f) * float(mCell);
        mTransform.mTranslation[1] = float(mCell) / 2.0f + mRowY;
        mTransform.mTranslation[2] = 0.0f;
        mTransform.mRotation[0] = mTransform.mRotation[1] = mTransform.mRotation[2] = 0.0f;
        // Placing is only a passing step; the state kept below is kWaiting, the one that draw()
        // and update() act on.
        state                                                                       = kWaiting;
        break;
    case kFalling:
        // The cross-fade may have ended a little short of 1, so the alpha is made full for the
        // slide. Only the y mover starts here; the fade waits for the burst.
        mOwner->look(KorPloFXLineClear::kTranslucent)->mA = 1.0f;
        mMovers[1]->start();
        mMovers[1]->mAcceleration = 0.0f;
        mMovers[1]->setVelocity(fallVelocity(mCell, mOwner->fallSeconds()));
        break;
    case kBursting:
        burst();
        break;
    default:
        break;
    }
    mState = state;
}

void KorPloFXLineClearBlock::update(float dt)
{
    IxoEntity::update(dt);
    const qePlayfield* match = mGame != nullptr ? mGame->match() : nullptr;
    if (match == nullptr)
        return;
    const int32_t phase = match->phaseId();
    // Nothing changes state while the clear animation runs. A block left over from an earlier
    // burst is not hidden here either, but the owner resets it when it takes a new row.
    if (phase == qePlayfield::kPhaseAnimate)
        return;
    if (phase == qePlayfield::kPhaseEliminate) {
        if (mState == kWaiting)
            setState(kFalling);
        return;
    }
    // Includes blocks still waiting, so a row whose elimination phase was never seen by an update
    // bursts straight away instead of staying on screen.
    if (mState >= kPlaced && mState <= kFalling) {
        setState(kBursting);
        return;
    }
    // Either end is enough: the shared fade is nearly out, or this block has dropped below -35.
    if (mState == kBursting && (mOwner->look(KorPloFXLineClear::kTranslucent)->mA <= 0.01f ||
                                mTransform.mTranslation[1] < kGoneBelow))
        setState(kHidden);
}

// The states and meshes are shared by the whole row, so frame and alpha are set again for each
// block just before use. While falling or bursting the alpha is left alone, as setState() and the
// fade control it then.
void KorPloFXLineClearBlock::draw()
{
    if (mGame == nullptr)
        return;
    IxoTextureState* locked          = mOwner->look(KorPloFXLineClear::kLocked);
    IxoTextureState* translucent     = mOwner->look(KorPloFXLineClear::kTranslucent);
    IxoTexturedMesh* lockedMesh      = mOwner->mesh(KorPloFXLineClear::kLocked);
    IxoTexturedMesh* translucentMesh = mOwner->mesh(KorPloFXLineClear::kTranslucent);
    if (mState == kFalling || mState == kBursting) {
        if (!translucent->isVisible())
            return;
        translucentMesh->selectFrame(mMinoFrame);
        translucent->apply();
        translucentMesh->draw();
        translucent->unapply();
        return;
    }
    if (mState != kWaiting)
        return;
    // The alphas of the two minos add up to 1: a quarter into the show, the locked one has 0.75
    // and the translucent one 0.25.
    const float p   = showProgress(mOwner->phaseSeconds(), mOwner->showSeconds());
    locked->mA      = 1.0f - p;
    translucent->mA = p;
    for (IxoTextureState* state : {locked, translucent}) {
        if (!state->isVisible())
            continue;
        IxoTexturedMesh* mesh = state == locked ? lockedMesh : translucentMesh;
        mesh->selectFrame(mMinoFrame);
        state->apply();
        mesh->draw();
        state->unapply();
    }
    IxoTexturedMesh* flashMesh = mOwner->mesh(KorPloFXLineClear::kFlash);
    const int32_t    frame     = flashFrame(p, flashMesh->mQuadCount);
    IxoTextureState* flash     = mOwner->look(KorPloFXLineClear::kFlash);
    flash->mA                  = flashAlpha(p);
    if (frame < 0 || !flash->isVisible())
        return;
    // The offset applies to the flash alone; the matching pop restores the matrix for whatever is
    // drawn next.
    glPushMatrix();
    glTranslatef(mFlashOffset, mFlashOffset, 0.0f);
    flashMesh->selectFrame(frame);
    flash->apply();
    flashMesh->draw();
    flash->unapply();
    glPopMatrix();
}
