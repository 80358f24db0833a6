// IxoMesh: interleaved float vertices drawn with one glDrawArrays from client-side arrays.
#pragma once

#include "engine/core/IxoArray.h"
#include "engine/core/IxoObject.h"

#include <cstdint>

// Vertex format flags. Position always comes first (3 floats); then colour (3) and alpha (1);
// then texture coordinates, of which only the largest set flag counts; then the normal (3).
namespace IxoVertexFormat {
constexpr int32_t kColor  = 1;
constexpr int32_t kAlpha  = 2;
constexpr int32_t kTexU   = 4;
constexpr int32_t kTexUV  = 8;
constexpr int32_t kTexUVW = 16;
constexpr int32_t kNormal = 32;
} // namespace IxoVertexFormat

// Ownership: meshes are shared by reference counting, like render states: each entity that
// draws one holds a reference and lets go with IxoShared::letGo; the last one deletes it.
class IxoMesh : public IxoObject {
public:
    IxoMesh(int32_t vertexCount, int32_t indexCount, int32_t primitive, int32_t format);

    virtual void hook8();
    virtual void hook9();
    // Nothing when the draw range holds no vertex.
    virtual void draw();

    // How the vertices lie in memory and what they are drawn as: enough to draw a copy of them.
    struct Layout {
        int32_t format;
        int32_t primitive;
        int32_t strideBytes;
        int32_t colorOffset;
        int32_t texCoordOffset;
        int32_t texCoordCount;
        int32_t normalOffset;
        int32_t normalCount;
    };
    Layout layout() const;
    // Draws count vertices that lie at data in the layout's form (client-side arrays).
    static void drawVertices(const Layout& layout, const float* data, int32_t count);

    // Per-vertex providers that fill reads.
    virtual void    position(int32_t i, float out[3]);
    virtual void    color(int32_t i, float out[3]);
    virtual void    alpha(int32_t i, float* out);
    virtual void    texCoord1(int32_t i, float* out);
    virtual void    texCoord2(int32_t i, float out[2]);
    virtual void    texCoord3(int32_t i, float out[3]);
    virtual void    normal(int32_t i, float out[3]);
    virtual int32_t index(int32_t i);

    void fill();
    void scale(float x, float y, float z);
    void scaleTexCoords(float u, float v, float w);
    // Each setter ignores a vertex outside the mesh and attributes the format lacks.
    void setPosition(int32_t vertex, float x, float y, float z);
    void setColor(int32_t vertex, float r, float g, float b, float a);
    void setAlpha(int32_t vertex, float a);
    void setAllColors(float r, float g, float b, float a);
    void setTexCoords(int32_t vertex, float u, float v);
    void setDrawRange(int32_t first, int32_t count);
    // True when the draw range holds no vertex of the mesh: draw makes no GL call.
    bool drawsNothing() const;

    // Float n of vertex i (0 outside the mesh).
    float  vertexFloat(int32_t i, int32_t n) const;
    float* vertexPtr(int32_t i);

    int32_t           mFormat;
    int32_t           mColorCount    = 0;
    int32_t           mTexCoordCount = 0;
    int32_t           mNormalCount   = 0;
    int32_t           mStride        = 3; // floats
    int32_t           mPrimitive;
    int32_t           mVertexCount;
    int32_t           mIndexCount;
    IxoArray<float>   mVertices;
    IxoArray<int32_t> mIndices;
    int32_t           mStrideBytes    = 0;
    int32_t           mColorOffset    = 0;
    int32_t           mAlphaOffset    = 0;
    int32_t           mTexCoordOffset = 0;
    int32_t           mNormalOffset   = 0;
    int32_t           mDrawFirst      = 0;
    int32_t           mDrawCount;
};
