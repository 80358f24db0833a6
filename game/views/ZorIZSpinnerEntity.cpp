// ZorIZSpinnerEntity: the rotating burst behind the hold box and the next preview.
#include "game/views/ZorIZSpinnerEntity.h"

#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoTween.h"
#include "game/views/ZorIZTypeNames.h"

#include <cmath>

// Builds three quads that share one blended render state, each showing its own third of the
// texture strip, and gives each a tween on its third rotation component. The tweens point straight
// into the quads' transforms, so a layer must stay alive as long as its animation does. restart()
// leaves the starting of the turns to the base class.
ZorIZSpinnerEntity::ZorIZSpinnerEntity(IxoTexture* texture)
{
    auto*       state = texture != nullptr
                            ? new IxoTextureState(1.0f, 1.0f, 1.0f, kAlpha, texture, IxoRenderState::kBlendAlpha)
                            : new IxoTextureState(1.0f, 1.0f, 1.0f, kAlpha, IxoRenderState::kBlendAlpha);
    // The integer division drops any remainder: an image 100 wide gives layers 33 wide, whose left
    // edge lands on floor(-16.5) = -17.
    const float w     = float(int32_t(state->imageWidth()) / kLayers);
    const float h     = state->imageHeight();
    const float fx    = state->usedFractionX() / float(kLayers);
    const float fy    = state->usedFractionY();
    for (int32_t i = 0; i < kLayers; ++i) {
        auto  layer = std::make_unique<IxoQuadEntity>(IxoVertexFormat::kTexUV);
        auto* quad  = layer.get();
        quad->setRenderState(state);
        quad->quadMesh()->setQuadRect(0, std::floor(-w / 2.0f), std::floor(-h / 2.0f), w, h);
        quad->quadMesh()->setQuadTexRect(0, float(i) * fx, 0.0f, fx, fy);
        addChild(std::move(layer));
        const float turn = i == 1 ? -90.0f : 90.0f;
        addAnimationWithId(i, std::make_unique<IxoTween>(&quad->mTransform.mRotation[2], kTurnSeconds, 0.0f,
                                                         turn, nullptr, 0));
    }
    // The layers hold the state now.
    state->release();
    if (state->mRefCount <= 0)
        delete state;
}

IxoQuadEntity* ZorIZSpinnerEntity::layer(int32_t i) const
{
    // The unchecked cast holds because the constructor adds only IxoQuadEntity children, in index
    // order.
    return static_cast<IxoQuadEntity*>(getChild(i));
}

void ZorIZSpinnerEntity::restart()
{
    startAnimations();
}
