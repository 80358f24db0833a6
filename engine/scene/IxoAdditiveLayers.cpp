// IxoAdditiveLayers: textured quads over one rectangle, each added to what lies under it, in one pass.
#include "engine/scene/IxoAdditiveLayers.h"

#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLExtensions.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoMesh.h"
#include "engine/scene/IxoMeshEntity.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kByteToFloat = 1.0f / 255.0f;

// a * b / 255 rounded to the nearest whole number, as the 8-bit blend multiplies.
uint8_t mul8(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// A fragment's float channel as the blend's 8-bit input: clamped, then rounded to the nearest.
uint8_t toUnorm8(float f)
{
    f = std::clamp(f, 0.0f, 1.0f);
    return uint8_t(std::lrint(f * 255.0f));
}

bool transformIsIdentity(const IxoTransform& t)
{
    for (int n = 0; n < 3; ++n)
        if (t.mTranslation[n] != 0.0f || t.mScale[n] != 1.0f || t.mRotation[n] != 0.0f)
            return false;
    return t.mExtraZAngle == 0.0f;
}

IxoTextureState* textureState(const IxoQuadEntity* quad)
{
    return dynamic_cast<IxoTextureState*>(quad->renderState());
}

} // namespace

bool    IxoAdditiveLayers::cEnabled   = true;
int32_t IxoAdditiveLayers::cUnitLimit = IxoAdditiveLayers::kMaxLayers;

IxoAdditiveLayers::IxoAdditiveLayers(IxoQuadEntity* base) : mBase(base)
{
    Layer layer;
    layer.quad = base;
    mLayers.push_back(layer);
    mMembers.push_back(base);
}

IxoAdditiveLayers::~IxoAdditiveLayers()
{
    deleteTextures();
}

void IxoAdditiveLayers::setEnabled(bool enabled)
{
    cEnabled = enabled;
}

bool IxoAdditiveLayers::enabled()
{
    return cEnabled;
}

void IxoAdditiveLayers::setUnitLimit(int32_t units)
{
    cUnitLimit = units;
}

bool IxoAdditiveLayers::addLayer(IxoQuadEntity* layer)
{
    if (layer == nullptr || layer == mBase || int32_t(mLayers.size()) >= kMaxLayers)
        return false;
    Layer entry;
    entry.quad = layer;
    for (const IxoEntity* e = layer; e != mBase; e = e->getParent()) {
        if (e == nullptr)
            return false; // not in the base's subtree
        entry.path.push_back(e);
    }
    for (const IxoEntity* e : entry.path)
        if (std::find(mMembers.begin(), mMembers.end(), e) == mMembers.end())
            mMembers.push_back(e);
    mLayers.push_back(entry);
    return true;
}

bool IxoAdditiveLayers::shapeHolds() const
{
    // Depth first over the base's subtree: nothing but the members, none of them moved.
    std::vector<IxoEntity*> pending;
    for (IxoSceneNode* node = mBase->mNode.mFirstChild; node != nullptr; node = node->mNext)
        pending.push_back(node->mOwner);
    while (!pending.empty()) {
        IxoEntity* e = pending.back();
        pending.pop_back();
        if (std::find(mMembers.begin(), mMembers.end(), e) == mMembers.end() ||
            !transformIsIdentity(e->mTransform))
            return false;
        float offset[4];
        e->anchorOffset(offset, false);
        if (offset[0] != 0.0f || offset[1] != 0.0f)
            return false;
        for (IxoSceneNode* node = e->mNode.mFirstChild; node != nullptr; node = node->mNext)
            pending.push_back(node->mOwner);
    }
    return true;
}

bool IxoAdditiveLayers::drawing(const Layer& layer) const
{
    for (const IxoEntity* e : layer.path)
        if (!e->mVisible)
            return false;
    IxoRenderState* state = layer.quad->renderState();
    IxoMesh*        mesh  = layer.quad->mesh();
    return state != nullptr && mesh != nullptr && !mesh->drawsNothing() && state->isVisible();
}

bool IxoAdditiveLayers::mergeable(const Layer& layer) const
{
    IxoTextureState* state   = textureState(layer.quad);
    IxoTexture*      texture = state != nullptr ? state->currentTexture() : nullptr;
    if (texture == nullptr || state->mBlendMode != IxoRenderState::kBlendAdd || texture->mName == 0 ||
        texture->mTarget != GL_TEXTURE_2D || texture->mTextureWidth < 1 || texture->mTextureHeight < 1)
        return false;
    const IxoMesh* mesh = layer.quad->mesh();
    const IxoMesh* base = mBase->mesh();
    if (mesh->mFormat != IxoVertexFormat::kTexUV || mesh->mVertexCount != base->mVertexCount ||
        mesh->mPrimitive != base->mPrimitive || mesh->mDrawFirst != base->mDrawFirst ||
        mesh->mDrawCount != base->mDrawCount)
        return false;
    // Every layer rasterises the base's own positions, so each pixel samples the texel it would alone.
    for (int32_t i = 0; i < mesh->mVertexCount; ++i)
        for (int32_t n = 0; n < 3; ++n)
            if (mesh->vertexFloat(i, n) != base->vertexFloat(i, n))
                return false;
    return true;
}

bool IxoAdditiveLayers::prepare(Layer& layer)
{
    IxoTextureState* state   = textureState(layer.quad);
    IxoTexture*      texture = state->currentTexture();
    const float      key[4]  = {state->mR, state->mG, state->mB, state->mA};
    if (layer.name != 0 && layer.source == texture->mName && std::equal(key, key + 4, layer.key))
        return true;
    const int32_t        w = texture->mTextureWidth;
    const int32_t        h = texture->mTextureHeight;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    glBindTexture(GL_TEXTURE_2D, texture->mName);
    GLint readWidth = 0, readHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &readWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &readHeight);
    if (readWidth != w || readHeight != h) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return false;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // Blue, green, red, alpha: each texel becomes what the blend would add for it. The
    // fragment's channels depend on the texel's alone, so they come from tables.
    const float colour[4] = {state->mB, state->mG, state->mR, state->mA};
    uint8_t     fragment[4][256];
    for (int n = 0; n < 4; ++n)
        for (int t = 0; t < 256; ++t)
            fragment[n][t] = toUnorm8(float(t) * kByteToFloat * colour[n]);
    for (size_t p = 0; p < pixels.size(); p += 4) {
        const uint8_t a8 = fragment[3][pixels[p + 3]];
        for (int n = 0; n < 4; ++n)
            pixels[p + n] = mul8(fragment[n][pixels[p + n]], a8);
    }
    if (layer.name == 0 || layer.width != w || layer.height != h) {
        if (layer.name == 0) {
            GLuint name = 0;
            glGenTextures(1, &name);
            layer.name = name;
        }
        glBindTexture(GL_TEXTURE_2D, layer.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texture->mWrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texture->mWrap));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        glBindTexture(GL_TEXTURE_2D, layer.name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    layer.source = texture->mName;
    layer.width  = w;
    layer.height = h;
    std::copy(key, key + 4, layer.key);
    return true;
}

void IxoAdditiveLayers::drawPass(Layer* const* layers, int32_t count)
{
    const IxoMesh* base = mBase->mesh();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, base->mStrideBytes, const_cast<IxoMesh*>(base)->vertexPtr(0));
    for (int32_t i = 0; i < count; ++i) {
        IxoMesh* mesh = layers[i]->quad->mesh();
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glClientActiveTexture(GLenum(GL_TEXTURE0 + i));
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, layers[i]->name);
        if (i == 0) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        } else {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        }
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, mesh->mStrideBytes, mesh->vertexPtr(0) + mesh->mTexCoordOffset);
    }
    glDrawArrays(GLenum(base->mPrimitive), base->mDrawFirst, base->mDrawCount);
    // Back to what a single textured draw leaves: unit 0 modulating, the others off.
    for (int32_t i = count - 1; i >= 0; --i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glClientActiveTexture(GLenum(GL_TEXTURE0 + i));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (i != 0)
            glDisable(GL_TEXTURE_2D);
    }
}

bool IxoAdditiveLayers::drawSubtree()
{
    void* context = ixoCurrentGLContext();
    if (!cEnabled || context == nullptr)
        return false;
    if (context != mContext) {
        deleteTextures();
        mContext           = context;
        mUnits             = 0;
        const bool combine = GLEW_VERSION_1_3 || (GLEW_ARB_texture_env_combine && GLEW_ARB_multitexture);
        if (combine && glActiveTexture != nullptr && glClientActiveTexture != nullptr) {
            GLint units = 0;
            glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
            mUnits = std::min(int32_t(units), kMaxLayers);
        }
    }
    const int32_t units = std::min(mUnits, cUnitLimit);
    if (units < 2 || !shapeHolds())
        return false;
    Layer*  shown[kMaxLayers];
    int32_t count = 0;
    for (Layer& layer : mLayers) {
        if (!drawing(layer))
            continue;
        if (!mergeable(layer))
            return false;
        shown[count++] = &layer;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!prepare(*shown[i]))
            return false;
    ++mDrawsMerged;
    if (count == 0)
        return true;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    if (glBlendEquation != nullptr)
        glBlendEquation(GL_FUNC_ADD);
    // The textures hold the blended amounts already: the framebuffer only adds them.
    glBlendFunc(GL_ONE, GL_ONE);
    // Each pass adds exact sums to the framebuffer, so passes of fewer units give the same.
    for (int32_t first = 0; first < count; first += units)
        drawPass(shown + first, std::min(units, count - first));
    // As the last additive layer would have left the blend.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    return true;
}

void IxoAdditiveLayers::deleteTextures()
{
    for (Layer& layer : mLayers) {
        if (layer.name != 0 && mContext != nullptr && ixoCurrentGLContext() == mContext) {
            GLuint name = layer.name;
            glDeleteTextures(1, &name);
        }
        layer.name   = 0;
        layer.source = 0;
        std::fill(layer.key, layer.key + 4, -1.0f);
    }
}
