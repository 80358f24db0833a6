// IxoRenderState: how a mesh is coloured, textured and blended (colour and texture states).
#include "engine/render/IxoRenderState.h"

#include "engine/render/IxoGL.h"
#include "engine/render/IxoTexture.h"

// Sets the OpenGL colour, texture and blending a mesh is drawn with, and puts colour and texture
// back afterwards. apply lets the subclass set its part through applyState and then handles
// blending itself; unapply runs restoreState, so the two bracket the drawing. The texture state
// keeps a list of textures with one of them current, and binding and size queries go through that
// one.
IxoRenderState::IxoRenderState(int32_t blendMode) : IxoObject(0), mBlendMode(blendMode) {}

bool IxoRenderState::isVisible()
{
    return true;
}

void IxoRenderState::apply()
{
    applyState();
    if (mBlendMode == kBlendNone) {
        glDisable(GL_BLEND);
        return;
    }
    // An unknown mode leaves blending as the previous state set it.
    if (mBlendMode != kBlendAlpha && mBlendMode != kBlendAdd)
        return;
    glEnable(GL_BLEND);
    // Reached through the extension loader; add is OpenGL's default equation, so a driver
    // without the entry point loses nothing.
    if (glBlendEquation != nullptr)
        glBlendEquation(GL_FUNC_ADD);
    // For a source of 0.8 at alpha 0.25 over 0.4, alpha blending gives 0.2 + 0.3 = 0.5 and add
    // gives 0.2 + 0.4 = 0.6.
    glBlendFunc(GL_SRC_ALPHA, mBlendMode == kBlendAlpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
}

void IxoRenderState::unapply()
{
    restoreState();
}

IxoColorState::IxoColorState(float r, float g, float b, float a, int32_t blendMode)
    : IxoRenderState(blendMode), mR(r), mG(g), mB(b), mA(a)
{
}

void IxoColorState::applyState()
{
    glColor4f(mR, mG, mB, mA);
}

void IxoColorState::restoreState()
{
    // The GL colour outlives the draw; white keeps it from tinting whatever follows.
    glColor4f(1, 1, 1, 1);
}

IxoTextureState::IxoTextureState(float r, float g, float b, float a, IxoTexture* texture, int32_t blendMode)
    : IxoRenderState(blendMode), mR(r), mG(g), mB(b), mA(a)
{
    addTexture(texture);
}

IxoTextureState::IxoTextureState(float r, float g, float b, float a, int32_t blendMode)
    : IxoRenderState(blendMode), mR(r), mG(g), mB(b), mA(a)
{
}

void IxoTextureState::addTexture(IxoTexture* texture)
{
    if (texture == nullptr)
        return;
    mTextures.add(nullptr, texture);
    // Only the first texture becomes current by itself; later ones wait for selectTexture.
    if (mCurrent == nullptr)
        mCurrent = texture;
}

IxoTexture* IxoTextureState::texture(int32_t n) const
{
    IxoObjectListNode* node = mTextures.first();
    for (int32_t i = 0; i < n && node != nullptr; ++i)
        node = node->mNext;
    // The cast holds because addTexture is the one place that fills the list.
    return node != nullptr ? static_cast<IxoTexture*>(node->mEntry.object) : nullptr;
}

void IxoTextureState::selectTexture(int32_t n)
{
    IxoTexture* chosen = texture(n < 1 ? 0 : n);
    if (chosen == nullptr)
        return;
    mFrameIndex = float(n);
    mCurrent    = chosen;
}

void IxoTextureState::applyState()
{
    glColor4f(mR, mG, mB, mA);
    if (mCurrent != nullptr)
        mCurrent->bind();
}

void IxoTextureState::restoreState()
{
    glColor4f(1, 1, 1, 1);
    if (mCurrent != nullptr)
        mCurrent->unbind();
}

float IxoTextureState::imageWidth() const
{
    // The image without its padding: 100 for a 100-pixel image in a 128-pixel texture, where
    // usedFractionX gives 0.78125.
    return mCurrent != nullptr ? float(mCurrent->mImageWidth) : 0.0f;
}

float IxoTextureState::imageHeight() const
{
    return mCurrent != nullptr ? float(mCurrent->mImageHeight) : 0.0f;
}

float IxoTextureState::usedFractionX() const
{
    return mCurrent != nullptr ? mCurrent->mUsedX : 0.0f;
}

float IxoTextureState::usedFractionY() const
{
    return mCurrent != nullptr ? mCurrent->mUsedY : 0.0f;
}
