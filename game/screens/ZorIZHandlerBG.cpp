// ZorIZHandlerBG: the bottom screen: the background image and its waves in the level's colour.
#include "game/screens/ZorIZHandlerBG.h"

#include "engine/core/IxoApp.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoAdditiveLayers.h"
#include "engine/scene/IxoMeshEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/screens/ZorIZScreenNames.h"
#include "game/session/KorPloPieceColour.h"
#include "game/views/ZorIZTypeNames.h"
#include "game/views/ZorIZWaveEntity.h"

// Puts the background picture and its waves into one scene and lets its colour and visibility be
// changed from outside. buildScene makes the entities, has the layers object draw the image's
// subtree, applies the colour of piece 0 and ends with everything hidden. The setters work through
// raw pointers into that scene, so they do nothing before it is built.
ZorIZHandlerBG::ZorIZHandlerBG(const ZorIZScreenContext& context) : ZorIZHandlerBase(context, true, false) {}

ZorIZHandlerBG::~ZorIZHandlerBG()
{
    // The image outlives mLayers, a member of this class, because the views go with the base;
    // without this it would keep a pointer to a destroyed object.
    if (mBackground != nullptr)
        mBackground->mSubtreeDraw = nullptr;
}

void ZorIZHandlerBG::buildScene()
{
    mRoot       = makeSceneRoot();
    mBackground = attach("bg", mRoot, factory()->makeImage(kBackgroundImage, kZorIZAdditive, {4.0f, 4.0f}));
    mWave       = attach("bgAnim", mBackground, ZorIZWaveEntity::fromArt(*factory()));
    mLayers     = std::make_unique<IxoAdditiveLayers>(mBackground);
    for (int32_t k = 0; k < ZorIZWaveEntity::kLayers; ++k)
        mLayers->addLayer(mWave->layer(k));
    mBackground->mSubtreeDraw = mLayers.get();
    addSceneView();

    const KorPloColour colour = getPieceColour(0);
    setBackgroundColour(colour.r, colour.g, colour.b);
    showBackground(false);
}

void ZorIZHandlerBG::onActivate()
{
    if (IxoApp::cInstance != nullptr)
        IxoApp::cInstance->postScreenMessage(kIxoMsgPushHandler, zorizScreenName(kZorIZScreenSplash));
}

void ZorIZHandlerBG::setBackgroundColour(float r, float g, float b)
{
    if (mBackground == nullptr)
        return;
    if (auto* state = dynamic_cast<IxoTextureState*>(mBackground->renderState())) {
        state->mR = r;
        state->mG = g;
        state->mB = b;
    }
    // mWave needs no check of its own: buildScene sets it right after mBackground.
    mWave->setColour(r, g, b);
}

void ZorIZHandlerBG::showBackground(bool shown)
{
    if (mRoot == nullptr)
        return;
    mWave->setAnimating(shown);
    mRoot->setVisible(shown, false);
}
