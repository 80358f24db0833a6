// Fuzz target: any bytes as a BMP file, plain and as a strip, then its frames as meshes.
#include "engine/render/IxoBMPTexture.h"
#include "engine/scene/IxoTexturedMesh.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborts in every build, unlike assert, which NDEBUG removes; the fuzzer reports the abort as a
// crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit of 16 MiB also keeps the size within the int32_t that the buffer takes.
    if (size > (1u << 24))
        return 0;
    const IxoBuffer file(static_cast<int32_t>(size), size > 0 ? data : nullptr);
    for (bool strip : {false, true}) {
        IxoBMPTexture texture(&file, strip, strip);
        // A refused file must leave no frames or pixels behind. The loop goes on, so the strip
        // reading is still tried.
        if (!texture.usable()) {
            require(texture.frameCount() == 0 && texture.pixels().empty());
            continue;
        }
        require(texture.mImageWidth >= 1 && texture.mImageWidth <= texture.mTextureWidth);
        require(texture.mImageHeight >= 1 && texture.mImageHeight <= texture.mTextureHeight);
        require(texture.pixels().size() ==
                texture.mTextureWidth * texture.mTextureHeight * texture.mBytesPerPixel);
        // Each frame is at least one pixel wide, so there cannot be more frames than columns.
        require(texture.frameCount() >= 1 && texture.frameCount() <= texture.mImageWidth);
        if (strip) {
            IxoTexturedMesh mesh(&texture);
            require(mesh.mQuadCount == texture.frameCount());
            float covered = 0;
            for (int32_t q = 0; q < mesh.mQuadCount; ++q)
                covered += mesh.quadWidth(q);
            // The quads together must span the image width. The tolerance allows for float
            // rounding and grows with the width: 1 pixel for 1000.
            require(std::fabs(covered - float(texture.mImageWidth)) <= 1e-3f * float(texture.mImageWidth));
        }
    }
    return 0;
}
