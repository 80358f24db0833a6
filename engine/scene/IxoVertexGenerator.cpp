// IxoVertexGenerator: the positions of the engine's two shapes, a unit quad and a quad strip.
#include "engine/scene/IxoVertexGenerator.h"

#include <algorithm>

// Computes vertex positions on demand from the vertex number alone, in unit size. Indices match
// vertices one to one here, so a subclass whose index list has another length must also set
// mIndexCount.
IxoVertexGenerator::IxoVertexGenerator(int32_t kind, int32_t vertexCount)
    : IxoObject(0), mKind(kind), mVertexCount(vertexCount), mIndexCount(vertexCount)
{
}

int32_t IxoVertexGenerator::index(int32_t i)
{
    return i;
}

IxoQuadGenerator::IxoQuadGenerator() : IxoVertexGenerator(kTriangleStrip, 4) {}

void IxoQuadGenerator::getVertex(int32_t i, float* x, float* y, float* z)
{
    *x = (i & 2) != 0 ? 1.0f : 0.0f;
    *y = (i & 1) != 0 ? 1.0f : 0.0f;
    *z = 0.0f;
}

IxoQuadStripGenerator::IxoQuadStripGenerator(int32_t n, bool alternate)
    : IxoVertexGenerator(kTriangleStrip, 2 * std::max(n, 0) + 2), mN(std::max(n, 0)), mAlternate(alternate)
{
}

void IxoQuadStripGenerator::getVertex(int32_t i, float* x, float* y, float* z)
{
    // Two vertices share each k. With n = 4, vertex 5 has k = 2, so x = 0.5 and y = 1; alternating
    // with n = 3 gives 8 vertices, two quads.
    const int32_t k = i / 2;
    if (mAlternate)
        *x = (k % 2) != 0 ? 1.0f : 0.0f;
    else
        *x = mN > 0 ? float(k) / float(mN) : 0.0f;
    *y = (i % 2) != 0 ? 1.0f : 0.0f;
    *z = 0.0f;
}
