// IxoGeneratedMesh: a mesh whose positions come from a vertex generator, made of quads.
#pragma once

#include "engine/scene/IxoMesh.h"

#include <memory>

class IxoVertexGenerator;

// Quad q is vertices 4q to 4q + 3: bottom left, top left, bottom right, top right. The quad
// helpers live here so that the quad mesh and the textured mesh both have them; each ignores a
// quad whose vertices the mesh does not hold.
class IxoGeneratedMesh : public IxoMesh {
public:
    // Takes ownership of the generator.
    IxoGeneratedMesh(IxoVertexGenerator* generator, int32_t format);
    ~IxoGeneratedMesh() override;

    void position(int32_t i, float out[3]) override;

    void setQuadRect(int32_t q, float x, float y, float w, float h);
    void setQuadTexRect(int32_t q, float u, float v, float du, float dv);
    // Measured from the positions; a quad out of range measures quad 0, no quad measures 0.
    float quadWidth(int32_t q) const;
    float quadHeight(int32_t q) const;
    bool  hasQuad(int32_t q) const { return q >= 0 && q < mQuadCount && 4 * int64_t(q) + 3 < mVertexCount; }

    int32_t mQuadCount = 0;

protected:
    std::unique_ptr<IxoVertexGenerator> mGenerator;
};

// One unit quad; with texture coordinates (0, 0)-(1, 1).
class IxoQuadMesh : public IxoGeneratedMesh {
public:
    explicit IxoQuadMesh(int32_t format);
};
