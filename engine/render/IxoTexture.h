// IxoTexture: pixels padded to sides OpenGL 1.x accepts, uploaded once, with a frame table.
#pragma once

#include "engine/core/IxoArray.h"
#include "engine/core/IxoBuffer.h"
#include "engine/core/IxoObject.h"

#include <cstdint>
#include <memory>
#include <vector>

// One frame: origin (u, v, w) and size (du, dv, dw), in texture coordinates of the padded
// texture, or in pixels for the single frame of a plain image.
struct IxoTextureFrame {
    float u, v, w;
    float du, dv, dw;
};

// Ownership: a texture belongs to whoever made it: the texture resource that built it (for the
// program's life, through the resource manager), or the code that made it directly. Render
// states and meshes only point at it. The texture keeps its own copy of the pixels, image rows
// first and zero everywhere the padding added, until the upload hands them to OpenGL. Deleting it deletes its
// GL name only while the context that made the name is current; once that context is gone no GL call is made.
class IxoTexture : public IxoObject {
public:
    static constexpr int32_t kMaxSide = 4096;

    // The empty texture: no pixels, no frames; it uploads nothing.
    IxoTexture();
    ~IxoTexture() override;

    // Builds from rows of width x bytes per pixel bytes, back to back from offset in the buffer. Sides that
    // are not powers of two grow to the larger of 128 and the next power of two. Anything unusable (depth not
    // 24 or 32, a side outside 1..kMaxSide, rows past the block) leaves the empty texture. The frame table is
    // not touched.
    void construct(int32_t width, int32_t height, int32_t depth, int32_t bitsPerPixel,
                   const IxoBuffer* buffer, int32_t offset, bool wrap);

    // Once per texture; nothing for an empty texture or one larger than the driver takes.
    virtual void upload();
    virtual void deleteGL();

    // A texture held as a rectangle (see upload) also scales the texture matrix from the padded
    // texture's coordinates to texels while it is bound.
    void bind();
    void unbind();
    // The texture as OpenGL holds it, at the padded sides whatever the renderer keeps: BGRA rows
    // bottom first, zero wherever only padding is. False (and all zero) when it cannot be read.
    bool readBack(std::vector<uint8_t>& bgra) const;

    // columns x rows x layers frames covering the used part of the texture.
    void setFrameGrid(int32_t columns, int32_t rows, int32_t layers, float border);
    void setFrame(int32_t i, int32_t j, int32_t k, float u, float v, float w, float du, float dv, float dw);
    // Pixels to texture coordinates, for every frame.
    void framesToTexCoords();

    bool    usable() const { return mBytesPerPixel != 0; }
    int32_t frameCount() const { return mFrames != nullptr ? mFrames->size() : 0; }
    // Frame i, or a zero frame outside the table.
    IxoTextureFrame frame(int32_t i) const;
    // True while the frames are in pixels (a plain image's single frame).
    bool             framesInPixels() const { return mFramesInPixels; }
    const IxoBuffer& pixels() const { return mPixels; }

    // The GL target every texture bind enables; GL_TEXTURE_2D at start and in a new context.
    static uint32_t currentTarget();
    // Makes target the one texture target enabled (by the binds' own bookkeeping), as a bind of
    // a texture of that target would; for code that draws with textures of its own.
    static void selectTarget(uint32_t target);
    // Whether padded pictures that never repeat are held at their own size (on by default; off
    // holds every texture at its padded sides, for comparing the two).
    static void setCompactHolding(bool compact);
    // Whether the context has rectangle textures (which a compactly held texture is).
    static bool rectanglesAvailable();
    // Counts the textures deleted in OpenGL, after which a new one may come under a name an old
    // one had (a texture's pixels never change under its name otherwise: each uploads once, to a
    // name of its own): a cache of drawn pixels compares it.
    static uint32_t generation() { return cGeneration; }

    int32_t mBytesPerPixel = 0;
    int32_t mDataOffset    = 0; // the copied pixels start at 0
    int32_t mDimensions    = 2;
    int32_t mTextureWidth = 0, mTextureHeight = 0, mTextureDepth = 0;
    int32_t mImageWidth = 0, mImageHeight = 0, mImageDepth = 0;
    float   mUsedX = 0.0f, mUsedY = 0.0f, mUsedZ = 0.0f;
    // The sides OpenGL holds: the padded sides, or for a rectangle texture the picture's and one
    // row and column of the padding; 0 until uploaded.
    int32_t  mHeldWidth = 0, mHeldHeight = 0;
    uint32_t mName = 0;
    uint32_t mTarget;
    uint32_t mInternalFormat = 0;
    uint32_t mPixelFormat    = 0;
    uint32_t mPixelType;
    uint32_t mWrap;
    uint32_t mFilter;
    int32_t  mColumns = 0, mRows = 0, mLayers = 0;

protected:
    bool mFramesInPixels = false;

private:
    void replaceFrames(int32_t count);

    IxoBuffer                                  mPixels;
    std::unique_ptr<IxoArray<IxoTextureFrame>> mFrames;
    void*                                      mContext = nullptr; // the context that made mName

    static uint32_t cCurrentTarget;
    static void*    cTargetContext; // the context cCurrentTarget speaks of
    static bool     cCompactHolding;
    static uint32_t cGeneration;
};
