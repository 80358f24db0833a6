// IxoFramesEntity: a sprite that shows one frame of a strip (or one of several textures).
#include "engine/scene/IxoFramesEntity.h"

#include "engine/core/IxoShared.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoTexturedMesh.h"
#include "engine/scene/IxoTween.h"

#include <cmath>
#include <limits>

IxoFramesEntity::IxoFramesEntity(IxoTextureState* state)
{
    IxoShared::hold(state, &mState);
    const IxoTexture* texture = state != nullptr ? state->currentTexture() : nullptr;
    // With several textures each one is a frame; with a single texture the frames are those of its
    // strip. The box is measured from frame 0 of the current texture in both cases.
    mMultiTexture             = state != nullptr && state->textureCount() > 1;
    IxoShared::adopt(new IxoTexturedMesh(texture), &mMesh);
    mFrameCount = mMultiTexture ? state->textureCount() : (texture != nullptr ? texture->frameCount() : 0);
    if (texture != nullptr && texture->frameCount() > 0) {
        const IxoTextureFrame first = texture->frame(0);
        // du and dv are fractions of the texture: a width of 256 with du = 0.25 gives a box 64
        // wide.
        mWidth                      = float(texture->mTextureWidth) * first.du;
        mHeight                     = float(texture->mTextureHeight) * first.dv;
    }
}

IxoFramesEntity::~IxoFramesEntity()
{
    IxoShared::letGo(&mMesh);
    IxoShared::letGo(&mState);
}

int32_t IxoFramesEntity::frameIndex() const
{
    if (mFrameCount <= 0)
        return 0;
    // Truncation toward zero; a value outside the int range (or NaN) has no frame of its own.
    if (!(std::fabs(mFrame) < float(std::numeric_limits<int32_t>::max())))
        return 0;
    // With 4 frames, 7.9 gives 7 % 4 = 3 and 4.0 gives 0. The remainder keeps the sign, so -1.5
    // gives -1, not 3.
    return static_cast<int32_t>(mFrame) % mFrameCount;
}

void IxoFramesEntity::draw()
{
    if (mFrameCount <= 0 || mState == nullptr || !mState->isVisible())
        return;
    // The frame is selected anew on every draw, before the mesh is asked whether it draws nothing,
    // because another holder of the shared state may have selected a different texture.
    const int32_t i = frameIndex();
    if (mMultiTexture)
        mState->selectTexture(i);
    else
        mMesh->selectFrame(i);
    if (mMesh->drawsNothing())
        return;
    mState->apply();
    mMesh->draw();
    mState->unapply();
}

void IxoFramesEntity::addFrameAnimation(float duration, float cycles, bool reverse)
{
    // With 8 frames and 2 cycles the tween runs from 0 to 16, and 16 % 8 is frame 0 again.
    // Reversed, it starts on frame 0 and goes on with frame 7.
    const float end = float(mFrameCount) * cycles;
    addAnimationWithId(kFrameAnimationId, std::make_unique<IxoTween>(&mFrame, duration, reverse ? end : 0.0f,
                                                                     reverse ? 0.0f : end, nullptr, 0));
}

void IxoFramesEntity::addFrameFadeAnimation(float duration, float cycles, bool reverse)
{
    addFrameAnimation(duration, cycles, reverse);
    // The starting alpha is read now, not when the tween starts. The alpha belongs to the state,
    // so everything drawn with that state fades too.
    if (mState != nullptr)
        addAnimationWithId(kFadeAnimationId,
                           std::make_unique<IxoTween>(&mState->mA, duration, mState->mA, 0.0f, nullptr, 0));
}
