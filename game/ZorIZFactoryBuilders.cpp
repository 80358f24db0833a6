// ZorIZFactory: the builders of boxes, images and frame animations from resource ids.
#include "game/ZorIZFactory.h"

#include "engine/core/IxoShared.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoMeshEntity.h"

namespace {

// Overwrites the translation and both anchors but leaves the rest of the transform alone, so a
// builder can call it last, after the mesh has its size. Depth is always reset to 0.
void place(IxoEntity& entity, float x, float y, int32_t hAnchor, int32_t vAnchor)
{
    entity.mTransform.mTranslation[0] = x;
    entity.mTransform.mTranslation[1] = y;
    entity.mTransform.mTranslation[2] = 0.0f;
    entity.mHAnchor = hAnchor;
    entity.mVAnchor = vAnchor;
}

// The entity holds the state from now on; its creation reference is dropped.
template <class State> State* handedOn(State* state)
{
    // The pointer stays in use after this call: makeImage sets the state on its quad and then
    // still reads the image size through it.
    state->dropInitialRef();
    return state;
}

} // namespace

// Null when the product is missing or is not a texture, since the dynamic_cast covers both;
// makeImage and makeFrames test for that. upload() runs on every request, not just the first.
IxoTexture* ZorIZFactory::texture(int32_t id)
{
    IxoTexture* texture = dynamic_cast<IxoTexture*>(getProduct(id));
    if (texture != nullptr)
        texture->upload();
    return texture;
}

// The size goes to two places, the mesh that is drawn and the entity's mWidth and mHeight; scaling
// the mesh does not set those fields here, so a change to one must be made to the other.
std::unique_ptr<IxoQuadEntity> ZorIZFactory::makeFrame(float r, float g, float b, float a, int32_t blend,
                                                       float x, float y, float width, float height,
                                                       int32_t hAnchor, int32_t vAnchor)
{
    auto frame = std::make_unique<IxoQuadEntity>(0);
    frame->setRenderState(handedOn(new IxoColorState(r, g, b, a, blend)));
    frame->mesh()->scale(width, height, 1.0f);
    frame->mWidth = width;
    frame->mHeight = height;
    place(*frame, x, y, hAnchor, vAnchor);
    return frame;
}

// The quad takes the image's size (a strip's whole width) and the used part of the texture.
std::unique_ptr<IxoQuadEntity> ZorIZFactory::makeImage(int32_t textureId, float r, float g, float b, float a,
                                                       int32_t blend, float x, float y, int32_t hAnchor,
                                                       int32_t vAnchor)
{
    IxoTexture* image = texture(textureId);
    // Without a texture the state is built by the constructor that takes no image, so the caller
    // still gets an entity with its colour and blend.
    IxoTextureState* state = handedOn(image != nullptr ? new IxoTextureState(r, g, b, a, image, blend)
                                                       : new IxoTextureState(r, g, b, a, blend));
    auto quad = std::make_unique<IxoQuadEntity>(IxoVertexFormat::kTexUV);
    quad->setRenderState(state);
    // The size comes from the state, so the mesh can only be scaled once the state exists.
    quad->mWidth = state->imageWidth();
    quad->mHeight = state->imageHeight();
    quad->mesh()->scale(quad->mWidth, quad->mHeight, 1.0f);
    // Cuts off the part of the texture the image does not fill: with a used fraction of 0.75, a
    // coordinate that ran to 1 now stops at 0.75.
    quad->mesh()->scaleTexCoords(state->usedFractionX(), state->usedFractionY(), 1.0f);
    place(*quad, x, y, hAnchor, vAnchor);
    return quad;
}

// Shared first half of the two animation builders. The entity gets its state through the
// constructor, and no size is set here, unlike in makeImage.
std::unique_ptr<IxoFramesEntity> ZorIZFactory::makeFrames(int32_t textureId, float r, float g, float b,
                                                          float a, int32_t blend, float x, float y)
{
    IxoTexture* strip = texture(textureId);
    IxoTextureState* state = handedOn(strip != nullptr ? new IxoTextureState(r, g, b, a, strip, blend)
                                                       : new IxoTextureState(r, g, b, a, blend));
    auto frames = std::make_unique<IxoFramesEntity>(state);
    place(*frames, x, y, IxoEntity::kAnchorLeft, IxoEntity::kAnchorBottom);
    return frames;
}

// Differs from makeFrameAnimation only in the kind of animation it adds; duration and count are
// passed on unchanged.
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
