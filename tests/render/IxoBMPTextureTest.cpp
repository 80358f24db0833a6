// The BMP reader: header checks, strips cut at the marker row, frame grids and padding.
#include "engine/render/IxoBMPTexture.h"
#include "tests/support/PloBMPWriter.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The vector passed in is often a temporary that dies at the end of the caller's statement, while
// the texture reads the buffer in a later one. The tests therefore depend on IxoBuffer holding
// bytes of its own.
IxoBuffer bufferOf(const std::vector<uint8_t>& bytes)
{
    return IxoBuffer(static_cast<int32_t>(bytes.size()), bytes.data());
}

// A distinct colour per pixel, so misplaced rows or columns show.
uint32_t pattern(int x, int row)
{
    // Alpha is fixed at 0x80, so at 32 bits no image pixel can pass for zero padding. Pixel (2, 3)
    // gives red 2, green 3 and blue 14 + 9 = 23, or 0x80020317. The colours repeat after 256
    // columns.
    return 0x80000000u | uint32_t(x & 255) << 16 | uint32_t(row & 255) << 8 |
           uint32_t((x * 7 + row * 3) & 255);
}

// The BGR(A) bytes of the texture's pixel (x, row).
std::vector<uint8_t> texel(const IxoTexture& t, int x, int row)
{
    // The row stride is the padded texture width, not the image width. In a 128 x 64 texture at 4
    // bytes, pixel (127, 63) starts at (63 * 128 + 127) * 4 = 32764, the last four of 32768 bytes.
    // The caller must keep x and row inside the texture.
    const uint8_t* p = t.pixels().data() + (size_t(row) * t.mTextureWidth + x) * t.mBytesPerPixel;
    return std::vector<uint8_t>(p, p + t.mBytesPerPixel);
}

std::vector<uint8_t> bgra(uint32_t argb, int bytes)
{
    // Lowest byte first gives the B, G, R, A order of the stored pixels: 0x80020317 becomes 17 03
    // 02 80. Cutting the vector to 3 bytes drops the alpha for 24-bit textures.
    std::vector<uint8_t> v = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
    v.resize(bytes);
    return v;
}

// Every image pixel equals the source and every padding byte is zero.
void expectPixels(const IxoTexture& t, const PloPixelFn& source, int firstSourceRow = 0)
{
    // The size must match before texel() indexes into the pixels. A failed ASSERT returns from
    // this helper alone; the calling test carries on.
    ASSERT_EQ(t.pixels().size(), t.mTextureWidth * t.mTextureHeight * t.mBytesPerPixel);
    int wrong = 0;
    for (int row = 0; row < t.mTextureHeight; ++row)
        for (int x = 0; x < t.mTextureWidth; ++x) {
            const bool                 image = x < t.mImageWidth && row < t.mImageHeight;
            // Image row 0 is compared with source row firstSourceRow, so a strip passes 1 to step
            // over its marker row.
            const std::vector<uint8_t> expected =
                image ? bgra(source(x, row + firstSourceRow), t.mBytesPerPixel) : bgra(0, t.mBytesPerPixel);
            // The increment sits behind the comparison, so every mismatch is counted but only the
            // first four are printed. A wholly shifted image does not flood the log.
            if (texel(t, x, row) != expected && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << ", " << row << (image ? " (image)" : " (padding)");
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(IxoBMPTexture, PlainImagesOfBothDepthsAndEitherRowOrder)
{
    struct Case {
        int  bits;
        bool topDown;
    };
    // The third constructor argument follows the depth here, so the 24-bit cases expect the
    // mirrored wrap and the 32-bit cases the clamp.
    for (const Case c : {Case{24, false}, Case{32, false}, Case{32, true}, Case{24, true}}) {
        const IxoBuffer file = bufferOf(ploWriteBMP(16, 8, pattern, {c.bits, c.topDown}));
        IxoBMPTexture   t(&file, false, c.bits == 24);
        ASSERT_TRUE(t.usable()) << c.bits;
        EXPECT_EQ(t.mBytesPerPixel, c.bits / 8);
        EXPECT_EQ(t.mImageWidth, 16);
        EXPECT_EQ(t.mImageHeight, 8);
        EXPECT_EQ(t.mInternalFormat, c.bits == 24 ? 0x1907u /* GL_RGB */ : 0x1908u /* GL_RGBA */);
        EXPECT_EQ(t.mPixelFormat, c.bits == 24 ? 0x80E0u /* GL_BGR */ : 0x80E1u /* GL_BGRA */);
        EXPECT_EQ(t.mWrap, c.bits == 24 ? 0x8370u /* GL_MIRRORED_REPEAT */ : 0x2900u /* GL_CLAMP */);
        // Rows in stored order whatever the sign of the height.
        expectPixels(t, pattern);
        // One frame of the whole image, in pixels.
        ASSERT_EQ(t.frameCount(), 1);
        // No grid or strip was asked for, so the frame is measured in pixels: du is 16, not the
        // fraction 1.0.
        const IxoTextureFrame f = t.frame(0);
        EXPECT_EQ(f.u, 0);
        EXPECT_EQ(f.du, 16);
        EXPECT_EQ(f.dv, 8);
        EXPECT_TRUE(t.framesInPixels());
    }
}

TEST(IxoBMPTexture, PaddingGrowsOddSidesToPowersOfTwoOfAtLeast128AndZeroFillsThem)
{
    struct Case {
        int w, h;
        int tw, th;
    };
    // A side that is already a power of two stays, even 1 or 64. Any other side goes to the next
    // power, but to no less than 128: 20 and 3 become 128, 129 becomes 256 and 300 becomes 512.
    const Case cases[] = {{256, 64, 256, 64}, {100, 64, 128, 64}, {64, 100, 64, 128},
                          {20, 20, 128, 128}, {300, 1, 512, 1},   {129, 3, 256, 128}};
    for (const Case& c : cases) {
        for (int bits : {24, 32}) {
            // A 24-bit row takes 3 * w bytes, a multiple of four only when w is one. Of these
            // cases only 129 x 3 is left out, so it runs at 32 bits alone.
            if (bits == 24 && c.w % 4 != 0)
                continue; // our files keep 24-bit rows whole words
            const IxoBuffer file = bufferOf(ploWriteBMP(c.w, c.h, pattern, {bits}));
            IxoBMPTexture   t(&file, false, false);
            ASSERT_TRUE(t.usable());
            EXPECT_EQ(t.mTextureWidth, c.tw) << c.w << "x" << c.h;
            EXPECT_EQ(t.mTextureHeight, c.th) << c.w << "x" << c.h;
            EXPECT_FLOAT_EQ(t.mUsedX, float(c.w) / float(c.tw));
            EXPECT_FLOAT_EQ(t.mUsedY, float(c.h) / float(c.th));
            expectPixels(t, pattern);
        }
    }
    // 100 x 64: used fraction 0.78125, 28 zero pixels after each row.
    const IxoBuffer file = bufferOf(ploWriteBMP(100, 64, pattern));
    IxoBMPTexture   t(&file, false, false);
    // 100 / 128 has an exact binary value, so plain equality is enough here.
    EXPECT_EQ(t.mUsedX, 0.78125f);
    EXPECT_EQ(texel(t, 127, 63), bgra(0, 4));
}

TEST(IxoBMPTexture, AStripIsCutAtEveryColourChangeOfItsMarkerRow)
{
    // Red, red, red, blue, blue, red, then green to the end; alpha differences do not count.
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF00FF00;
    // The second entry is red with alpha 0 and must not end the first run. The lone red at column
    // 5 has the colour of the first run but is a run of its own, because a cut depends on
    // neighbouring pixels only.
    const uint32_t marker[12] = {
        red, red & 0x00FFFFFF, red, blue, blue, red, green, green, green, green, green, green};
    auto            strip = [&](int x, int row) { return row == 0 ? marker[x] : pattern(x, row); };
    // Seventeen rows leave sixteen after the marker is taken off, a power of two, so the height
    // needs no padding while the width grows from 12 to 128.
    const IxoBuffer file  = bufferOf(ploWriteBMP(12, 17, strip));
    IxoBMPTexture   t(&file, true, false);
    ASSERT_TRUE(t.usable());
    EXPECT_EQ(t.mImageWidth, 12);
    EXPECT_EQ(t.mImageHeight, 16); // the marker row is not part of the image
    EXPECT_EQ(t.mTextureWidth, 128);
    EXPECT_EQ(t.mTextureHeight, 16);
    expectPixels(t, strip, 1); // pixels start one row after the marker
    EXPECT_FALSE(t.framesInPixels());

    struct Run {
        int start, length;
    };
    // Start and length in pixels, traced from the marker: columns 0-2, 3-4, 5 and 6-11. The
    // lengths add up to the image width of 12.
    const Run runs[] = {{0, 3}, {3, 2}, {5, 1}, {6, 6}};
    ASSERT_EQ(t.frameCount(), 4);
    EXPECT_EQ(t.mColumns, 4);
    for (int i = 0; i < 4; ++i) {
        const IxoTextureFrame f = t.frame(i);
        // Frames of a strip are fractions of the padded width, not of the image: the second run
        // starts at 3 / 128 = 0.0234375.
        EXPECT_FLOAT_EQ(f.u, runs[i].start / 128.0f) << i;
        EXPECT_FLOAT_EQ(f.du, runs[i].length / 128.0f) << i;
        EXPECT_FLOAT_EQ(f.v, 0) << i;
        EXPECT_FLOAT_EQ(f.dv, 1.0f) << i; // 16 rows of a 16-row texture
    }
}

TEST(IxoBMPTexture, AFrameGridCoversTheUsedPartOfTheTexture)
{
    // A mino image: eight 22 x 22 cells in a 176 x 22 picture, padded to 256 x 128.
    const IxoBuffer file = bufferOf(ploWriteBMP(176, 22, pattern));
    IxoBMPTexture   t(&file, false, false);
    // The cell size comes from the image and not from the padding: 176 / 8 = 22 pixels, which is
    // 22 / 256 of the texture width. Dividing the whole texture instead would give cells of 32
    // pixels.
    t.setFrameGrid(8, 1, 1, 0);
    ASSERT_EQ(t.frameCount(), 8);
    EXPECT_FALSE(t.framesInPixels());
    for (int i = 0; i < 8; ++i) {
        const IxoTextureFrame f = t.frame(i);
        EXPECT_FLOAT_EQ(f.u, i * 22.0f / 256.0f);
        EXPECT_FLOAT_EQ(f.du, 22.0f / 256.0f);
        EXPECT_FLOAT_EQ(f.v, 0);
        EXPECT_FLOAT_EQ(f.dv, 22.0f / 128.0f);
    }
    // Frame (i, j, k) sits at (k x rows + j) x columns + i.
    t.setFrameGrid(3, 2, 2, 0);
    // 3 columns x 2 rows x 2 layers make 12 frames, with indices 0 to 11.
    EXPECT_EQ(t.frameCount(), 12);
    t.setFrame(1, 1, 1, 9, 8, 7, 6, 5, 4);
    // (1 * 2 + 1) * 3 + 1 = 10, the index of frame (1, 1, 1).
    EXPECT_EQ(t.frame((1 * 2 + 1) * 3 + 1).u, 9.0f);
    // Column 3 does not exist in a grid of three. Put through the index formula it would give 3,
    // which is the first frame of the next row.
    t.setFrame(3, 0, 0, 1, 1, 1, 1, 1, 1); // outside the grid: ignored
    // Index 12 is one past the last frame; asking for it yields a frame of zero width.
    EXPECT_EQ(t.frame(12).du, 0.0f);
}

TEST(IxoBMPTexture, HostileFilesGiveTheEmptyTextureWithoutFrames)
{
    const std::vector<uint8_t> good    = ploWriteBMP(8, 4, pattern);
    // Each call changes one header field in a fresh copy of the good file, so a case fails for
    // that field alone. The BMP header keeps the pixel offset at byte 10, the width at 18, the
    // height at 22 and the 16-bit depth at 28.
    auto                       patched = [&good](size_t at, uint32_t value, int bytes = 4) {
        std::vector<uint8_t> b = good;
        if (bytes == 4)
            ploPutU32(b, at, value);
        else
            ploPutU16(b, at, uint16_t(value));
        return b;
    };
    struct Case {
        const char*          what;
        std::vector<uint8_t> bytes;
        bool                 strip;
    };
    // The depth field fills bytes 28 and 29, so 29 bytes end in the middle of it.
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 29);
    std::vector<uint8_t> noMagic = good;
    noMagic[1]                   = 'A';
    // One missing byte leaves the last row incomplete while the header stays valid.
    std::vector<uint8_t> cutPixels(good.begin(), good.end() - 1);
    // The good file holds 4 rows of 32 bytes. INT_MIN has no positive counterpart in 32 bits, so
    // its sign cannot simply be turned. A strip of height 1 is all marker and leaves no image row.
    // Offset 0x7FFFFFFF plus 128 bytes of rows passes the signed 32-bit limit, and 4096 rows would
    // need 131072 bytes.
    const Case           cases[] = {
                  {"empty", {}, false},
                  {"29 bytes", shortFile, false},
                  {"no BM", noMagic, false},
                  {"width 0", patched(18, 0), false},
                  {"width -8", patched(18, uint32_t(-8)), false},
                  {"height 0", patched(22, 0), false},
                  {"height INT_MIN", patched(22, uint32_t(INT_MIN)), false},
                  {"strip of height 1", patched(22, 1), true},
                  {"8 bpp", patched(28, 8, 2), false},
                  {"16 bpp", patched(28, 16, 2), false},
                  {"64 bpp", patched(28, 64, 2), false},
                  {"width 4097", patched(18, 4097), false},
                  {"height -4097", patched(22, uint32_t(-4097)), false},
                  {"pixels cut short", cutPixels, false},
                  {"offset past the end", patched(10, 0xFFFFFFF0u), false},
                  {"offset plus rows overflow 32 bits", patched(10, 0x7FFFFFFFu), false},
                  {"rows times row bytes past the end", patched(22, 4096), false},
    };
    for (const Case& c : cases) {
        PloDebugCapture capture;
        const IxoBuffer file = bufferOf(c.bytes);
        IxoBMPTexture   t(&file, c.strip, false);
        EXPECT_FALSE(t.usable()) << c.what;
        EXPECT_EQ(t.frameCount(), 0) << c.what;
        EXPECT_EQ(t.mImageWidth, 0) << c.what;
        EXPECT_EQ(t.mTextureWidth, 0) << c.what;
        EXPECT_TRUE(t.pixels().empty()) << c.what;
    }
    // A null buffer too.
    IxoBMPTexture none(nullptr, true, false);
    EXPECT_FALSE(none.usable());
    PloDebugCapture capture;
    // Forty bytes are more than the short file above has, so it is the missing BM that is reported
    // and not the length.
    const IxoBuffer text = bufferOf(std::vector<uint8_t>(40, 'x'));
    IxoBMPTexture   notBMP(&text, false, false);
    EXPECT_TRUE(capture.asserted("IxoSerialTexture_parseBuffer( ): not a BMP file!"));
}

// Files written by ImageMagick from raw pixels of our own, read back and compared, whole and as
// strips (the bottom row is a marker row of alternating runs).
TEST(IxoBMPTexture, ReadsWhatImageMagickWrites)
{
    // The shell returns a nonzero status when it cannot find the program, and the test is then
    // skipped rather than failed.
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plo-bmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The runs start at columns 0, 7, 8, 20, 50 and 52. In a 64-wide image the last one is cut
    // from 48 pixels to 12.
    const int runs[] = {7, 1, 12, 30, 2, 48}; // 100 pixels; the 64-wide images end inside run 5
    auto      marker = [&runs](int x) {
        int run = 0;
        // The loop moves end to the end of the next run until x lies before it. For x = 8, end
        // goes 7, 8, 20 and the result is run 2. x must stay below 100, the sum of the runs, or
        // the index leaves the array.
        for (int end = runs[0]; x >= end; end += runs[++run]) {
        }
        return run;
    };
    // BGRA of the picture at (x, stored row), with an alpha of its own.
    auto source = [&](int x, int row, int h) {
        // The alpha changes from column to column, in the marker row too, so a reader that
        // compared alpha would cut far too many frames. In the other rows pattern() adds 0x80,
        // giving 128 to 255.
        const uint32_t alpha = uint32_t((x + (h - 1 - row)) & 0x7F) << 24;
        if (row == 0)
            return (marker(x) % 2 ? 0x00FFFFFFu : 0x00102030u) | alpha;
        return pattern(x, row) | alpha;
    };
    struct Case {
        int w, h, bits;
        int tw, th; // the strip's texture: its image is one row shorter
    };
    // The strip's height follows from one row less: 64 leaves 63 and pads to 128, 32 leaves 31 and
    // also pads to 128, while 33 leaves exactly 32.
    const Case cases[] = {
        {100, 64, 24, 128, 128}, {100, 64, 32, 128, 128}, {64, 32, 24, 64, 128}, {64, 33, 32, 64, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.bits));
        // Raw RGBA, top row first, as ImageMagick reads it; BMP rows are bottom first.
        std::vector<uint8_t> raw;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // y counts from the top and source() from the bottom, so y = 0 takes stored row h
                // - 1 and the marker row is written last.
                const uint32_t v = source(x, c.h - 1 - y, c.h);
                raw.insert(raw.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
            }
        ASSERT_TRUE(ploWriteFile((dir / "src.rgba").string(), raw));
        // The 24-bit command drops the alpha channel; the 32-bit one asks for a format and type
        // that keep it.
        const std::string options = c.bits == 24 ? "-alpha off -type TrueColor BMP3:"
                                                 : "-type TrueColorAlpha -define bmp:format=bmp4 BMP:";
        const std::string command = "cd '" + dir.string() + "' && convert -size " + std::to_string(c.w) +
                                    "x" + std::to_string(c.h) + " -depth 8 rgba:src.rgba " + options +
                                    "made.bmp";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const IxoBuffer file     = bufferOf(ploReadFile((dir / "made.bmp").string()));
        auto            expected = [&](int x, int row) {
            const uint32_t v = source(x, row, c.h);
            // A 24-bit file carries no alpha, so the value is made opaque; the 3-byte comparison
            // in expectPixels() drops that byte anyway.
            return c.bits == 32 ? v : v | 0xFF000000u;
        };

        IxoBMPTexture whole(&file, false, false);
        ASSERT_TRUE(whole.usable());
        EXPECT_EQ(whole.mBytesPerPixel * 8, c.bits);
        EXPECT_EQ(whole.mImageWidth, c.w);
        EXPECT_EQ(whole.mImageHeight, c.h);
        expectPixels(whole, expected);

        IxoBMPTexture strip(&file, true, false);
        ASSERT_TRUE(strip.usable());
        EXPECT_EQ(strip.mImageHeight, c.h - 1);
        EXPECT_EQ(strip.mTextureWidth, c.tw);
        EXPECT_EQ(strip.mTextureHeight, c.th);
        expectPixels(strip, expected, 1);
        // The run of the last column is the last frame. Columns 63 and 99 both lie in run 5, so
        // all four cases have six frames.
        const int frames = marker(c.w - 1) + 1;
        ASSERT_EQ(strip.frameCount(), frames);
        // The step adds runs[i] before i grows, so start is always the sum of the runs before
        // frame i.
        for (int i = 0, start = 0; i < frames; start += runs[i], ++i) {
            // Only the last run can reach past the image: at width 64 it starts at 52 and keeps
            // min(48, 12) = 12 pixels.
            const int             length = std::min(runs[i], c.w - start);
            const IxoTextureFrame f      = strip.frame(i);
            EXPECT_FLOAT_EQ(f.u, float(start) / float(c.tw)) << i;
            EXPECT_FLOAT_EQ(f.du, float(length) / float(c.tw)) << i;
            EXPECT_FLOAT_EQ(f.dv, float(c.h - 1) / float(c.th)) << i;
        }
    }
    std::filesystem::remove_all(dir);
}
