// IxoTexturedMesh: separate quads, one per frame of a texture or of a given count, or a strip.
#include "engine/scene/IxoTexturedMesh.h"

#include "engine/core/IxoDebug.h"
#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoVertexGenerator.h"

#include <algorithm>

namespace {

// Enough alternating segments that quad q sits at vertices 4q to 4q + 3.
IxoVertexGenerator* separateQuads(int32_t n)
{
    // A negative count becomes 0. Three quads ask for 5 segments, four ask for 8.
    n = std::max(n, 0);
    return new IxoQuadStripGenerator(2 * n - (n % 2), true);
}

int32_t frameCountOf(const IxoTexture* texture)
{
    return texture != nullptr ? texture->frameCount() : 0;
}

} // namespace

IxoTexturedMesh::IxoTexturedMesh(IxoVertexGenerator* generator, int32_t format, int32_t quadCount)
    : IxoGeneratedMesh(generator, format)
{
    mQuadCount = std::max(quadCount, 0);
    // An empty range makes draw return early, whatever vertices the generator supplied.
    if (mQuadCount == 0)
        setDrawRange(0, 0);
}

IxoTexturedMesh::IxoTexturedMesh(int32_t n, int32_t format) : IxoTexturedMesh(separateQuads(n), format, n)
{
    if ((format & IxoVertexFormat::kTexUV) == 0 || mQuadCount == 0)
        return;
    // Splits the texture into equal columns of full height: with 4 quads, quad 1 starts at u 0.25
    // and is 0.25 wide. The return above also keeps the count from being 0 in the division.
    for (int32_t q = 0; q < mQuadCount; ++q)
        setQuadTexRect(q, float(q) / float(mQuadCount), 0, 1.0f / float(mQuadCount), 1);
}

IxoTexturedMesh::IxoTexturedMesh(const IxoTexture* texture)
    : IxoTexturedMesh(separateQuads(frameCountOf(texture)), IxoVertexFormat::kTexUV, frameCountOf(texture))
{
    // A null texture counts as no frames, so this return has to come before the texture is read.
    if (mQuadCount == 0)
        return;
    IxoDebug_assert(!texture->framesInPixels(), "IxoTexturedMesh( ): frames in texture coordinates");
    const float width  = float(texture->mTextureWidth);
    const float height = float(texture->mTextureHeight);
    for (int32_t q = 0; q < mQuadCount; ++q) {
        const IxoTextureFrame f = texture->frame(q);
        // Frame sizes are fractions of the texture, so a du of 0.25 on a width of 256 makes a quad
        // 64 units wide.
        setQuadRect(q, 0, 0, f.du * width, f.dv * height);
        setQuadTexRect(q, f.u, f.v, f.du, f.dv);
    }
}

IxoTexturedMesh* IxoTexturedMesh::strip(int32_t n, int32_t format)
{
    IxoTexturedMesh* mesh = new IxoTexturedMesh(new IxoQuadStripGenerator(n, false), format, n);
    // Neighbouring quads share an edge, so n quads have n + 1 vertex pairs and k runs up to n
    // itself. For n = 2 the pairs get u 0, 0.5 and 1.
    if ((format & IxoVertexFormat::kTexUV) != 0 && n > 0)
        for (int32_t k = 0; k <= n; ++k) {
            mesh->setTexCoords(2 * k, float(k) / float(n), 0);
            mesh->setTexCoords(2 * k + 1, float(k) / float(n), 1);
        }
    return mesh;
}

void IxoTexturedMesh::selectFrame(int32_t q)
{
    // A missing frame falls back to quad 0; if that is missing too, the range is emptied and
    // nothing draws.
    if (!hasQuad(q))
        q = 0;
    if (!hasQuad(q)) {
        setDrawRange(0, 0);
        return;
    }
    // Quad 3 covers vertices 12 to 15. The choice stays in force until the draw range is set
    // again.
    setDrawRange(4 * q, 4);
}
