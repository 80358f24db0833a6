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

// The entity holds the state from now on; its creation reference is dropped.
template <class State> State* handedOn(State* state)
{
    // The caller holds no reference of its own after this, so the result goes straight to the
    // entity or constructor that keeps it.
    state->dropInitialRef();
    return state;
}

} // namespace

// Every builder here that takes an image or font id comes through this method, directly or by
// stateOf, so an entity's texture is uploaded before the entity exists.
IxoTexture* ZorIZFactory::texture(int32_t id)
{
    // The cast turns two cases into one null: no product for the id, and a product that is
    // something other than an image, such as the rule file 1000.
    IxoTexture* texture = dynamic_cast<IxoTexture*>(getProduct(id));
    if (texture != nullptr)
        texture->upload();
    return texture;
}

// Checks the ids in the order of kEssentialImages and stops at the first failure, so 1040 is named
// before 1076 if both are missing. Nothing is uploaded here.
const char* ZorIZFactory::missingEssentialImage()
{
    for (int32_t id : kEssentialImages) {
        // A missing file still yields a texture object, so the null test alone would let it pass;
        // usable() is what tells an empty one apart.
        const IxoTexture* image = dynamic_cast<IxoTexture*>(getProduct(id));
        if (image == nullptr || !image->usable())
            return imageEntry(id) != nullptr ? imageEntry(id)->file : "";
    }
    return nullptr;
}

// An id without an image gives an untextured state in the same colour and blend, never null, so
// the builders use the result without a test.
IxoTextureState* ZorIZFactory::stateOf(int32_t textureId, const ZorIZLook& look)
{
    IxoTexture* image = texture(textureId);
    return handedOn(image != nullptr ? new IxoTextureState(look.r, look.g, look.b, look.a, image, look.blend)
                                     : new IxoTextureState(look.r, look.g, look.b, look.a, look.blend));
}

// Needs no resource: the box is drawn in the look's colour alone.
std::unique_ptr<IxoQuadEntity> ZorIZFactory::makeFrame(const ZorIZLook& look, const ZorIZPlace& place,
                                                       float width, float height)
{
    auto frame = std::make_unique<IxoQuadEntity>(0);
    frame->setRenderState(handedOn(new IxoColorState(look.r, look.g, look.b, look.a, look.blend)));
    // The drawn mesh and the entity's own size are set separately and must agree: for 200 by 50
    // the mesh is scaled by 200 and 50, and mWidth and mHeight take the same numbers for the
    // anchors to work with.
    frame->mesh()->scale(width, height, 1.0f);
    frame->mWidth  = width;
    frame->mHeight = height;
    zorizPlace(*frame, place);
    return frame;
}

// The quad takes the image's size (a strip's whole width) and the used part of the texture.
std::unique_ptr<IxoQuadEntity> ZorIZFactory::makeImage(int32_t textureId, const ZorIZLook& look,
                                                       const ZorIZPlace& place)
{
    // The raw pointer is still read after setRenderState, which is fine as long as the quad holds
    // the state; do not replace the quad's state before the last use.
    IxoTextureState* state = stateOf(textureId, look);
    auto             quad  = std::make_unique<IxoQuadEntity>(IxoVertexFormat::kTexUV);
    quad->setRenderState(state);
    quad->mWidth  = state->imageWidth();
    quad->mHeight = state->imageHeight();
    quad->mesh()->scale(quad->mWidth, quad->mHeight, 1.0f);
    // An image may fill only part of its texture. With a used fraction of 0.75 a coordinate of 1
    // becomes 0.75, so the unused rest is not drawn.
    quad->mesh()->scaleTexCoords(state->usedFractionX(), state->usedFractionY(), 1.0f);
    zorizPlace(*quad, place);
    return quad;
}

// Common start of both animation builders: the entity is placed but has no animation until the
// caller adds one.
std::unique_ptr<IxoFramesEntity> ZorIZFactory::makeFrames(int32_t textureId, const ZorIZLook& look,
                                                          const ZorIZPlace& place)
{
    auto frames = std::make_unique<IxoFramesEntity>(stateOf(textureId, look));
    zorizPlace(*frames, place);
    return frames;
}

std::unique_ptr<IxoFramesEntity>
ZorIZFactory::makeFadingAnimation(const ZorIZStrip& strip, const ZorIZLook& look, const ZorIZPlace& place)
{
    std::unique_ptr<IxoFramesEntity> frames = makeFrames(strip.textureId, look, place);
    // Differs from makeFrameAnimation only in this call; duration and count are passed on
    // unchanged.
    frames->addFrameFadeAnimation(strip.duration, strip.count, false);
    return frames;
}

std::unique_ptr<IxoFramesEntity>
ZorIZFactory::makeFrameAnimation(const ZorIZStrip& strip, const ZorIZLook& look, const ZorIZPlace& place)
{
    std::unique_ptr<IxoFramesEntity> frames = makeFrames(strip.textureId, look, place);
    frames->addFrameAnimation(strip.duration, strip.count, false);
    return frames;
}

std::unique_ptr<IxoButtonEntity> ZorIZFactory::makeButton(const ZorIZButton& button, IxoObject* listener,
                                                          const ZorIZPlace& place)
{
    // The values go in by position, and several neighbours are plain integers, so a swapped
    // clickId and hoverId would still compile. Label font 0 means no font and is never looked up
    // as a resource.
    const IxoButtonDesc desc{texture(button.textureId),
                             listener,
                             button.clickId,
                             button.word3,
                             button.label,
                             button.labelFontId != 0 ? texture(button.labelFontId) : nullptr,
                             button.labelYOffset,
                             button.hoverId,
                             false};
    auto                entity = std::make_unique<IxoButtonEntity>(desc, false);
    zorizPlace(*entity, place);
    return entity;
}

// The text object is passed on, not copied, so a caller that keeps its own reference shares it
// with the label.
std::unique_ptr<IxoStringEntity> ZorIZFactory::makeLabel(IxoString* text, int32_t fontId,
                                                         const ZorIZLook& look, const ZorIZPlace& place,
                                                         int32_t letterSpacing)
{
    auto label = std::make_unique<IxoStringEntity>(text, float(letterSpacing), stateOf(fontId, look), false);
    zorizPlace(*label, place);
    return label;
}

std::unique_ptr<IxoStringEntity> ZorIZFactory::makeLabel(const char* text, int32_t fontId,
                                                         const ZorIZLook& look, const ZorIZPlace& place,
                                                         int32_t letterSpacing)
{
    // Null text becomes an empty string object. The new object has no other owner, so the entity's
    // reference is the one that keeps it.
    return makeLabel(handedOn(new IxoString(text != nullptr ? text : "", 0)), fontId, look, place,
                     letterSpacing);
}

std::unique_ptr<IxoStringEntity> ZorIZFactory::makeTextBox(IxoString* text, int32_t fontId,
                                                           const ZorIZLook& look, const ZorIZPlace& place,
                                                           const ZorIZTextBox& box)
{
    // Unlike a label, the box also passes line spacing and a width to wrap at; the three integers
    // become floats in the order letter, line, width.
    auto entity = std::make_unique<IxoStringEntity>(text, float(box.letterSpacing), float(box.lineSpacing),
                                                    float(box.width), stateOf(fontId, look), false);
    zorizPlace(*entity, place);
    return entity;
}

std::unique_ptr<IxoStringEntity> ZorIZFactory::makeTextBox(const char* text, int32_t fontId,
                                                           const ZorIZLook& look, const ZorIZPlace& place,
                                                           const ZorIZTextBox& box)
{
    return makeTextBox(handedOn(new IxoString(text != nullptr ? text : "", 0)), fontId, look, place, box);
}

// The address is passed, not the number, so a later change of the integer shows without another
// call here.
std::unique_ptr<IxoNumberEntity> ZorIZFactory::makeNumber(const int32_t* value, int32_t fontId,
                                                          const ZorIZLook& look, const ZorIZPlace& place)
{
    auto number = std::make_unique<IxoNumberEntity>(value, 0.0f, stateOf(fontId, look));
    zorizPlace(*number, place);
    return number;
}
