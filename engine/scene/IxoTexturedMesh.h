// IxoTexturedMesh: separate quads, one per frame of a texture or of a given count, or a strip.
#pragma once

#include "engine/scene/IxoGeneratedMesh.h"

class IxoTexture;

// A frame, glyph or sprite is drawn by choosing its quad as the draw range.
class IxoTexturedMesh : public IxoGeneratedMesh {
public:
    // n separate unit quads; with flag 8 quad q takes u from q / n to (q + 1) / n, v 0 to 1.
    IxoTexturedMesh(int32_t n, int32_t format);
    // One quad per frame of the texture, sized in image pixels and mapped to its frame
    // (format 8). The frames must be in texture coordinates (a strip or a grid); a texture
    // without frames gives a mesh without quads, which draws nothing and measures 0.
    explicit IxoTexturedMesh(const IxoTexture* texture);

    // A connected strip of n quads, x running 0 to 1; with flag 8 vertex 2k has (k / n, 0) and
    // 2k + 1 has (k / n, 1).
    static IxoTexturedMesh* strip(int32_t n, int32_t format);

    // Draw range = quad q; a q outside the quads selects quad 0.
    void selectFrame(int32_t q);

private:
    IxoTexturedMesh(IxoVertexGenerator* generator, int32_t format, int32_t quadCount);
};
