// IxoVertexGenerator: the positions of the engine's two shapes, a unit quad and a quad strip.
#pragma once

#include "engine/core/IxoObject.h"

#include <cstdint>

class IxoVertexGenerator : public IxoObject {
public:
    static constexpr int32_t kTriangleStrip = 0;
    static constexpr int32_t kTriangleFan   = 1;
    static constexpr int32_t kLineStrip     = 2;
    static constexpr int32_t kPoints        = 3;

    IxoVertexGenerator(int32_t kind, int32_t vertexCount);

    virtual void    getVertex(int32_t i, float* x, float* y, float* z) = 0;
    virtual int32_t index(int32_t i);

    int32_t mKind;
    int32_t mVertexCount;
    int32_t mIndexCount;
};

// Bottom left, top left, bottom right, top right of the unit square.
class IxoQuadGenerator : public IxoVertexGenerator {
public:
    IxoQuadGenerator();
    void getVertex(int32_t i, float* x, float* y, float* z) override;
};

// 2n + 2 vertices in pairs (bottom, top): connected, x running 0 to 1 in n steps; or with
// alternate, x flipping between 0 and 1 so that every four vertices are a separate unit quad.
class IxoQuadStripGenerator : public IxoVertexGenerator {
public:
    IxoQuadStripGenerator(int32_t n, bool alternate);
    void getVertex(int32_t i, float* x, float* y, float* z) override;

    int32_t mN;
    bool    mAlternate;
};
