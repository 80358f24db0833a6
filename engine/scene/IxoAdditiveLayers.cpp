// IxoAdditiveLayers: textured quads over one rectangle, each added to what lies under it, in one pass.
#include "engine/scene/IxoAdditiveLayers.h"

#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLExtensions.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoSoftFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Draws a base quad and the additive quads above it as one merged result. drawSubtree drives it:
// it checks the context, the subtree's shape and each shown layer, then tries composeSoftly, which
// adds rows straight into the image of IxoSoftFrame, and otherwise runs drawPass over several
// texture units. Both routes rest on contribution, which works colour and alpha into the texels so
// that only a saturating add is left. Each layer caches its results under the source texture's
// name and the state's colour. A false return comes before any layer has been added to the
// picture.
constexpr float kByteToFloat = 1.0f / 255.0f;

// a * b / 255 rounded to the nearest whole number, as the 8-bit blend multiplies.
uint8_t mul8(uint32_t a, uint32_t b)
{
    // Shifts stand in for the division: 128 * 128 gives t = 16512, then (16512 + 64) >> 8 = 64,
    // where 16384 / 255 is 64.25. A factor of 255 returns the other one unchanged.
    const uint32_t t = a * b + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// A fragment's float channel as the blend's 8-bit input: clamped, then rounded to the nearest.
uint8_t toUnorm8(float f)
{
    // Clamping comes first because a product above 255 would wrap in the 8-bit cast. An input of
    // 0.5 gives 127.5, which the default rounding mode takes to 128.
    f = std::clamp(f, 0.0f, 1.0f);
    return uint8_t(std::lrint(f * 255.0f));
}

bool transformIsIdentity(const IxoTransform& t)
{
    // The comparisons are exact on purpose of equality: even a tiny shift would put a layer's
    // edges off the base's.
    for (int n = 0; n < 3; ++n)
        if (t.mTranslation[n] != 0.0f || t.mScale[n] != 1.0f || t.mRotation[n] != 0.0f)
            return false;
    return t.mExtraZAngle == 0.0f;
}

IxoTextureState* textureState(const IxoQuadEntity* quad)
{
    // Null for a missing state or one of another type. mergeable tests for that; the methods that
    // run after it use the result unchecked.
    return dynamic_cast<IxoTextureState*>(quad->renderState());
}

// The texel a nearest sample takes at index i of a side of n texels, as the wrap mode folds it.
int32_t wrapTexel(int64_t i, int32_t n, uint32_t wrap)
{
    if (0 <= i && i < n)
        return int32_t(i);
    // The remainder of a negative index is negative in C++, hence the added n: i = -1 with n = 4
    // gives -1, then 3, the last texel.
    if (wrap == GL_REPEAT)
        return int32_t(((i % n) + n) % n);
    if (wrap == GL_MIRRORED_REPEAT) {
        // The pattern repeats every 2n texels, the second half running backwards. With n = 4, i =
        // 5 gives m = 5 and texel 2, while i = -1 gives m = 7 and texel 0.
        const int64_t m = ((i % (2 * int64_t(n))) + 2 * int64_t(n)) % (2 * int64_t(n));
        return int32_t(m < n ? m : 2 * int64_t(n) - 1 - m);
    }
    // Other wrap modes hold the edge texel.
    return int32_t(std::clamp<int64_t>(i, 0, n - 1));
}

// out[k] = min(out[k] + add[k], 255) for every byte of n pixels.
void addSaturated(uint32_t* out, const uint32_t* add, int32_t n)
{
    // The index is shared: the vector loop takes whole groups of four pixels and the loop after it
    // the zero to three left over.
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(a, b));
    }
#endif
    for (; i < n; ++i) {
#if defined(__SSE2__)
        // The same saturating add on a single pixel, so the tail matches the groups of four bit
        // for bit.
        const __m128i sum = _mm_adds_epu8(_mm_cvtsi32_si128(int(out[i])), _mm_cvtsi32_si128(int(add[i])));
        out[i]            = uint32_t(_mm_cvtsi128_si32(sum));
#else
        uint32_t sum = 0;
        // Each channel is capped before it is shifted back, so 200 + 100 becomes 255 and carries
        // nothing into its neighbour.
        for (int shift = 0; shift < 32; shift += 8)
            sum |= std::min(((out[i] >> shift) & 0xffu) + ((add[i] >> shift) & 0xffu), 255u) << shift;
        out[i] = sum;
#endif
    }
}

} // namespace

bool    IxoAdditiveLayers::cEnabled   = true;
// Shared by all instances and read at every draw. A limit below 2 shuts the multitexture route and
// leaves only the software one.
int32_t IxoAdditiveLayers::cUnitLimit = IxoAdditiveLayers::kMaxLayers;

IxoAdditiveLayers::IxoAdditiveLayers(IxoQuadEntity* base) : mBase(base)
{
    // The base is the first layer. Its path stays empty, so drawing tests no mVisible flag for it.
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
    // The base counts towards kMaxLayers; drawSubtree's fixed array of shown layers depends on
    // this cap.
    if (layer == nullptr || layer == mBase || int32_t(mLayers.size()) >= kMaxLayers)
        return false;
    Layer entry;
    entry.quad = layer;
    // Climbs from the layer to the base, collecting the layer and every entity between them.
    // Running out of parents returns before mLayers or mMembers has changed.
    for (const IxoEntity* e = layer; e != mBase; e = e->getParent()) {
        if (e == nullptr)
            return false; // not in the base's subtree
        entry.path.push_back(e);
    }
    // Entities between the base and the layer become members too, once each, or shapeHolds would
    // take them for strangers.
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
    // The walk starts at the children: the base's own transform moves every layer alike and need
    // not be identity.
    for (IxoSceneNode* node = mBase->mNode.mFirstChild; node != nullptr; node = node->mNext)
        pending.push_back(node->mOwner);
    while (!pending.empty()) {
        IxoEntity* e = pending.back();
        pending.pop_back();
        // A stranger in the subtree would go undrawn in a merged draw, and a moved member would no
        // longer cover the base's rectangle, so either one ends the merge.
        if (std::find(mMembers.begin(), mMembers.end(), e) == mMembers.end() ||
            !transformIsIdentity(e->mTransform))
            return false;
        // An anchor can shift an entity even when its transform is identity, so its x and y are
        // tested separately.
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
    // One hidden entity on the way up to the base hides the layer. Such a layer is left out of the
    // merge rather than stopping it.
    for (const IxoEntity* e : layer.path)
        if (!e->mVisible)
            return false;
    // These null tests also serve mergeable, which reads the layer's mesh without testing it and
    // must therefore run after this method.
    IxoRenderState* state = layer.quad->renderState();
    IxoMesh*        mesh  = layer.quad->mesh();
    return state != nullptr && mesh != nullptr && !mesh->drawsNothing() && state->isVisible();
}

bool IxoAdditiveLayers::mergeable(const Layer& layer) const
{
    IxoTextureState* state   = textureState(layer.quad);
    IxoTexture*      texture = state != nullptr ? state->currentTexture() : nullptr;
    // A name of 0 means there is no OpenGL texture yet, so contribution would have nothing to read
    // back.
    if (texture == nullptr || state->mBlendMode != IxoRenderState::kBlendAdd || texture->mName == 0 ||
        texture->mTextureWidth < 1 || texture->mTextureHeight < 1)
        return false;
    const IxoMesh* mesh = layer.quad->mesh();
    const IxoMesh* base = mBase->mesh();
    // The merged draw issues the base's primitive and range once for all layers, so vertex i must
    // mean the same corner in every mesh.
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

bool IxoAdditiveLayers::contribution(const Layer& layer, std::vector<uint8_t>& pixels) const
{
    IxoTextureState* state   = textureState(layer.quad);
    IxoTexture*      texture = state->currentTexture();
    // The pixels come back at the padded sides, bottom row first. Callers index them by
    // mTextureWidth and count texel rows upwards.
    if (!texture->readBack(pixels))
        return false;
    // Blue, green, red, alpha: each texel becomes what the blend would add for it. The
    // fragment's channels depend on the texel's alone, so they come from tables.
    const float colour[4] = {state->mB, state->mG, state->mR, state->mA};
    uint8_t     fragment[4][256];
    for (int n = 0; n < 4; ++n)
        for (int t = 0; t < 256; ++t)
            fragment[n][t] = toUnorm8(float(t) * kByteToFloat * colour[n]);
    // For a red texel of 200 with mR = 0.5 the table gives 100; an alpha texel of 128 with mA = 1
    // stays 128, and mul8(100, 128) stores 50.
    for (size_t p = 0; p < pixels.size(); p += 4) {
        // Alpha is looked up before the inner loop, whose last step overwrites it. That step
        // multiplies alpha by itself, as a source factor of GL_SRC_ALPHA does to the alpha
        // channel.
        const uint8_t a8 = fragment[3][pixels[p + 3]];
        for (int n = 0; n < 4; ++n)
            pixels[p + n] = mul8(fragment[n][pixels[p + n]], a8);
    }
    return true;
}

bool IxoAdditiveLayers::prepare(Layer& layer)
{
    IxoTextureState* state   = textureState(layer.quad);
    IxoTexture*      texture = state->currentTexture();
    const float      key[4]  = {state->mR, state->mG, state->mB, state->mA};
    // An unchanged source name and colour mean the blended texels are still right, which spares
    // the read back and the upload on most frames of a still layer.
    if (layer.name != 0 && layer.source == texture->mName && std::equal(key, key + 4, layer.key))
        return true;
    const int32_t        w = texture->mTextureWidth;
    const int32_t        h = texture->mTextureHeight;
    std::vector<uint8_t> pixels;
    if (!contribution(layer, pixels))
        return false;
    // Storage is allocated only for a new name or new sides; otherwise the texels are replaced in
    // place.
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
    // The cache key is recorded only after the upload, so a failed read back leaves the earlier
    // key and the next draw tries again.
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
    // Positions come from the base alone; each layer supplies just its texture coordinates.
    glVertexPointer(3, GL_FLOAT, base->mStrideBytes, const_cast<IxoMesh*>(base)->vertexPtr(0));
    for (int32_t i = 0; i < count; ++i) {
        IxoMesh* mesh = layers[i]->quad->mesh();
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glClientActiveTexture(GLenum(GL_TEXTURE0 + i));
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, layers[i]->name);
        // Unit 0 passes its texel through, ignoring the vertex colour, and each later unit adds
        // its own to the result so far. The environment clamps every sum at 1, as the framebuffer
        // would.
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
        // Texture coordinate arrays belong to the active client unit, so the pointer must be set
        // after glClientActiveTexture.
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, mesh->mStrideBytes, mesh->vertexPtr(0) + mesh->mTexCoordOffset);
    }
    glDrawArrays(GLenum(base->mPrimitive), base->mDrawFirst, base->mDrawCount);
    // Back to what a single textured draw leaves: unit 0 modulating, the others off.
    for (int32_t i = count - 1; i >= 0; --i) {
        // Counting down leaves unit 0 active for both server and client state when the loop ends.
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glClientActiveTexture(GLenum(GL_TEXTURE0 + i));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (i != 0)
            glDisable(GL_TEXTURE_2D);
    }
}

// The base quad in window pixels: whole-pixel edges inside the viewport, and for each layer the
// texture coordinates along them (u across, v up).
struct IxoAdditiveLayers::Rect {
    // The edges are half open: columns x0 to x1 - 1 and rows y0 to y1 - 1, with rows counted from
    // the bottom as OpenGL counts them.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t viewWidth = 0, viewHeight = 0;
    // Stored by columns as OpenGL returns them: element 4 * column + row, so the translation sits
    // at 12 to 14.
    double  modelview[16] = {}, projection[16] = {};

    // Vertex k of the base's draw in window pixels; false behind the eye.
    bool toWindow(const IxoMesh* base, int32_t k, double& x, double& y) const
    {
        const int32_t i    = base->mDrawFirst + k;
        const double  p[3] = {base->vertexFloat(i, 0), base->vertexFloat(i, 1), base->vertexFloat(i, 2)};
        double        eye[4], clip[4];
        for (int r = 0; r < 4; ++r)
            eye[r] =
                modelview[r] * p[0] + modelview[4 + r] * p[1] + modelview[8 + r] * p[2] + modelview[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                      projection[12 + r] * eye[3];
        if (clip[3] <= 0.0)
            return false;
        // Clip coordinates of -1 to 1 spread over the viewport: 0 in a width of 640 lands at 320.
        // No origin is added, because measure accepts only a viewport starting at 0, 0.
        x = (clip[0] / clip[3] + 1.0) * 0.5 * viewWidth;
        y = (clip[1] / clip[3] + 1.0) * 0.5 * viewHeight;
        return true;
    }
    // Which corner vertex k is: bit 0 right, bit 1 top; -1 off the corners.
    int32_t corner(const IxoMesh* base, int32_t k) const
    {
        double x = 0.0, y = 0.0;
        if (!toWindow(base, k, x, y))
            return -1;
        // The edges were rounded to whole pixels, so this tolerance accepts only quads that
        // already lie on them: a side at 100.5 rounds to 101 and fails.
        const bool left = std::fabs(x - x0) < 1e-4, right = std::fabs(x - x1) < 1e-4;
        const bool bottom = std::fabs(y - y0) < 1e-4, top = std::fabs(y - y1) < 1e-4;
        if ((!left && !right) || (!bottom && !top))
            return -1;
        return (right ? 1 : 0) + (top ? 2 : 0);
    }
    bool measure(const IxoMesh* base)
    {
        if (base->mDrawCount != 4)
            return false;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The composed image covers the viewport from its corner, so a shifted viewport would put
        // the rows in the wrong place.
        if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] <= 0 || viewport[3] <= 0)
            return false;
        // toWindow reads these sides, so they are set before the first vertex is converted.
        viewWidth  = viewport[2];
        viewHeight = viewport[3];
        double xs[4], ys[4];
        for (int32_t k = 0; k < 4; ++k)
            if (!toWindow(base, k, xs[k], ys[k]))
                return false;
        x0              = int32_t(std::lround(*std::min_element(xs, xs + 4)));
        x1              = int32_t(std::lround(*std::max_element(xs, xs + 4)));
        y0              = int32_t(std::lround(*std::min_element(ys, ys + 4)));
        y1              = int32_t(std::lround(*std::max_element(ys, ys + 4)));
        int32_t corners = 0;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t c = corner(base, k);
            if (c < 0)
                return false;
            corners |= 1 << c;
        }
        // The value 15 has one bit for each of the four corners; two vertices on one corner leave
        // a bit clear. The bounds keep composeSoftly's writes inside the image.
        return corners == 15 && 0 <= x0 && x0 < x1 && x1 <= viewWidth && 0 <= y0 && y0 < y1 &&
               y1 <= viewHeight;
    }
    // The layer's u at the left and right edges and v at the bottom and top; false when they do
    // not run along the edges.
    bool coordinates(const IxoMesh* base, const IxoMesh* mesh, double out[4]) const
    {
        double u[2] = {}, v[2] = {};
        bool   hasU[2] = {}, hasV[2] = {};
        for (int32_t k = 0; k < 4; ++k) {
            // A corner of -1 makes top -1 as well. The condition below tests c first, so that
            // value never reaches the arrays.
            const int32_t c     = corner(base, k);
            const int32_t right = c & 1, top = c >> 1;
            const double  tu = mesh->vertexFloat(mesh->mDrawFirst + k, mesh->mTexCoordOffset);
            const double  tv = mesh->vertexFloat(mesh->mDrawFirst + k, mesh->mTexCoordOffset + 1);
            if (c < 0 || (hasU[right] && u[right] != tu) || (hasV[top] && v[top] != tv))
                return false;
            // The first vertex on an edge sets its coordinate and the second must match it
            // exactly, which turns away rotated or skewed mappings.
            u[right]    = tu;
            v[top]      = tv;
            hasU[right] = hasV[top] = true;
        }
        out[0] = u[0];
        out[1] = u[1];
        out[2] = v[0];
        out[3] = v[1];
        return true;
    }
};

bool IxoAdditiveLayers::calibrateRows(Layer& layer, const Rect& rect)
{
    IxoTexture*   texture = textureState(layer.quad)->currentTexture();
    const int32_t w       = texture->mTextureWidth;
    const int32_t h       = texture->mTextureHeight;
    // A name has twelve bits each for row and column, enough for 0 to 4095.
    if (w > 4096 || h > 4096)
        return false;
    // Each texel names itself: its row in blue and the low half of green, its column in red and
    // the high half of green.
    std::vector<uint32_t> names(size_t(w) * size_t(h));
    // Row 300, column 5 is named 0xff05012c: 0x2c in blue, the row's remaining 1 in green and 5 in
    // red.
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            names[size_t(r) * size_t(w) + size_t(c)] =
                uint32_t(r & 0xff) | uint32_t(((r >> 8) & 15) | (((c >> 8) & 15) << 4)) << 8 |
                uint32_t(c & 0xff) << 16 | 0xff000000u;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Nearest sampling keeps the names whole; a blend of two would name a texel that was not
    // sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texture->mWrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texture->mWrap));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, names.data());
    struct Pass {
        const IxoMesh* base;
        IxoMesh*       mesh;
        GLuint         texture;
    } pass{mBase->mesh(), layer.quad->mesh(), name};
    std::vector<uint32_t> seen;
    const bool            drawn = IxoSoftFrame::drawOffscreen(
                   rect.viewWidth, rect.viewHeight,
                   [](void* p) {
            auto* pass = static_cast<Pass*>(p);
            // With blending off and the texel replacing the colour, each pixel read back is
            // exactly the name of the texel OpenGL chose there.
            glDisable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, pass->texture);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_FLOAT, pass->base->mStrideBytes,
                                       const_cast<IxoMesh*>(pass->base)->vertexPtr(0));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, pass->mesh->mStrideBytes,
                                         pass->mesh->vertexPtr(0) + pass->mesh->mTexCoordOffset);
            glDrawArrays(GLenum(pass->base->mPrimitive), pass->base->mDrawFirst, pass->base->mDrawCount);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        },
                   &pass, seen);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Deleted before the result is tested, so a failed draw leaves no texture behind.
    glDeleteTextures(1, &name);
    if (!drawn)
        return false;
    // One texel row per window row, the same all along it.
    layer.rows.assign(size_t(rect.y1 - rect.y0), 0);
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
        const uint32_t* line = seen.data() + size_t(y) * size_t(rect.viewWidth);
        const int32_t   row  = int32_t(line[rect.x0] & 0xff) | int32_t((line[rect.x0] >> 8) & 15) << 8;
        // The row later indexes layer.soft, so one past the texture's height must not be kept.
        if (row >= h)
            return false;
        // composeSoftly copies a single texel row per window row, which holds only if the whole
        // line sampled the same one.
        for (int32_t x = rect.x0; x < rect.x1; ++x)
            if ((int32_t(line[x] & 0xff) | int32_t((line[x] >> 8) & 15) << 8) != row)
                return false;
        layer.rows[size_t(y - rect.y0)] = row;
    }
    return true;
}

bool IxoAdditiveLayers::composeSoftly(Layer* const* layers, int32_t count)
{
    Rect rect;
    if (!rect.measure(mBase->mesh()))
        return false;
    const int32_t width = rect.x1 - rect.x0;
    // Each layer's texel columns for this frame, and its rows.
    std::vector<std::vector<int32_t>> columns;
    columns.resize(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        Layer&           layer   = *layers[k];
        IxoTextureState* state   = textureState(layer.quad);
        IxoTexture*      texture = state->currentTexture();
        double           tc[4];
        if (!rect.coordinates(mBase->mesh(), layer.quad->mesh(), tc))
            return false;
        const float key[4] = {state->mR, state->mG, state->mB, state->mA};
        // This cache is separate from the one in prepare: it holds the blended texels in memory
        // and needs no texture of its own.
        if (layer.soft.empty() || layer.softSource != texture->mName ||
            !std::equal(key, key + 4, layer.softKey)) {
            std::vector<uint8_t> pixels;
            if (!contribution(layer, pixels))
                return false;
            layer.soft.resize(pixels.size() / 4);
            std::memcpy(layer.soft.data(), pixels.data(), pixels.size());
            layer.softSource = texture->mName;
            std::copy(key, key + 4, layer.softKey);
            // Rows measured against the former texture may not fit the new one, so they are
            // measured again.
            layer.rows.clear();
        }
        // Only the vertical placement is in the key. Columns are worked out anew each frame, so a
        // layer scrolling sideways needs no new offscreen draw.
        const double rowKey[4] = {tc[2], tc[3], double(rect.y0), double(rect.y1)};
        if (layer.rows.empty() || !std::equal(rowKey, rowKey + 4, layer.rowKey)) {
            layer.rows.clear();
            if (!calibrateRows(layer, rect))
                return false;
            std::copy(rowKey, rowKey + 4, layer.rowKey);
        }
        const int32_t tw = texture->mTextureWidth;
        columns[size_t(k)].resize(size_t(width));
        for (int32_t x = 0; x < width; ++x) {
            // Samples at pixel centres: with width 4, u from 0 to 1 and 8 texels, the columns are
            // 1, 3, 5 and 7. floor rounds negative u downwards, as wrapTexel expects.
            const double u                = tc[0] + (tc[1] - tc[0]) * ((double(x) + 0.5) / double(width));
            columns[size_t(k)][size_t(x)] = wrapTexel(int64_t(std::floor(u * tw)), tw, texture->mWrap);
        }
    }
    // Asked for only once every layer has its texels, rows and columns, since nothing may fail
    // after the first addition.
    uint32_t* image = IxoSoftFrame::baseImage(rect.viewWidth, rect.viewHeight);
    if (image == nullptr)
        return false;
    // Each layer's row as it samples it, then added whole; a texel row stretched over several
    // window rows is gathered once.
    std::vector<std::vector<uint32_t>> lines;
    lines.resize(size_t(count));
    // No texel row is -1, so each layer gathers its line on first use.
    std::vector<int32_t> lineRows(size_t(count), -1);
    // A layer that meets the window texel for pixel (the background) is added straight from its rows.
    std::vector<char> straight(size_t(count), 0);
    for (int32_t k = 0; k < count; ++k) {
        const std::vector<int32_t>& cols = columns[size_t(k)];
        int32_t                     x    = 1;
        // Columns 5, 6, 7 pass, while 6, 7, 0 break at the wrap and must be gathered texel by
        // texel.
        while (x < width && cols[size_t(x)] == cols[0] + x)
            ++x;
        straight[size_t(k)] = x == width ? 1 : 0;
    }
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
        uint32_t* out = image + size_t(rect.viewHeight - 1 - y) * size_t(rect.viewWidth) + size_t(rect.x0);
        for (int32_t k = 0; k < count; ++k) {
            const Layer&           layer = *layers[k];
            const int32_t          row   = layer.rows[size_t(y - rect.y0)];
            const int32_t          tw    = textureState(layer.quad)->currentTexture()->mTextureWidth;
            const uint32_t*        src   = layer.soft.data() + size_t(row) * size_t(tw);
            std::vector<uint32_t>& line  = lines[size_t(k)];
            if (straight[size_t(k)] != 0) {
                addSaturated(out, src + columns[size_t(k)][0], width);
                continue;
            }
            if (row != lineRows[size_t(k)]) {
                const int32_t* cols = columns[size_t(k)].data();
                line.resize(size_t(width));
                for (int32_t x = 0; x < width; ++x)
                    line[size_t(x)] = src[cols[x]];
                lineRows[size_t(k)] = row;
            }
            addSaturated(out, line.data(), width);
        }
    }
    IxoSoftFrame::baseComposed();
    // As the layers drawn through OpenGL leave the state.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
    if (glBlendEquation != nullptr)
        glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    return true;
}

bool IxoAdditiveLayers::drawSubtree()
{
    void* context = ixoCurrentGLContext();
    if (!cEnabled || context == nullptr)
        return false;
    // The old context is still in mContext while deleteTextures runs, so names made there are
    // forgotten rather than deleted in the wrong context. The units are then counted again.
    if (context != mContext) {
        deleteTextures();
        mContext           = context;
        mUnits             = 0;
        // drawPass needs both the combine environment and several units; both are core from OpenGL
        // 1.3 and extensions before it.
        const bool combine = GLEW_VERSION_1_3 || (GLEW_ARB_texture_env_combine && GLEW_ARB_multitexture);
        if (combine && glActiveTexture != nullptr && glClientActiveTexture != nullptr) {
            GLint units = 0;
            glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
            mUnits = std::min(int32_t(units), kMaxLayers);
        }
    }
    const int32_t units = std::min(mUnits, cUnitLimit);
    const bool    soft  = IxoSoftFrame::active();
    // Two units are the least that merge anything in a pass; the software route needs none.
    if ((units < 2 && !soft) || !shapeHolds())
        return false;
    Layer*  shown[kMaxLayers];
    int32_t count = 0;
    for (Layer& layer : mLayers) {
        if (!drawing(layer))
            continue;
        // One shown layer that cannot merge refuses the whole subtree, so it is never drawn partly
        // merged.
        if (!mergeable(layer))
            return false;
        shown[count++] = &layer;
    }
    // The merged draws sample 2-D textures of their own, with that target alone enabled.
    IxoTexture::selectTarget(GL_TEXTURE_2D);
    // When soft composition declines, the multitexture route below still gets its turn.
    if (soft && composeSoftly(shown, count)) {
        ++mDrawsMerged;
        ++mDrawsSoft;
        return true;
    }
    if (units < 2 || !glActiveTexture)
        return false;
    // Every texture is ready before the first pass, so a failure here cannot leave some layers
    // drawn already.
    for (int32_t i = 0; i < count; ++i)
        if (!prepare(*shown[i]))
            return false;
    ++mDrawsMerged;
    // With no layer showing, the subtree counts as drawn although nothing was issued.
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
        // A name means something only in the context that made it; elsewhere the same number could
        // belong to another texture.
        if (layer.name != 0 && mContext != nullptr && ixoCurrentGLContext() == mContext) {
            GLuint name = layer.name;
            glDeleteTextures(1, &name);
        }
        // A zero name makes prepare build the texture again, whatever its key says.
        layer.name   = 0;
        layer.source = 0;
        std::fill(layer.key, layer.key + 4, -1.0f);
    }
}
