// Textures on real Mesa: how they are held, packed rows, one upload only, deletion without a context.
#include "engine/render/IxoBMPTexture.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLExtensions.h"
#include "tests/support/PloBMPWriter.h"
#include "tests/support/gl/PloGLTest.h"
#include "tests/support/gl/recorder/PloGLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Gives the suite a name of its own; the context mGL used below comes from the base fixture.
class IxoTextureGL : public PloGLTest {};

uint32_t pattern(int x, int row)
{
    // Alpha 0xC0 is never zero, so an image pixel cannot be mistaken for padding. Pixel (99, 0)
    // has red 297 & 255 = 41, green 0 and blue 99.
    return 0xC0000000u | uint32_t(x * 3 & 255) << 16 | uint32_t(row * 5 & 255) << 8 |
           uint32_t((x + row) & 255);
}

std::unique_ptr<IxoBMPTexture> textureOf(const std::vector<uint8_t>& bytes, bool strip = false)
{
    // The buffer ends with this function while the texture lives on, so the tests need the
    // constructor to have taken what it wants from the file.
    const IxoBuffer file(static_cast<int32_t>(bytes.size()), bytes.data());
    return std::make_unique<IxoBMPTexture>(&file, strip, false);
}

// The texture as OpenGL holds it at its padded sides, BGRA rows bottom first.
std::vector<uint8_t> readBack(const IxoTexture& t)
{
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(t.readBack(pixels));
    return pixels;
}

// Counts the texels of a 32-bit texture that differ from the picture with zero padding.
int wrongTexels(const IxoTexture& t, int width, int height)
{
    const std::vector<uint8_t> held  = readBack(t);
    int                        wrong = 0;
    for (int row = 0; row < t.mTextureHeight; ++row)
        for (int x = 0; x < t.mTextureWidth; ++x) {
            const uint32_t c = x < width && row < height ? pattern(x, row) : 0;
            const uint8_t* p = &held[(size_t(row) * size_t(t.mTextureWidth) + size_t(x)) * 4];
            if (p[0] != uint8_t(c) || p[1] != uint8_t(c >> 8) || p[2] != uint8_t(c >> 16) ||
                p[3] != uint8_t(c >> 24))
                ++wrong;
        }
    return wrong;
}

struct Held {
    GLenum target;
    GLint  width, height, wrap, filter;
};

Held heldBy(const IxoTexture& t)
{
    Held h{t.mTarget, 0, 0, 0, 0};
    glBindTexture(t.mTarget, t.mName);
    glGetTexLevelParameteriv(t.mTarget, 0, GL_TEXTURE_WIDTH, &h.width);
    glGetTexLevelParameteriv(t.mTarget, 0, GL_TEXTURE_HEIGHT, &h.height);
    glGetTexParameteriv(t.mTarget, GL_TEXTURE_WRAP_S, &h.wrap);
    glGetTexParameteriv(t.mTarget, GL_TEXTURE_MIN_FILTER, &h.filter);
    glBindTexture(t.mTarget, 0);
    return h;
}

struct CompactHolding {
    explicit CompactHolding(bool on) { IxoTexture::setCompactHolding(on); }
    ~CompactHolding() { IxoTexture::setCompactHolding(true); }
};

} // namespace

// A padded picture that never repeats is held at its own size and one line of the padding; one
// that repeats, or was not padded, or with compact holding off, at the padded sides. Read back,
// each is the picture with zero padding at the padded sides.
TEST_F(IxoTextureGL, HoldsAPaddedPictureAtItsOwnSizeAndReadsBackThePaddedTexture)
{
    struct Case {
        int    width, height;
        bool   wrap, compact;
        GLenum target;
        GLint  heldWidth, heldHeight;
    };
    const Case cases[] = {
        {100, 64, false, true, GL_TEXTURE_RECTANGLE_ARB, 101, 64}, // 128 x 64
        {64, 100, false, true, GL_TEXTURE_RECTANGLE_ARB, 64, 101}, // 64 x 128
        {20, 20, false, true, GL_TEXTURE_RECTANGLE_ARB, 21, 21},   // 128 x 128
        {300, 5, false, true, GL_TEXTURE_RECTANGLE_ARB, 301, 6},   // 512 x 128
        {100, 64, true, true, GL_TEXTURE_2D, 128, 64},             // repeats: the padding shows
        {64, 32, false, true, GL_TEXTURE_2D, 64, 32},              // nothing padded
        {100, 64, false, false, GL_TEXTURE_2D, 128, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.wrap ? " wrapped" : "")
                                          << (c.compact ? "" : " padded"));
        CompactHolding             holding(c.compact);
        const std::vector<uint8_t> bytes = ploWriteBMP(c.width, c.height, pattern);
        const IxoBuffer            file(static_cast<int32_t>(bytes.size()), bytes.data());
        IxoBMPTexture              t(&file, false, c.wrap);
        t.upload();
        ASSERT_NE(t.mName, 0u);
        const Held held = heldBy(t);
        EXPECT_EQ(held.target, c.target);
        EXPECT_EQ(held.width, c.heldWidth);
        EXPECT_EQ(held.height, c.heldHeight);
        EXPECT_EQ(t.mHeldWidth, c.heldWidth);
        EXPECT_EQ(t.mHeldHeight, c.heldHeight);
        EXPECT_EQ(held.wrap, c.wrap ? GL_MIRRORED_REPEAT : GL_CLAMP);
        EXPECT_EQ(held.filter, GL_NEAREST);
        EXPECT_EQ(wrongTexels(t, c.width, c.height), 0);
    }
    // Texturing stays enabled after the upload; the texture is unbound.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Quads that sample padded pictures 1:1, off the pixel grid, scaled, turned, past their edges into
// the padding and past the texture's: the pixels are the same whichever way the textures are
// held, with rectangle and 2-D textures drawn in turn.
TEST_F(IxoTextureGL, APictureHeldAtItsOwnSizeDrawsThePixelsOfThePaddedTexture)
{
    auto drawAll = [&](bool compact) {
        CompactHolding holding(compact);
        // 32 and 24 bits, padded across, up, both ways and to the 128 minimum; the last is not padded.
        const std::vector<std::vector<uint8_t>> files = {
            ploWriteBMP(100, 8, pattern), ploWriteBMP(16, 37, pattern, {24}), ploWriteBMP(45, 19, pattern),
            ploWriteBMP(3, 130, pattern), ploWriteBMP(64, 64, pattern)};
        std::vector<std::unique_ptr<IxoBMPTexture>> textures;
        for (const std::vector<uint8_t>& bytes : files) {
            const IxoBuffer file(static_cast<int32_t>(bytes.size()), bytes.data());
            textures.push_back(std::make_unique<IxoBMPTexture>(&file, false, false));
            textures.back()->upload();
        }
        mGL.beginPixelFrame(0.1f, 0.2f, 0.3f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        uint32_t seed = 7;
        auto     next = [&](int range) {
            seed = seed * 1664525u + 1013904223u;
            return float((seed >> 8) % uint32_t(range));
        };
        for (int q = 0; q < 120; ++q) {
            IxoTexture& t = *textures[size_t(q) % textures.size()];
            t.bind();
            glPushMatrix();
            const float x = next(64), y = next(64);
            if (q < 30)
                glTranslatef(x, y, 0.0f);
            else
                glTranslatef(x + next(1000) / 1000.0f, y + next(1000) / 1000.0f, 0.0f);
            if (q >= 60)
                glRotatef(next(360), 0.0f, 0.0f, 1.0f);
            const float scale = q < 60 ? 1.0f : next(300) / 100.0f + 0.05f;
            glScalef(scale, scale, 1.0f);
            // From inside the picture to a little past it, or from far outside the texture.
            float u0 = next(t.mImageWidth) / float(t.mTextureWidth);
            float v0 = next(t.mImageHeight) / float(t.mTextureHeight);
            float du = (next(t.mImageWidth) + 1.0f) / float(t.mTextureWidth);
            float dv = (next(t.mImageHeight) + 1.0f) / float(t.mTextureHeight);
            if (q % 5 == 0) {
                du *= 1.6f;
                dv *= 1.4f;
            }
            if (q % 9 == 0) {
                u0 = -0.2f;
                v0 = 0.9f;
                du = 1.5f;
                dv = 0.4f;
            }
            const float w = du * float(t.mTextureWidth), h = dv * float(t.mTextureHeight);
            glColor4f(1.0f, 1.0f, 1.0f, q % 3 == 0 ? 0.6f : 1.0f);
            glBegin(GL_QUADS);
            glTexCoord2f(u0, v0);
            glVertex2f(0.0f, 0.0f);
            glTexCoord2f(u0 + du, v0);
            glVertex2f(w, 0.0f);
            glTexCoord2f(u0 + du, v0 + dv);
            glVertex2f(w, h);
            glTexCoord2f(u0, v0 + dv);
            glVertex2f(0.0f, h);
            glEnd();
            glPopMatrix();
            t.unbind();
        }
        std::vector<GLenum> targets;
        for (const auto& t : textures)
            targets.push_back(t->mTarget);
        return std::make_pair(mGL.readFrame(), targets);
    };
    const auto padded  = drawAll(false);
    const auto compact = drawAll(true);
    EXPECT_EQ(std::count(compact.second.begin(), compact.second.end(), GLenum(GL_TEXTURE_RECTANGLE_ARB)), 4);
    EXPECT_EQ(std::count(padded.second.begin(), padded.second.end(), GLenum(GL_TEXTURE_2D)), 5);
    ASSERT_EQ(padded.first.size(), compact.first.size());
    size_t differing = 0;
    for (size_t i = 0; i < padded.first.size(); ++i)
        differing += padded.first[i] != compact.first[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // The binds leave the texture matrix as they found it.
    GLfloat matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[5], 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(IxoTextureGL, RowsOfTwentyFourBitImagesArePackedWhateverTheUnpackAlignmentWas)
{
    // A 2 x 2 image at 24 bits has 6-byte rows; read with the default alignment of 4 the second
    // row would start two bytes late.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const uint32_t colours[2][2] = {{0x112233, 0x445566}, {0x778899, 0xAABBCC}};
    auto           t = textureOf(ploWriteBMP(2, 2, [&](int x, int row) { return colours[row][x]; }, {24}));
    t->upload();
    const std::vector<uint8_t> held     = readBack(*t);
    const std::vector<uint8_t> expected = {0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0xFF,
                                           0x99, 0x88, 0x77, 0xFF, 0xCC, 0xBB, 0xAA, 0xFF};
    EXPECT_EQ(held, expected);
}

TEST_F(IxoTextureGL, UploadsOnceAndAnEmptyTextureUploadsNothing)
{
    auto           t     = textureOf(ploWriteBMP(4, 4, pattern));
    // Two bytes are too few for a header, so the file is refused and the texture has no pixels to
    // send.
    auto           empty = textureOf({'B', 'M'});
    PloGLRecording recording;
    EXPECT_FALSE(t->pixels().empty());
    t->upload();
    // The name is kept to show that the second upload() creates no new texture.
    const uint32_t name = t->mName;
    // OpenGL holds the pixels now: the texture's own copy is gone, and a second upload (or one
    // after the name was deleted) sends nothing.
    EXPECT_TRUE(t->pixels().empty());
    t->upload();
    EXPECT_EQ(t->mName, name);
    t->deleteGL();
    t->upload();
    EXPECT_EQ(t->mName, 0u);
    EXPECT_EQ(recording.count("glTexImage2D"), 1);
    EXPECT_EQ(recording.count("glGenTextures"), 1);
    // Clearing the log leaves only the calls of the empty texture for the last check.
    recording.clear();
    empty->upload();
    empty->deleteGL();
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_EQ(empty->mName, 0u);
}

TEST_F(IxoTextureGL, DeletingWithoutTheContextMakesNoGLCall)
{
    auto kept    = textureOf(ploWriteBMP(4, 4, pattern));
    auto dropped = textureOf(ploWriteBMP(4, 4, pattern));
    kept->upload();
    dropped->upload();
    // The name has to be copied now, because kept is destroyed before glIsTexture() asks about it.
    const GLuint keptName = kept->mName;
    {
        PloGLRecording recording;
        kept.reset();
        // Destroying the texture deletes its OpenGL name while a context is current; no deleteGL()
        // call is needed.
        EXPECT_EQ(recording.count("glDeleteTextures"), 1);
        EXPECT_FALSE(glIsTexture(keptName));
    }
    mGL.makeCurrent(false);
    EXPECT_EQ(ixoCurrentGLContext(), nullptr);
    {
        PloGLRecording recording;
        // This texture still has a name from its upload, yet its destructor must not call OpenGL
        // now that no context is current.
        dropped.reset();
        // Uploading without a context makes no call either.
        auto late = textureOf(ploWriteBMP(4, 4, pattern));
        late->upload();
        EXPECT_EQ(late->mName, 0u);
        EXPECT_FALSE(late->pixels().empty()) << "kept for an upload with a context";
        late.reset();
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(recording.calls().empty()) << recording.calls().front();
    }
    // The context is made current again so that whatever runs after this test body does not find
    // the thread without one.
    mGL.makeCurrent(true);
}

TEST_F(IxoTextureGL, TheExtensionLoaderRunsOnlyWithAContext)
{
    EXPECT_TRUE(ixoInitGLExtensions());
    // Under GLEW this name is a function pointer that the loader fills, so it can be compared with
    // null.
    EXPECT_NE(glBlendEquation, nullptr);
    mGL.makeCurrent(false);
    EXPECT_FALSE(ixoInitGLExtensions());
    mGL.makeCurrent(true);
}
