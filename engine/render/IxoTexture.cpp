// IxoTexture: pixels padded to sides OpenGL 1.x accepts, uploaded once, with a frame table.
#include "engine/render/IxoTexture.h"

#include "engine/core/IxoByteOrder.h"
#include "engine/core/IxoDebug.h"
#include "engine/core/IxoMath.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLExtensions.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies an image into a zero-padded block, hands that block to OpenGL once, and keeps a table of
// frames within it. construct fills the pixels and sizes, upload turns them into a GL name and
// frees the block, and bind and unbind then work with the name alone. The frame methods depend on
// the used fractions and image size that construct leaves behind, so scaling frames to texture
// coordinates comes after it.
constexpr int32_t kMinPaddedSide = 128;

// A side OpenGL 1.x takes: itself when a power of two, else max(128, next power of two).
int32_t paddedSide(int32_t side)
{
    // Small powers of two stay small: 16 stays 16, while 100 becomes 128 and 200 becomes 256.
    if (isPowerOfTwo(side))
        return side;
    return std::max(kMinPaddedSide, nextPowerOfTwo(side));
}

// A held side: the picture and one line of the padding, so a sample clamped past the picture
// still finds the padding's zero; the whole side where nothing was padded.
int32_t heldSide(int32_t image, int32_t texture)
{
    return image < texture ? image + 1 : texture;
}

// The texture matrix as the scale from the padded texture's coordinates (0 to 1) to texels, or
// back to the identity, with the matrix mode left as it was. Both scales are powers of two, so
// every coordinate is the very number a 2-D texture of the padded sides would multiply out.
void loadTexelScale(float x, float y)
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    const GLfloat matrix[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(matrix);
    glMatrixMode(GLenum(mode));
}

GLenum bindingOf(uint32_t target)
{
    return target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB;
}

} // namespace

uint32_t IxoTexture::cCurrentTarget  = GL_TEXTURE_2D;
void*    IxoTexture::cTargetContext  = nullptr;
bool     IxoTexture::cCompactHolding = true;
uint32_t IxoTexture::cGeneration     = 0;

IxoTexture::IxoTexture()
    : IxoObject(0), mTarget(GL_TEXTURE_2D), mPixelType(GL_UNSIGNED_BYTE), mWrap(GL_CLAMP), mFilter(GL_NEAREST)
{
}

IxoTexture::~IxoTexture()
{
    deleteGL();
}

uint32_t IxoTexture::currentTarget()
{
    if (cTargetContext != ixoCurrentGLContext()) {
        // A new context has enabled no target of ours yet; its first upload enables 2-D.
        cTargetContext = ixoCurrentGLContext();
        cCurrentTarget = GL_TEXTURE_2D;
    }
    return cCurrentTarget;
}

void IxoTexture::selectTarget(uint32_t target)
{
    const uint32_t current = currentTarget();
    if (target == current)
        return;
    glDisable(current);
    glEnable(target);
    cCurrentTarget = target;
}

void IxoTexture::setCompactHolding(bool compact)
{
    cCompactHolding = compact;
}

bool IxoTexture::rectanglesAvailable()
{
    return GLEW_ARB_texture_rectangle || GLEW_EXT_texture_rectangle || GLEW_NV_texture_rectangle;
}

void IxoTexture::construct(int32_t width, int32_t height, int32_t depth, int32_t bitsPerPixel,
                           const IxoBuffer* buffer, int32_t offset, bool wrap)
{
    (void)depth;
    mWrap           = wrap ? GL_MIRRORED_REPEAT : GL_CLAMP;
    mFilter         = GL_NEAREST;
    mDimensions     = 2;
    mTarget         = GL_TEXTURE_2D;
    // usable() tests this field. It is cleared here and set again only after the pixels are
    // copied, so an early return leaves the empty texture.
    mBytesPerPixel  = 0;
    mInternalFormat = mPixelFormat = 0;
    mTextureWidth = mTextureHeight = mImageWidth = mImageHeight = 0;
    mUsedX = mUsedY = mUsedZ = 0.0f;
    mPixels.requestBuffer(0);
    if (bitsPerPixel == 0)
        return; // the empty texture says nothing
    if (!IxoDebug_assert(bitsPerPixel == 24 || bitsPerPixel == 32, "construct( ): unsupported tex format"))
        return;
    const int32_t bytes    = bitsPerPixel / 8;
    const int64_t rowBytes = int64_t(width) * bytes;
    const int64_t end      = int64_t(offset) + rowBytes * height;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || offset < 0 || buffer == nullptr ||
        end > buffer->size())
        return;

    const int32_t textureWidth  = paddedSide(width);
    const int32_t textureHeight = paddedSide(height);
    const int32_t textureRow    = textureWidth * bytes;
    mPixels.requestBuffer(textureRow * textureHeight);
    if (mPixels.empty())
        return;
    // Zero padding: it shows under mirrored repeat and at the used fraction's edge.
    std::memset(mPixels.data(), 0, static_cast<size_t>(mPixels.size()));
    // Copied row by row because a texture row can be longer than an image row: a 24-bit image 100
    // wide has 300 bytes per row, but its row 1 starts at byte 384.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(mPixels.data() + int64_t(row) * textureRow, buffer->data() + offset + row * rowBytes,
                    static_cast<size_t>(rowBytes));

    mBytesPerPixel  = bytes;
    mImageWidth     = width;
    mImageHeight    = height;
    mTextureWidth   = textureWidth;
    mTextureHeight  = textureHeight;
    mUsedX          = float(width) / float(textureWidth);
    mUsedY          = float(height) / float(textureHeight);
    mInternalFormat = bytes == 3 ? GL_RGB : GL_RGBA;
    mPixelFormat    = bytes == 3 ? GL_BGR : GL_BGRA;
    mPixelType      = GL_UNSIGNED_BYTE;
}

void IxoTexture::upload()
{
    if (mName != 0 || !usable() || mPixels.empty() || ixoCurrentGLContext() == nullptr)
        return;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (mTextureWidth > maxSide || mTextureHeight > maxSide)
        return;
    // A padded picture that is never repeated is held as a rectangle of its own size and one line
    // of the padding: the rest of the padding is never sampled (a clamped sample past the picture
    // takes that line's zero), so the pixels drawn are the same and the padding costs no memory.
    mTarget     = GL_TEXTURE_2D;
    mHeldWidth  = mTextureWidth;
    mHeldHeight = mTextureHeight;
    if (cCompactHolding && mWrap == GL_CLAMP &&
        (mImageWidth < mTextureWidth || mImageHeight < mTextureHeight) && rectanglesAvailable()) {
        GLint maxRectangle = 0;
        glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &maxRectangle);
        const int32_t width  = heldSide(mImageWidth, mTextureWidth);
        const int32_t height = heldSide(mImageHeight, mTextureHeight);
        if (width <= maxRectangle && height <= maxRectangle) {
            mTarget     = GL_TEXTURE_RECTANGLE_ARB;
            mHeldWidth  = width;
            mHeldHeight = height;
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    mName    = name;
    mContext = ixoCurrentGLContext();
    // Texturing stays enabled from here on, with the target the binds keep enabled.
    glEnable(mTarget == GL_TEXTURE_2D ? GL_TEXTURE_2D : currentTarget());
    glBindTexture(mTarget, mName);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, isBigEndian() ? GL_TRUE : GL_FALSE);
    // Rows are packed; the default of 4 would misread 24-bit rows of 1 or 2 pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GLint(mFilter));
    glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, GLint(mFilter));
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, GLint(mWrap));
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, GLint(mWrap));
    // A held part is read out of the padded rows.
    if (mHeldWidth != mTextureWidth)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, mTextureWidth);
    glTexImage2D(mTarget, 0, GLint(mInternalFormat), mHeldWidth, mHeldHeight, 0, mPixelFormat, mPixelType,
                 mPixels.data());
    if (mHeldWidth != mTextureWidth)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(mTarget, 0);
    // OpenGL keeps its own copy from here on and nothing reads ours again (a texture uploads once).
    mPixels.requestBuffer(0);
}

void IxoTexture::deleteGL()
{
    if (mName == 0)
        return;
    if (mContext != nullptr && ixoCurrentGLContext() == mContext) {
        GLuint name = mName;
        glDeleteTextures(1, &name);
    }
    mName    = 0;
    mContext = nullptr;
    ++cGeneration;
}

void IxoTexture::bind()
{
    selectTarget(mTarget);
    glBindTexture(mTarget, mName);
    if (mTarget != GL_TEXTURE_2D)
        loadTexelScale(float(mTextureWidth), float(mTextureHeight));
}

void IxoTexture::unbind()
{
    glBindTexture(mTarget, 0);
    if (mTarget != GL_TEXTURE_2D)
        loadTexelScale(1.0f, 1.0f);
}

bool IxoTexture::readBack(std::vector<uint8_t>& bgra) const
{
    bgra.assign(size_t(mTextureWidth) * size_t(mTextureHeight) * 4, 0);
    if (mName == 0 || mContext != ixoCurrentGLContext())
        return false;
    GLint bound = 0;
    glGetIntegerv(bindingOf(mTarget), &bound);
    glBindTexture(mTarget, mName);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(mTarget, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(mTarget, 0, GL_TEXTURE_HEIGHT, &height);
    const bool held =
        width == mHeldWidth && height == mHeldHeight && width <= mTextureWidth && height <= mTextureHeight;
    if (held) {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, mTextureWidth);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
        glGetTexImage(mTarget, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        glPopClientAttrib();
    }
    glBindTexture(mTarget, GLuint(bound));
    return held;
}

void IxoTexture::replaceFrames(int32_t count)
{
    mFrames.reset();
    if (count > 0)
        mFrames = std::make_unique<IxoArray<IxoTextureFrame>>(count);
}

void IxoTexture::setFrameGrid(int32_t columns, int32_t rows, int32_t layers, float border)
{
    const int64_t count = int64_t(columns) * rows * layers;
    // A grid without cells drops the table and the counts together, so setFrame then ignores every
    // index.
    if (columns < 1 || rows < 1 || layers < 1 || count > INT32_MAX) {
        replaceFrames(0);
        mColumns = mRows = mLayers = 0;
        return;
    }
    replaceFrames(int32_t(count));
    mColumns        = columns;
    mRows           = rows;
    mLayers         = layers;
    mFramesInPixels = false;
    // Only the used part is divided: mUsedX 0.75 in 3 columns gives steps of 0.25, and a border of
    // 0.01 leaves each frame 0.23 wide. Before construct the used fractions are 0, so a caller at
    // that stage has to set its own frames afterwards.
    const float fw  = mUsedX / float(columns);
    const float fh  = mUsedY / float(rows);
    const float fd  = mUsedZ / float(layers);
    for (int32_t k = 0; k < layers; ++k)
        for (int32_t j = 0; j < rows; ++j)
            for (int32_t i = 0; i < columns; ++i)
                setFrame(i, j, k, float(i) * fw + border, float(j) * fh + border, float(k) * fd + border,
                         fw - 2 * border, fh - 2 * border, fd - 2 * border);
}

void IxoTexture::setFrame(int32_t i, int32_t j, int32_t k, float u, float v, float w, float du, float dv,
                          float dw)
{
    if (mFrames == nullptr || i < 0 || j < 0 || k < 0 || i >= mColumns || j >= mRows || k >= mLayers)
        return;
    // Columns run fastest, then rows, then layers: with 4 columns and 2 rows, (1, 1, 1) lands at
    // (1 * 2 + 1) * 4 + 1 = 13.
    mFrames->set((k * mRows + j) * mColumns + i, IxoTextureFrame{u, v, w, du, dv, dw});
}

void IxoTexture::framesToTexCoords()
{
    if (mFrames == nullptr || mImageWidth <= 0 || mImageHeight <= 0)
        return;
    // Used fraction over image size comes to one over the texture side: for 100 pixels in 128,
    // 0.78125 / 100 = 1 / 128, so u = 50 becomes 0.390625. A second run would scale the frames
    // again.
    const float sx = mUsedX / float(mImageWidth);
    const float sy = mUsedY / float(mImageHeight);
    for (int32_t n = 0; n < mFrames->size(); ++n) {
        IxoTextureFrame* f = mFrames->getPtr(n);
        f->u *= sx;
        f->du *= sx;
        f->v *= sy;
        f->dv *= sy;
    }
    mFramesInPixels = false;
}

IxoTextureFrame IxoTexture::frame(int32_t i) const
{
    if (mFrames == nullptr || i < 0 || i >= mFrames->size())
        return IxoTextureFrame{0, 0, 0, 0, 0, 0};
    return mFrames->get(i);
}
