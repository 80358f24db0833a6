// IxoMesh: interleaved float vertices drawn with one glDrawArrays from client-side arrays.
#include "engine/scene/IxoMesh.h"

#include "engine/render/IxoGL.h"
#include "engine/scene/IxoSoftFrame.h"

#include <algorithm>

namespace {

// Keeps an interleaved float vertex array whose layout the format flags fix at construction, and
// sends it to OpenGL. The constructor derives the stride and offsets once; filling, editing and
// drawing then address attributes through them. fill pulls values from the virtual providers,
// while the setters and scalers change the stored floats in place. draw checks the range, offers
// the draw to IxoSoftFrame, and passes it to the static drawVertices if it was not taken.
int32_t texCoordCount(int32_t format)
{
    // Tested from the largest down, so a format with both kTexU and kTexUVW gets 3 coordinates.
    if ((format & IxoVertexFormat::kTexUVW) != 0)
        return 3;
    if ((format & IxoVertexFormat::kTexUV) != 0)
        return 2;
    if ((format & IxoVertexFormat::kTexU) != 0)
        return 1;
    return 0;
}

int64_t arrayLength(int32_t count, int32_t stride)
{
    // Multiplied in 64 bits so the product cannot wrap: 200,000,000 vertices of 12 floats make
    // 2,400,000,000, above INT32_MAX, and give 0. A negative count also gives 0.
    const int64_t n = int64_t(std::max(count, 0)) * stride;
    return n <= INT32_MAX ? n : 0;
}

int32_t strideOf(int32_t format)
{
    // Colour, alpha, kTexUV and normal together give 3 + 3 + 1 + 2 + 3 = 12 floats.
    return 3 + ((format & IxoVertexFormat::kColor) != 0 ? 3 : 0) +
           ((format & IxoVertexFormat::kAlpha) != 0 ? 1 : 0) + texCoordCount(format) +
           ((format & IxoVertexFormat::kNormal) != 0 ? 3 : 0);
}

} // namespace

IxoMesh::IxoMesh(int32_t vertexCount, int32_t indexCount, int32_t primitive, int32_t format)
    : IxoObject(0), mFormat(format), mPrimitive(primitive), mVertexCount(std::max(vertexCount, 0)),
      mIndexCount(std::max(indexCount, 0)), mVertices(int32_t(arrayLength(vertexCount, strideOf(format)))),
      mIndices(mIndexCount), mDrawCount(mVertexCount)
{
    mColorCount =
        ((format & IxoVertexFormat::kColor) != 0 ? 3 : 0) + ((format & IxoVertexFormat::kAlpha) != 0 ? 1 : 0);
    mTexCoordCount  = texCoordCount(format);
    mNormalCount    = (format & IxoVertexFormat::kNormal) != 0 ? 3 : 0;
    mStride         = strideOf(format);
    // OpenGL reads a stride of 0 as tightly packed, which for bare positions equals 12 bytes.
    mStrideBytes    = format == 0 ? 0 : mStride * int32_t(sizeof(float));
    mColorOffset    = 3;
    mAlphaOffset    = (format & IxoVertexFormat::kColor) != 0 ? 6 : 3;
    mTexCoordOffset = 3 + mColorCount;
    // With colour, alpha and kTexUV the offsets are colour 3, alpha 6, texture 7 and normal 9.
    mNormalOffset   = 3 + mColorCount + mTexCoordCount;
    if (mVertices.size() != mVertexCount * mStride) {
        // Too large to hold: an empty mesh.
        mVertexCount = 0;
        mDrawCount   = 0;
    }
}

void IxoMesh::hook8() {}
void IxoMesh::hook9() {}

// This provider and those below ignore the vertex number, so one that is not overridden gives the
// same value throughout.
void IxoMesh::position(int32_t /*i*/, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
}

void IxoMesh::color(int32_t /*i*/, float out[3])
{
    out[0] = out[1] = out[2] = 1.0f;
}

void IxoMesh::alpha(int32_t /*i*/, float* out)
{
    *out = 1.0f;
}

void IxoMesh::texCoord1(int32_t /*i*/, float* out)
{
    *out = 0.0f;
}

void IxoMesh::texCoord2(int32_t /*i*/, float out[2])
{
    out[0] = out[1] = 0.0f;
}

void IxoMesh::texCoord3(int32_t /*i*/, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
}

void IxoMesh::normal(int32_t /*i*/, float out[3])
{
    out[0] = 0.0f;
    out[1] = 1.0f;
    out[2] = 0.0f;
}

int32_t IxoMesh::index(int32_t /*i*/)
{
    return 0;
}

// The pointer leads into mVertices itself, so writes change the mesh. With a stride of 9, vertex 2
// starts at float 18.
float* IxoMesh::vertexPtr(int32_t i)
{
    if (i < 0 || i >= mVertexCount)
        return nullptr;
    return mVertices.getPtr(i * mStride);
}

float IxoMesh::vertexFloat(int32_t i, int32_t n) const
{
    if (i < 0 || i >= mVertexCount || n < 0 || n >= mStride)
        return 0.0f;
    return mVertices.get(i * mStride + n);
}

// Overwrites earlier edits and scaling for the attributes in the format.
void IxoMesh::fill()
{
    for (int32_t i = 0; i < mVertexCount; ++i) {
        float* v = vertexPtr(i);
        position(i, v);
        if ((mFormat & IxoVertexFormat::kColor) != 0)
            color(i, v + mColorOffset);
        if ((mFormat & IxoVertexFormat::kAlpha) != 0)
            alpha(i, v + mAlphaOffset);
        if (mTexCoordCount == 1)
            texCoord1(i, v + mTexCoordOffset);
        else if (mTexCoordCount == 2)
            texCoord2(i, v + mTexCoordOffset);
        else if (mTexCoordCount == 3)
            texCoord3(i, v + mTexCoordOffset);
        if (mNormalCount != 0)
            normal(i, v + mNormalOffset);
    }
    // Indices are only stored here; drawVertices takes the vertices in array order.
    for (int32_t i = 0; i < mIndices.size(); ++i)
        mIndices.set(i, index(i));
}

// Factors compound: scaling by 2 twice gives 4, and a factor of 0 cannot be undone. Normals stay
// as they are.
void IxoMesh::scale(float x, float y, float z)
{
    for (int32_t i = 0; i < mVertexCount; ++i) {
        float* v = vertexPtr(i);
        v[0] *= x;
        v[1] *= y;
        v[2] *= z;
    }
}

void IxoMesh::scaleTexCoords(float u, float v, float w)
{
    const float factors[3] = {u, v, w};
    for (int32_t i = 0; i < mVertexCount; ++i) {
        float* t = vertexPtr(i) + mTexCoordOffset;
        // Without texture coordinates this loop does not run, so t, which may then point past the
        // vertex, is not read.
        for (int32_t n = 0; n < mTexCoordCount; ++n)
            t[n] *= factors[n];
    }
}

void IxoMesh::setPosition(int32_t vertex, float x, float y, float z)
{
    float* v = vertexPtr(vertex);
    if (v == nullptr)
        return;
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void IxoMesh::setColor(int32_t vertex, float r, float g, float b, float a)
{
    float* v = vertexPtr(vertex);
    if (v == nullptr)
        return;
    // Colour and alpha are tested separately: an alpha-only format stores a and drops r, g and b.
    if ((mFormat & IxoVertexFormat::kColor) != 0) {
        v[mColorOffset]     = r;
        v[mColorOffset + 1] = g;
        v[mColorOffset + 2] = b;
    }
    if ((mFormat & IxoVertexFormat::kAlpha) != 0)
        v[mAlphaOffset] = a;
}

void IxoMesh::setAlpha(int32_t vertex, float a)
{
    float* v = vertexPtr(vertex);
    if (v != nullptr && (mFormat & IxoVertexFormat::kAlpha) != 0)
        v[mAlphaOffset] = a;
}

void IxoMesh::setAllColors(float r, float g, float b, float a)
{
    for (int32_t i = 0; i < mVertexCount; ++i)
        setColor(i, r, g, b, a);
}

// With one coordinate v is dropped; with three the third keeps its value.
void IxoMesh::setTexCoords(int32_t vertex, float u, float v)
{
    float* p = vertexPtr(vertex);
    if (p == nullptr || mTexCoordCount == 0)
        return;
    p[mTexCoordOffset] = u;
    if (mTexCoordCount > 1)
        p[mTexCoordOffset + 1] = v;
}

// Stored unchecked and judged at draw time: of 8 vertices, first 4 with count 4 draws, but first 6
// with count 4 draws nothing.
void IxoMesh::setDrawRange(int32_t first, int32_t count)
{
    mDrawFirst = first;
    mDrawCount = count;
}

bool IxoMesh::drawsNothing() const
{
    // A range outside the vertices would have OpenGL read past the array.
    return mDrawCount <= 0 || mDrawFirst < 0 || int64_t(mDrawFirst) + mDrawCount > mVertexCount;
}

void IxoMesh::draw()
{
    // Must come first: meshDraw copies the range from vertexPtr, which is null outside the mesh.
    if (drawsNothing())
        return;
    // A frame assembled by the processor may hold this draw already.
    if (IxoSoftFrame::watching() && IxoSoftFrame::meshDraw(*this))
        return;
    // The pointer already stands at the first drawn vertex, so drawVertices starts at 0.
    drawVertices(layout(), vertexPtr(mDrawFirst), mDrawCount);
}

IxoMesh::Layout IxoMesh::layout() const
{
    // Values are matched by position, so they must follow the field order of Layout.
    return {mFormat,         mPrimitive,     mStrideBytes,  mColorOffset,
            mTexCoordOffset, mTexCoordCount, mNormalOffset, mNormalCount};
}

// OpenGL reads client arrays during glDrawArrays, so data must stay valid until then. The vertex
// array is left enabled afterwards.
void IxoMesh::drawVertices(const Layout& layout, const float* data, int32_t count)
{
    // Alpha without colour sends no colour array; the current GL colour applies.
    const bool colors = (layout.format & IxoVertexFormat::kColor) != 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, layout.strideBytes, data);
    if (colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        // Four components work because alpha directly follows the three colour floats.
        glColorPointer((layout.format & IxoVertexFormat::kAlpha) != 0 ? 4 : 3, GL_FLOAT, layout.strideBytes,
                       data + layout.colorOffset);
    }
    if (layout.texCoordCount != 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(layout.texCoordCount, GL_FLOAT, layout.strideBytes, data + layout.texCoordOffset);
    }
    if (layout.normalCount != 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, layout.strideBytes, data + layout.normalOffset);
    }
    glDrawArrays(GLenum(layout.primitive), 0, count);
    // Left enabled, an array would be read through its old pointer by a later draw whose format
    // lacks it.
    if (colors)
        glDisableClientState(GL_COLOR_ARRAY);
    if (layout.texCoordCount != 0)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (layout.normalCount != 0)
        glDisableClientState(GL_NORMAL_ARRAY);
}
