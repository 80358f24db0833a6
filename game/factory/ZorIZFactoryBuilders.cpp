// ZorIZFactory: the builders of boxes, images, frame animations, buttons and texts from resource ids.
#include "game/factory/ZorIZFactory.h"

#include "engine/core/IxoShared.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoNumberEntity.h"
#include "engine/scene/IxoStringEntity.h"

namespace {

void place(IxoEntity& entity, float x, float y, int32_t hAnchor, int32_t vAnchor)
{
    entity.mTransform.mTranslation[0] = x;
    entity.mTransform.mTranslation[1] = y;
    entity.mTransform.mTranslation[2] = 0.0f;
    entity.mHAnchor                   = hAnchor;
    entity.mVAnchor                   = vAnchor;
}

// The entity holds the state from now on; its creation reference is dropped.
template <class State> State* handedOn(State* state)
{
    state->dropInitialRef();
    return state;
}

} // namespace

IxoTexture* ZorIZFactory::texture(int32_t id)
{
    IxoTexture* texture = dynamic_cast<IxoTexture*>(getProduct(id));
    if (texture != nullptr)
        texture->upload();
    return texture;
}

IxoTextureState* ZorIZFactory::stateOf(int32_t textureId, float r, float g, float b, float a, int32_t blend)
{
    IxoTexture* image = texture(textureId);
    return handedOn(image != nullptr ? new IxoTextureState(r, g, b, a, image, blend)
                                     : new IxoTextureState(r, g, b, a, blend));
}

std::unique_ptr<IxoQuadEntity> ZorIZFactory::makeFrame(float r, float g, float b, float a, int32_t blend,
                                                       float x, float y, float width, float height,
                                                       int32_t hAnchor, int32_t vAnchor)
{
    auto frame = std::make_unique<IxoQuadEntity>(0);
    frame->setRenderState(handedOn(new IxoColorState(r, g, b, a, blend)));
    frame->mesh()->scale(width, height, 1.0f);
    frame->mWidth  = width;
    frame->mHeight = height;
    place(*frame, x, y, hAnchor, vAnchor);
    return frame;
}

// The quad takes the image's size (a strip's whole width) and the used part of the texture.
std::unique_ptr<IxoQuadEntity> ZorIZFactory::makeImage(int32_t textureId, float r, float g, float b, float a,
                                                       int32_t blend, float x, float y, int32_t hAnchor,
                                                       int32_t vAnchor)
{
    IxoTextureState* state = stateOf(textureId, r, g, b, a, blend);
    auto             quad  = std::make_unique<IxoQuadEntity>(IxoVertexFormat::kTexUV);
    quad->setRenderState(state);
    quad->mWidth  = state->imageWidth();
    quad->mHeight = state->imageHeight();
    quad->mesh()->scale(quad->mWidth, quad->mHeight, 1.0f);
    quad->mesh()->scaleTexCoords(state->usedFractionX(), state->usedFractionY(), 1.0f);
    place(*quad, x, y, hAnchor, vAnchor);
    return quad;
}

std::unique_ptr<IxoFramesEntity> ZorIZFactory::makeFrames(int32_t textureId, float r, float g, float b,
                                                          float a, int32_t blend, float x, float y)
{
    auto frames = std::make_unique<IxoFramesEntity>(stateOf(textureId, r, g, b, a, blend));
    place(*frames, x, y, IxoEntity::kAnchorLeft, IxoEntity::kAnchorBottom);
    return frames;
}

std::unique_ptr<IxoFramesEntity> ZorIZFactory::makeFadingAnimation(float duration, float count,
                                                                   int32_t textureId, float r, float g,
                                                                   float b, float a, int32_t blend, float x,
                                                                   float y)
{
    std::unique_ptr<IxoFramesEntity> frames = makeFrames(textureId, r, g, b, a, blend, x, y);
    frames->addFrameFadeAnimation(duration, count, false);
    return frames;
}

std::unique_ptr<IxoFramesEntity> ZorIZFactory::makeFrameAnimation(float duration, float count,
                                                                  int32_t textureId, float r, float g,
                                                                  float b, float a, int32_t blend, float x,
                                                                  float y)
{
    std::unique_ptr<IxoFramesEntity> frames = makeFrames(textureId, r, g, b, a, blend, x, y);
    frames->addFrameAnimation(duration, count, false);
    return frames;
}

std::unique_ptr<IxoButtonEntity> ZorIZFactory::makeButton(const char* label, IxoObject* listener,
                                                          int32_t clickId, int32_t hoverId, int32_t word3,
                                                          int32_t textureId, int32_t labelFontId,
                                                          int32_t labelYOffset, float x, float y,
                                                          int32_t hAnchor, int32_t vAnchor)
{
    const IxoButtonDesc desc{texture(textureId),
                             listener,
                             clickId,
                             word3,
                             label,
                             labelFontId != 0 ? texture(labelFontId) : nullptr,
                             labelYOffset,
                             hoverId,
                             false};
    auto                button = std::make_unique<IxoButtonEntity>(desc, false);
    place(*button, x, y, hAnchor, vAnchor);
    return button;
}

std::unique_ptr<IxoStringEntity> ZorIZFactory::makeLabel(IxoString* text, int32_t fontId, float r, float g,
                                                         float b, float a, int32_t blend, float x, float y,
                                                         int32_t letterSpacing, int32_t hAnchor,
                                                         int32_t vAnchor)
{
    auto label = std::make_unique<IxoStringEntity>(text, float(letterSpacing),
                                                   stateOf(fontId, r, g, b, a, blend), false);
    place(*label, x, y, hAnchor, vAnchor);
    return label;
}

std::unique_ptr<IxoStringEntity> ZorIZFactory::makeLabel(const char* text, int32_t fontId, float r, float g,
                                                         float b, float a, int32_t blend, float x, float y,
                                                         int32_t letterSpacing, int32_t hAnchor,
                                                         int32_t vAnchor)
{
    return makeLabel(handedOn(new IxoString(text != nullptr ? text : "", 0)), fontId, r, g, b, a, blend, x, y,
                     letterSpacing, hAnchor, vAnchor);
}

std::unique_ptr<IxoStringEntity> ZorIZFactory::makeTextBox(IxoString* text, int32_t fontId, float r, float g,
                                                           float b, float a, int32_t blend, float x, float y,
                                                           int32_t letterSpacing, int32_t lineSpacing,
                                                           int32_t boxWidth, int32_t hAnchor, int32_t vAnchor)
{
    auto box = std::make_unique<IxoStringEntity>(text, float(letterSpacing), float(lineSpacing),
                                                 float(boxWidth), stateOf(fontId, r, g, b, a, blend), false);
    place(*box, x, y, hAnchor, vAnchor);
    return box;
}

std::unique_ptr<IxoStringEntity> ZorIZFactory::makeTextBox(const char* text, int32_t fontId, float r, float g,
                                                           float b, float a, int32_t blend, float x, float y,
                                                           int32_t letterSpacing, int32_t lineSpacing,
                                                           int32_t boxWidth, int32_t hAnchor, int32_t vAnchor)
{
    return makeTextBox(handedOn(new IxoString(text != nullptr ? text : "", 0)), fontId, r, g, b, a, blend, x,
                       y, letterSpacing, lineSpacing, boxWidth, hAnchor, vAnchor);
}

std::unique_ptr<IxoNumberEntity> ZorIZFactory::makeNumber(const int32_t* value, int32_t fontId, float r,
                                                          float g, float b, float a, int32_t blend, float x,
                                                          float y, int32_t hAnchor, int32_t vAnchor)
{
    auto number = std::make_unique<IxoNumberEntity>(value, 0.0f, stateOf(fontId, r, g, b, a, blend));
    place(*number, x, y, hAnchor, vAnchor);
    return number;
}
