// IxoGeneratedMesh: a mesh whose positions come from a vertex generator, made of quads.
#include "engine/scene/IxoGeneratedMesh.h"

#include "engine/scene/IxoVertexGenerator.h"

#include "engine/render/IxoGL.h"

namespace {

// The generator's kind as an OpenGL primitive; any other value is passed on unchanged.
int32_t primitiveOf(int32_t kind)
{
    switch (kind) {
    case IxoVertexGenerator::kTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case IxoVertexGenerator::kTriangleFan:
        return GL_TRIANGLE_FAN;
    case IxoVertexGenerator::kLineStrip:
        return GL_LINE_STRIP;
    case IxoVertexGenerator::kPoints:
        return GL_POINTS;
    default:
        return kind;
    }
}

} // namespace

// The counts and kind are read from the generator to size the mesh, so it must not be null.
IxoGeneratedMesh::IxoGeneratedMesh(IxoVertexGenerator* generator, int32_t format)
    : IxoMesh(generator->mVertexCount, generator->mIndexCount, primitiveOf(generator->mKind), format),
      mGenerator(generator)
{
    // Comes after mGenerator is set, because position reads the vertices from it.
    fill();
}

IxoGeneratedMesh::~IxoGeneratedMesh() = default;

void IxoGeneratedMesh::position(int32_t i, float out[3])
{
    mGenerator->getVertex(i, &out[0], &out[1], &out[2]);
}

void IxoGeneratedMesh::setQuadRect(int32_t q, float x, float y, float w, float h)
{
    if (!hasQuad(q))
        return;
    // For x = 10, y = 20, w = 30, h = 40 the corners are (10, 20), (10, 60), (40, 20) and (40,
    // 60), an order that draws as a triangle strip.
    setPosition(4 * q, x, y, 0);
    setPosition(4 * q + 1, x, y + h, 0);
    setPosition(4 * q + 2, x + w, y, 0);
    setPosition(4 * q + 3, x + w, y + h, 0);
}

void IxoGeneratedMesh::setQuadTexRect(int32_t q, float u, float v, float du, float dv)
{
    if (!hasQuad(q))
        return;
    // Same corner order as setQuadRect, so each corner gets its matching texture point; a negative
    // dv turns the image upside down.
    setTexCoords(4 * q, u, v);
    setTexCoords(4 * q + 1, u, v + dv);
    setTexCoords(4 * q + 2, u + du, v);
    setTexCoords(4 * q + 3, u + du, v + dv);
}

float IxoGeneratedMesh::quadWidth(int32_t q) const
{
    // Falls back to quad 0, then checks again, since a mesh without quads lacks that one too.
    if (!hasQuad(q))
        q = 0;
    if (!hasQuad(q))
        return 0.0f;
    // Bottom right x minus bottom left x: 40 - 10 = 30 for the corners above. The result is
    // signed, so a quad set with a negative width measures negative.
    return vertexFloat(4 * q + 2, 0) - vertexFloat(4 * q, 0);
}

float IxoGeneratedMesh::quadHeight(int32_t q) const
{
    if (!hasQuad(q))
        q = 0;
    if (!hasQuad(q))
        return 0.0f;
    return vertexFloat(4 * q + 1, 1) - vertexFloat(4 * q, 1);
}

IxoQuadMesh::IxoQuadMesh(int32_t format) : IxoGeneratedMesh(new IxoQuadGenerator(), format)
{
    // Must be set before the texture rectangle: with the count still 0, hasQuad would refuse quad
    // 0 and the coordinates would not be written.
    mQuadCount = 1;
    if ((format & IxoVertexFormat::kTexUV) != 0)
        setQuadTexRect(0, 0, 0, 1, 1);
}
