// KorPloPieceEntity: the views that draw one piece: ghost, falling, locking, held and next pieces.
#include "game/views/KorPloPieceEntity.h"

#include "engine/core/IxoShared.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoTexturedMesh.h"
#include "game/session/KorPloGame.h"
#include "game/views/ZorIZTypeNames.h"
#include "rules/data/qePlomirino.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"

#include <algorithm>

namespace KorPloPieceGeometry {

// Draws a single piece, read from the session at draw time, as minos from a frame strip or as one
// image per type. draw checks the session, the pause and the texture state, asks the subclass's
// getPiece for shape, direction, reference point and clip, and hands over to drawMinos or
// drawImage. The active-piece views place the point by field row and column; the held and next
// views leave it at 0 and are centred. Alpha lives in the texture state, which tweens and the
// locking view write directly, so views given the same state change together.
int32_t pieceFrame(int64_t pieceId)
{
    static constexpr int32_t kFrames[] = {0, 6, 1, 2, 3, 4, 7, 5};
    return pieceId >= 0 && pieceId <= 7 ? kFrames[pieceId] : 7;
}

// Unlike in pieceFrame, id 0 gives 7 here and id 6 gives 6, not 7.
int32_t cellFrame(int64_t minoId)
{
    return minoId >= 1 && minoId <= 7 ? int32_t(minoId) : 7;
}

ImagePlacement imagePlacement(int64_t pieceId, int32_t direction)
{
    // glRotatef turns the image about its local origin, so each direction needs its own offset to
    // bring the image back over the piece's cells. Id 7 and unknown ids get no offset and no turn.
    static constexpr ImagePlacement kCommon[4] = {{-1, 0, 0}, {0, 2, 1}, {2, 1, 2}, {1, -1, 3}};
    static constexpr ImagePlacement kLong[4]   = {{-1, 0, 0}, {1, 2, 1}, {3, 0, 2}, {1, -2, 3}};
    if (direction < 0 || direction > 3)
        return {};
    if (pieceId >= 1 && pieceId <= 5)
        return kCommon[direction];
    if (pieceId == 6)
        return kLong[direction];
    return {};
}

Shift centring(int32_t columns, int32_t rows, int32_t cell)
{
    // An odd count shifts by half a cell, an even one by a whole cell: three columns and two rows
    // with cell 20 give -10 and -20.
    return {-(0.5f + (columns % 2 == 0 ? 0.5f : 0.0f)) * float(cell),
            -(0.5f + (rows % 2 == 0 ? 0.5f : 0.0f)) * float(cell)};
}

bool rowShown(float y, int32_t markRow, int32_t gridRow, int32_t cell, float clip)
{
    // The comparison is strict. With cell 20, clip 400, y 380 and mark row 1, grid row 0 lies at
    // 400 and is left out, while row 1 lies at 380 and is drawn.
    return y + float(markRow - gridRow) * float(cell) < clip;
}

float lockingAlpha(int32_t phaseTimeMs, float lockDelaySeconds)
{
    constexpr float kFull = 0.4f;
    // The negated test also catches NaN, so the division below gets a positive divisor.
    if (!(lockDelaySeconds > 0.0f))
        return kFull;
    // Half of the delay gives 0.4 * 0.5 = 0.2; the clamp holds 0.4 once the phase time passes the
    // delay.
    const float alpha = kFull * (qePlayfield::seconds(phaseTimeMs) / lockDelaySeconds);
    return std::clamp(alpha, 0.0f, kFull);
}

} // namespace KorPloPieceGeometry

using namespace KorPloPieceGeometry;

KorPloPieceEntity::KorPloPieceEntity(const KorPloPieceLook& look, bool centred, bool hideWhenOver)
    : mCell(look.cell), mOffset(look.offset), mPerMino(look.perMino), mCentred(centred),
      mHideWhenOver(hideWhenOver)
{
    // The destructor gives back the reference taken here. A null state leaves the view without
    // meshes, and draw then returns early.
    IxoShared::hold(look.state, &mState);
    if (mState == nullptr)
        return;
    if (mPerMino) {
        mStrip = std::make_unique<IxoTexturedMesh>(kStripFrames, IxoVertexFormat::kTexUV);
        for (int32_t q = 0; q < kStripFrames; ++q)
            mStrip->setQuadRect(q, 0.0f, 0.0f, float(mCell), float(mCell));
        mStrip->scaleTexCoords(mState->usedFractionX(), mState->usedFractionY(), 1.0f);
        return;
    }
    for (int32_t k = 0; k < kPieceImages; ++k) {
        // The texture is selected before its size and used fraction are read. Index k serves both
        // the quad and the texture of piece id k + 1.
        mState->selectTexture(k);
        auto quad = std::make_unique<IxoQuadMesh>(IxoVertexFormat::kTexUV);
        quad->scale(mState->imageWidth(), mState->imageHeight(), 1.0f);
        quad->scaleTexCoords(mState->usedFractionX(), mState->usedFractionY(), 1.0f);
        mImages.push_back(std::move(quad));
    }
}

KorPloPieceEntity::~KorPloPieceEntity()
{
    IxoShared::letGo(&mState);
}

void KorPloPieceEntity::draw()
{
    if (mSession == nullptr || mSession->match() == nullptr || mState == nullptr)
        return;
    // Paused hides the pieces, except the last picture of a game over for the views that keep it.
    if (mSession->paused() && !(mSession->over() && !mHideWhenOver))
        return;
    if (!mState->isVisible())
        return;
    const qePlomirino* shape     = nullptr;
    int32_t            direction = 0;
    float              x = 0.0f, y = 0.0f, clip = kNoClip;
    if (!getPiece(&shape, &direction, &x, &y, &clip) || shape == nullptr)
        return;
    if (mPerMino)
        drawMinos(*shape, direction, x, y, clip);
    else
        drawImage(*shape, direction, x, y);
}

void KorPloPieceEntity::centre(const qePlomirino& shape, int32_t direction)
{
    if (!mCentred)
        return;
    const qePlomirino::Extent box   = shape.extent(direction);
    const Shift               shift = centring(box.columns, box.rows, mCell);
    glTranslatef(shift.x, shift.y, 0.0f);
}

void KorPloPieceEntity::drawMinos(const qePlomirino& shape, int32_t direction, float x, float y, float clip)
{
    if (direction < 0 || mStrip == nullptr)
        return;
    const qePlomirino::Point mark = shape.firstMark(direction);
    const float              cell = float(mCell);
    glPushMatrix();
    // The origin moves to grid cell (0, 0) so that the mark lands on the reference point. With
    // cell 20, mark (1, 1), point (60, 200), no offset and no centring, it is (40, 220); cell (1,
    // 1) then draws at (60, 200), since grid rows run down.
    glTranslatef(x - float(mark.column) * cell + float(mOffset), y + float(mark.row) * cell + float(mOffset),
                 0.0f);
    centre(shape, direction);
    mStrip->selectFrame(pieceFrame(shape.id()));
    mState->apply();
    for (int32_t g = 0; g < qePlomirino::kSize; ++g) {
        if (!rowShown(y, mark.row, g, mCell, clip))
            continue;
        for (int32_t k = 0; k < qePlomirino::kSize; ++k) {
            if (!shape.isCell(k, g, direction))
                continue;
            glPushMatrix();
            glTranslatef(float(k) * cell, -float(g) * cell, 0.0f);
            mStrip->draw();
            glPopMatrix();
        }
    }
    mState->unapply();
    glPopMatrix();
}

void KorPloPieceEntity::drawImage(const qePlomirino& shape, int32_t direction, float x, float y)
{
    const int64_t id = shape.id();
    if (id < 1 || id > kPieceImages || size_t(id) > mImages.size() || mState->textureCount() < id)
        return;
    const ImagePlacement place = imagePlacement(id, direction);
    const float          cell  = float(mCell);
    glPushMatrix();
    glTranslatef(x + float(place.dx) * cell + float(mOffset), y + float(place.dy) * cell + float(mOffset),
                 0.0f);
    // Centring has to come before the rotation, as a later shift would act along the turned axes.
    centre(shape, direction);
    glRotatef(-90.0f * float(place.quarterTurns), 0.0f, 0.0f, 1.0f);
    // The selection sits in the shared state, so it is made again at each draw; the constructor
    // leaves the last image selected.
    mState->selectTexture(int32_t(id - 1));
    mState->apply();
    mImages[size_t(id - 1)]->draw();
    mState->unapply();
    glPopMatrix();
}

namespace {

// The active piece of the session's match, with its shape; null without one.
const qePiece* activePiece(KorPloGame* session)
{
    if (session == nullptr || session->match() == nullptr)
        return nullptr;
    const qePiece* piece = session->player().activePiece();
    // A piece without a shape counts as none, so callers can use the shape unchecked.
    return piece != nullptr && piece->shape() != nullptr ? piece : nullptr;
}

} // namespace

KorPloGhostEntity::KorPloGhostEntity(int32_t cell, IxoTextureState* state)
    : KorPloActivePieceEntity({cell, state, false, 0}, false, true)
{
    if (state == nullptr)
        return;
    // The tween's end value is read before the alpha is set to 0; the other way round the fade
    // would end at 0.
    addTween(&state->mA, kFadeSeconds, 0.0f, state->mA);
    state->mA = 0.0f;
}

int32_t KorPloGhostEntity::rowOf(const qePiece& piece) const
{
    return piece.ghostRow();
}

KorPloFallingPieceEntity::KorPloFallingPieceEntity(int32_t cell, IxoTextureState* state, bool hideWhenOver)
    : KorPloActivePieceEntity({cell, state, true, 0}, false, hideWhenOver)
{
}

int32_t KorPloFallingPieceEntity::rowOf(const qePiece& piece) const
{
    return piece.row();
}

bool KorPloActivePieceEntity::getPiece(const qePlomirino** shape, int32_t* direction, float* x, float* y,
                                       float* clip)
{
    const qePiece* piece = activePiece(mSession);
    if (piece == nullptr)
        return false;
    // Field rows count from the top while y grows upwards: with height 40 and cell 20, row 39
    // gives y 0 and row 20 gives 380. The clip is at half the height, 400, so row 19, at 400, is
    // left out.
    const int32_t height = mSession->match()->height();
    *shape               = piece->shape();
    *direction           = piece->direction();
    *x                   = float(piece->column() * mCell);
    *y                   = float((height - rowOf(*piece) - 1) * mCell);
    *clip                = float(height / 2 * mCell);
    return true;
}

KorPloLockingPieceEntity::KorPloLockingPieceEntity(int32_t cell, IxoTextureState* state)
    : KorPloFallingPieceEntity(cell, state, true)
{
}

void KorPloLockingPieceEntity::update(float dt)
{
    KorPloFallingPieceEntity::update(dt);
    const qePlayfield* match = mSession != nullptr ? mSession->match() : nullptr;
    if (match == nullptr || match->phaseId() != qePlayfield::kPhaseLock || textureState() == nullptr) {
        mVisible = false;
        return;
    }
    // The alpha is computed afresh from the phase time, not added up, so it starts low again at
    // the next lock.
    textureState()->mA = lockingAlpha(match->phaseTimeMs(), match->getPhaseD(0));
    mVisible           = true;
}

KorPloHoldEntity::KorPloHoldEntity(const KorPloPieceLook& look) : KorPloPieceEntity(look, true, false) {}

bool KorPloHoldEntity::getPiece(const qePlomirino** shape, int32_t* direction, float* x, float* y,
                                float* clip)
{
    const qePlayfield* match = mSession != nullptr ? mSession->match() : nullptr;
    if (match == nullptr || match->heldPiece() == nullptr)
        return false;
    *shape     = match->heldPiece();
    *direction = match->heldDirection();
    *x = *y = 0.0f;
    *clip   = kNoClip;
    return true;
}

KorPloNextEntity::KorPloNextEntity(int32_t index, int32_t count, float step, float slideFrom,
                                   const KorPloPieceLook& look)
    : KorPloPieceEntity(look, true, false), mIndex(index), mCount(count)
{
    // This is the resting place, and the last view depends on it because none of its tweens sets
    // y.
    mTransform.mTranslation[1] = step;
    if (index >= count - 1) {
        if (look.state != nullptr)
            addTween(&look.state->mA, kFadeSeconds, 0.0f, look.state->mA);
        addTween(&mTransform.mScale[0], kSlideSeconds, 0.0f, 1.0f);
        addTween(&mTransform.mScale[1], kSlideSeconds, 0.0f, 1.0f);
        addTween(&mTransform.mRotation[2], kSlideSeconds, -360.0f, 0.0f);
        return;
    }
    // The queue is read at every draw, so once a piece leaves, this view shows what the one after
    // it showed. Starting slideFrom away from step turns that jump into a slide.
    addTween(&mTransform.mTranslation[1], kSlideSeconds, step + slideFrom, step);
}

bool KorPloNextEntity::getPiece(const qePlomirino** shape, int32_t* direction, float* x, float* y,
                                float* clip)
{
    qePlayfield* match = mSession != nullptr ? mSession->match() : nullptr;
    if (match == nullptr)
        return false;
    int nextDirection = 0;
    *shape            = match->queue().peek(mIndex, &nextDirection);
    *direction        = nextDirection;
    *x = *y = 0.0f;
    *clip   = kNoClip;
    // A null entry from the queue makes this false, and nothing is drawn.
    return *shape != nullptr;
}
