// ZorIZWaveEntity: the scrolling wave layers of the background screen.
#include "game/views/ZorIZWaveEntity.h"

#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoTween.h"
#include "game/factory/ZorIZFactory.h"

// Stacks three additive quads of one size and slides their texture rectangles sideways. A looping
// tween per layer writes into mValues, and update() turns those values into texture offsets, so
// the quads themselves stay where they are. setAnimating() decides whether update() applies the
// values.
ZorIZWaveEntity::ZorIZWaveEntity(float width, float height, IxoTexture* const textures[kLayers])
{
    mWidth  = width;
    mHeight = height;
    for (int32_t k = 0; k < kLayers; ++k) {
        auto* state =
            textures[k] != nullptr
                ? new IxoTextureState(1.0f, 1.0f, 1.0f, kAlpha, textures[k], IxoRenderState::kBlendAdd)
                : new IxoTextureState(1.0f, 1.0f, 1.0f, kAlpha, IxoRenderState::kBlendAdd);
        if (k == 0) {
            mFx = state->usedFractionX();
            mFy = state->usedFractionY();
        }
        state->dropInitialRef();
        auto* quad = addChild(std::make_unique<IxoQuadEntity>(IxoVertexFormat::kTexUV));
        quad->setRenderState(state);
        quad->quadMesh()->setQuadRect(0, 0.0f, 0.0f, width, height);
        quad->quadMesh()->setQuadTexRect(0, 0.0f, 0.0f, mFx, mFy);
        // The tween writes into mValues[k]; mTweens keeps a bare pointer to it so that
        // setAnimating() can start the loop again.
        mTweens[k] =
            addAnimation(std::make_unique<IxoTween>(&mValues[k], kLoopSeconds[k], 0.0f, 2.0f, nullptr, 0));
        mTweens[k]->startLooping();
    }
    mAnimating = true;
}

IxoQuadEntity* ZorIZWaveEntity::layer(int32_t k) const
{
    return static_cast<IxoQuadEntity*>(getChild(k));
}

void ZorIZWaveEntity::update(float dt)
{
    // The base update runs even when the waves are stopped; the texture rectangles then keep their
    // last position.
    IxoEntity::update(dt);
    if (!mAnimating)
        return;
    for (int32_t k = 0; k < kLayers; ++k) {
        const float s = k == 1 ? -1.0f : 1.0f;
        // With mValues at 0.5 and mFx at 0.75, layer 0 starts at 0.375 and layer 1 at -0.375.
        // Vertically the band from 0.1 to 0.9 of mFy replaces the full height set by the
        // constructor.
        layer(k)->quadMesh()->setQuadTexRect(0, s * mValues[k] * mFx, 0.1f * mFy, mFx, 0.8f * mFy);
    }
}

void ZorIZWaveEntity::setColour(float r, float g, float b)
{
    for (int32_t k = 0; k < kLayers; ++k) {
        // Each layer has a state of its own, so all three are written; alpha is left alone.
        auto* state = static_cast<IxoTextureState*>(layer(k)->renderState());
        state->mR   = r;
        state->mG   = g;
        state->mB   = b;
    }
}

void ZorIZWaveEntity::setAnimating(bool animating)
{
    mAnimating = animating;
    if (!animating)
        return;
    for (IxoTween* tween : mTweens)
        tween->startLooping();
}

std::unique_ptr<ZorIZWaveEntity> ZorIZWaveEntity::fromArt(ZorIZFactory& factory)
{
    IxoTexture*       background      = factory.texture(1026);
    IxoTexture* const layers[kLayers] = {factory.texture(1034), factory.texture(1036), factory.texture(1038)};
    // Without a background image the entity is still made, with quads of zero size.
    const float       width           = background != nullptr ? float(background->mImageWidth) : 0.0f;
    const float       height          = background != nullptr ? float(background->mImageHeight) : 0.0f;
    return std::make_unique<ZorIZWaveEntity>(width, height, layers);
}
