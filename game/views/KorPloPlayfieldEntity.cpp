// KorPloPlayfieldEntity: draws the visible cells of the match, rows sliding down after a removal.
#include "game/views/KorPloPlayfieldEntity.h"

#include "engine/core/IxoShared.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoTexturedMesh.h"
#include "game/session/KorPloGame.h"
#include "game/views/KorPloPieceEntity.h"
#include "game/views/ZorIZTypeNames.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePlayfield.h"

#include <algorithm>

KorPloPlayfieldEntity::KorPloPlayfieldEntity(int32_t cell, IxoTextureState* state) : mCell(cell)
{
    // Takes a reference that the destructor gives back. The state may be null: the strip then
    // keeps its plain texture coordinates and draw returns before using it.
    IxoShared::hold(state, &mState);
    mStrip = std::make_unique<IxoTexturedMesh>(KorPloPieceEntity::kStripFrames, IxoVertexFormat::kTexUV);
    for (int32_t q = 0; q < KorPloPieceEntity::kStripFrames; ++q)
        mStrip->setQuadRect(q, 0.0f, 0.0f, float(cell), float(cell));
    if (mState != nullptr)
        mStrip->scaleTexCoords(mState->usedFractionX(), mState->usedFractionY(), 1.0f);
}

KorPloPlayfieldEntity::~KorPloPlayfieldEntity()
{
    IxoShared::letGo(&mState);
}

void KorPloPlayfieldEntity::bind(KorPloGame* session)
{
    mSession                 = session;
    const qePlayfield* match = session != nullptr ? session->match() : nullptr;
    mColumns                 = match != nullptr ? match->width() : 0;
    // Only half of the match's rows count as visible: a height of 40 gives 20. Without a match
    // both sizes are 0.
    mVisibleRows             = match != nullptr ? match->height() / 2 : 0;
}

float KorPloPlayfieldEntity::rowShift(int32_t rowOffset, int32_t cell)
{
    // An offset of 500000 with a cell of 22 gives 11 units, half a cell upwards.
    return float(rowOffset) * 0.000001f * float(cell);
}

void KorPloPlayfieldEntity::draw()
{
    qePlayfield* match = mSession != nullptr ? mSession->match() : nullptr;
    if (match == nullptr || mState == nullptr || (mSession->paused() && !mSession->over()))
        return;
    const int32_t phase   = match->phaseId();
    // True only for the first draw that sees the animation phase, so mLastPhase must be updated
    // after this test. Draws that return early above leave mLastPhase as it was.
    mRedraw               = phase == qePlayfield::kPhaseAnimate && mLastPhase != qePlayfield::kPhaseAnimate;
    mLastPhase            = phase;
    const int32_t height  = match->height();
    const int32_t rows    = std::min(mVisibleRows, height);
    const int32_t columns = std::min(mColumns, match->width());
    const float   cell    = float(mCell);
    mState->apply();
    glPushMatrix();
    for (int32_t v = 0; v < rows; ++v) {
        // Match rows count downwards while drawing goes upwards: with a height of 40, v = 0 reads
        // row 39 and v = 19 reads row 20.
        const int32_t f = height - 1 - v;
        glPushMatrix();
        const float shift = rowShift(match->rowOffset(f), mCell);
        if (shift != 0.0f)
            glTranslatef(0.0f, shift, 0.0f);
        glTranslatef(float(columns - 1) * cell, 0.0f, 0.0f);
        for (int32_t x = columns - 1; x >= 0; --x) {
            const qeCell* c = match->cellAt(x, f);
            if (c != nullptr && c->hasMino() && (mRedraw || c->mAnimation == nullptr)) {
                mStrip->selectFrame(KorPloPieceGeometry::cellFrame(c->minoId()));
                mStrip->draw();
            }
            // Steps left for empty and skipped cells too, or the rest of the row would shift.
            glTranslatef(-cell, 0.0f, 0.0f);
        }
        glPopMatrix();
        // Moves up after the row's own matrix is popped, so one row's slide never adds to the rows
        // above it.
        glTranslatef(0.0f, cell, 0.0f);
    }
    glPopMatrix();
    mState->unapply();
}
