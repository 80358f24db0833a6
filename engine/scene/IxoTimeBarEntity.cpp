// IxoTimeBarEntity: a framed bar that shrinks and turns orange, then red, as time runs out.
#include "engine/scene/IxoTimeBarEntity.h"

#include "engine/core/IxoShared.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoGeneratedMesh.h"

#include <algorithm>

namespace {

// An image quad: the state's texture, the mesh scaled to the image's pixels and its texture
// coordinates to the used part of the texture.
void showImage(IxoQuadEntity* quad, IxoTextureState* state)
{
    quad->setRenderState(state);
    quad->mWidth  = state->imageWidth();
    quad->mHeight = state->imageHeight();
    quad->mesh()->scale(quad->mWidth, quad->mHeight, 1);
    quad->mesh()->scaleTexCoords(state->usedFractionX(), state->usedFractionY(), 1);
}

} // namespace

IxoTimeBarEntity::IxoTimeBarEntity(const int32_t* value, const IxoTimeBarDesc& desc)
    : IxoQuadEntity(IxoVertexFormat::kTexUV), mValue(value), mDesc(desc)
{
    IxoTextureState* frameState =
        new IxoTextureState(1, 1, 1, 1, desc.frameTexture, IxoRenderState::kBlendAlpha);
    frameState->dropInitialRef();
    showImage(this, frameState);

    IxoShared::adopt(new IxoTextureState(0, 1, 0, 1, desc.barTexture, IxoRenderState::kBlendAlpha),
                     &mBarState);
    auto bar = std::make_unique<IxoQuadEntity>(IxoVertexFormat::kTexUV);
    mBar     = bar.get();
    showImage(mBar, mBarState);
    mBar->mTransform.mTranslation[0] = float(desc.barX);
    mBar->mTransform.mTranslation[1] = float(desc.barY);
    mBarWidth                        = mBar->mWidth;
    mBarHeight                       = mBar->mHeight;
    addChild(std::move(bar));
}

IxoTimeBarEntity::~IxoTimeBarEntity()
{
    IxoShared::letGo(&mBarState);
}

void IxoTimeBarEntity::update(float /*dt*/)
{
    if (mValue == nullptr)
        return;
    const float remaining = float(mDesc.total) - float(*mValue);
    if (remaining > float(mDesc.firstThreshold)) {
        mBarState->mR = 0, mBarState->mG = 1, mBarState->mB = 0;
    } else if (remaining > float(mDesc.secondThreshold)) {
        mBarState->mR = 1, mBarState->mG = 0.5f, mBarState->mB = 0;
    } else {
        mBarState->mR = 1, mBarState->mG = 0, mBarState->mB = 0;
    }
    // A level that runs past the total must not draw the bar leftward out of its frame.
    mFraction              = mDesc.total > 0 ? std::clamp(remaining / float(mDesc.total), 0.0f, 1.0f) : 0.0f;
    IxoGeneratedMesh* mesh = mBar->quadMesh();
    if (mesh == nullptr)
        return;
    mesh->setQuadRect(0, 0, 0, mBarWidth * mFraction, mBarHeight);
    mesh->setQuadTexRect(0, 0, 0, mBarState->usedFractionX() * mFraction, mBarState->usedFractionY());
}
