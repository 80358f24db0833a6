// Textures on real Mesa: padded upload, packed rows, one upload only, deletion without a context.
#include "engine/render/IxoBMPTexture.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLExtensions.h"
#include "tests/support/PloBMPWriter.h"
#include "tests/support/gl/PloGLTest.h"
#include "tests/support/gl/recorder/PloGLRecorder.h"

#include <gtest/gtest.h>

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

// The texture as OpenGL holds it, BGRA rows bottom first.
std::vector<uint8_t> readBack(const IxoTexture& t, GLenum format, int bytesPerPixel)
{
    // The fill of 0xEE makes bytes that OpenGL did not write stand out from zero padding.
    std::vector<uint8_t> pixels(size_t(t.mTextureWidth) * t.mTextureHeight * bytesPerPixel, 0xEE);
    glBindTexture(GL_TEXTURE_2D, t.mName);
    // With the default alignment of 4, the 6-byte rows of a 2 x 2 BGR texture would be written 8
    // bytes apart and run past the 12-byte vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

} // namespace

TEST_F(IxoTextureGL, UploadsThePaddedTextureWithZerosOutsideTheImage)
{
    auto t = textureOf(ploWriteBMP(100, 64, pattern));
    t->upload();
    ASSERT_NE(t->mName, 0u);
    glBindTexture(GL_TEXTURE_2D, t->mName);
    GLint width = 0, height = 0, wrap = 0, filter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(wrap, GL_CLAMP);
    EXPECT_EQ(filter, GL_NEAREST);
    const std::vector<uint8_t> held  = readBack(*t, GL_BGRA, 4);
    int                        wrong = 0;
    for (int row = 0; row < 64; ++row)
        for (int x = 0; x < 128; ++x) {
            // Columns 100 to 127 are padding and must come back as zero in all four channels.
            const uint32_t c = x < 100 ? pattern(x, row) : 0;
            const uint8_t* p = &held[(size_t(row) * 128 + x) * 4];
            // GL_BGRA returns blue first, which is the lowest byte of the ARGB value.
            if (p[0] != uint8_t(c) || p[1] != uint8_t(c >> 8) || p[2] != uint8_t(c >> 16) ||
                p[3] != uint8_t(c >> 24))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // Texturing stays enabled after the upload; the texture is unbound.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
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
    const std::vector<uint8_t> held     = readBack(*t, GL_BGR, 3);
    // Row 0 is 0x112233 then 0x445566, each with its blue byte first, and row 1 follows at byte 6
    // without a gap.
    const std::vector<uint8_t> expected = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44,
                                           0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA};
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
