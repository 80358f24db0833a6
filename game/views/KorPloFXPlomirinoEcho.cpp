// KorPloFXPlomirinoEcho: additive flashes of a piece's silhouette at the hold box, the next box and
// where a piece locks.
#include "game/views/KorPloFXPlomirinoEcho.h"

#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoFramesEntity.h"
#include "game/session/KorPloGame.h"
#include "game/views/ZorIZTypeNames.h"
#include "rules/data/qePlomirino.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"

namespace {
// Flashes one of seven additive silhouettes, picked by piece type, when play is called. play asks
// the virtual pieceType: the hold and next echoes read the session at that moment, while the lock
// echo answers with the type its update last captured. Types run from 1 to 7, child t - 1 belongs
// to type t, and 0 means no piece.
constexpr int32_t kLongType = 6;
} // namespace

KorPloFXPlomirinoEcho::KorPloFXPlomirinoEcho(float duration, IxoTexture* const textures[kTypes], bool reverse)
{
    for (int32_t t = 1; t <= kTypes; ++t) {
        auto* state = new IxoTextureState(1.0f, 1.0f, 1.0f, kAlpha, IxoRenderState::kBlendAdd);
        // A type without a texture still gets its child, so that the index type - 1 holds for the
        // types after it.
        if (textures[t - 1] != nullptr)
            state->addTexture(textures[t - 1]);
        state->dropInitialRef();
        auto* frames = addChild(std::make_unique<IxoFramesEntity>(state));
        frames->addFrameFadeAnimation(duration, 1.0f, reverse);
        frames->mHAnchor = kAnchorCentre;
        frames->mVAnchor = kAnchorMiddle;
        if (t == kLongType)
            frames->mTransform.mExtraZAngle = 90.0f;
    }
}

IxoFramesEntity* KorPloFXPlomirinoEcho::child(int32_t type) const
{
    return static_cast<IxoFramesEntity*>(getChild(type - 1));
}

void KorPloFXPlomirinoEcho::play()
{
    if (mGame == nullptr)
        return;
    const int64_t t = pieceType();
    for (int32_t i = 0; i < kTypes; ++i)
        getChild(i)->mVisible = i == t - 1;
    // With type 0 the loop has hidden every child; child 0 is then started unseen, which keeps the
    // index in range.
    IxoEntity* shown = getChild(t >= 1 && t <= kTypes ? int32_t(t - 1) : 0);
    shown->startAnimations();
    startAnimations();
}

int64_t KorPloFXHoldEcho::pieceType()
{
    return mGame != nullptr ? int64_t(mGame->holdPieceType()) : 0;
}

int64_t KorPloFXNextEcho::pieceType()
{
    if (mGame == nullptr || mGame->match() == nullptr)
        return 0;
    const qePlomirino* next = mGame->match()->queue().peek(0);
    return next != nullptr ? int64_t(next->id()) : 0;
}

void KorPloFXPieceLockEcho::update(float dt)
{
    KorPloFXPlomirinoEcho::update(dt);
    const qePlayfield* match = mGame != nullptr ? mGame->match() : nullptr;
    if (match == nullptr)
        return;
    const int32_t phase = match->phaseId();
    // Other phases keep the last capture, so it outlives the lock. Type and rotation are written
    // together after the checks and belong to the same piece.
    if (phase != qePlayfield::kPhaseFalling && phase != qePlayfield::kPhaseLock)
        return;
    const qePiece* piece = mGame->player().activePiece();
    if (piece == nullptr || piece->shape() == nullptr)
        return;
    mType     = piece->shape()->id();
    mRotation = piece->direction();
}

void KorPloFXPieceLockEcho::place(float x, float y, float w, float h)
{
    const float cell           = float(mCell);
    mTransform.mTranslation[0] = (x + w / 2.0f) * cell;
    mTransform.mTranslation[1] = (y + h / 2.0f) * cell;
    mTransform.mTranslation[2] = 0.0f;
    // Rotation 1 gives -90 degrees, a clockwise turn; the initial -1 gives 0.
    mTransform.mRotation[2]    = mRotation >= 0 && mRotation <= 3 ? -90.0f * float(mRotation) : 0.0f;
}
