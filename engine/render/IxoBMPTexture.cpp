// IxoBMPTexture: a texture read from a BMP file, whole or cut into frames by a marker row.
#include "engine/render/IxoBMPTexture.h"

#include "engine/core/IxoDebug.h"

#include <climits>
#include <vector>

namespace {

// Checks a BMP's header, works out where its packed rows lie and describes them to the base class,
// which copies them. The constructor drives it: buildFrom calls the parser, the parser also fills
// the frame table in pixels, and in strip mode those frames are scaled to texture coordinates at
// the end. A rejected header returns the all-zero image, which ends as a texture without frames.
constexpr int32_t kOffsetField = 10;
constexpr int32_t kWidthField  = 18;
constexpr int32_t kHeightField = 22;
constexpr int32_t kDepthField  = 28;

uint32_t readU32(const uint8_t* p)
{
    // Built byte by byte, low byte first, so neither the alignment of p nor the host's byte order
    // matters: 2A 01 00 00 gives 298.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t readI32(const uint8_t* p)
{
    return static_cast<int32_t>(readU32(p));
}

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

IxoBMPTexture::IxoBMPTexture(const IxoBuffer* fileData, bool strip, bool wrap)
    : IxoSerialTexture(wrap), mStrip(strip)
{
    buildFrom(fileData);
    // Has to follow buildFrom: the scaling divides by the image size, which is set only once
    // construct has run.
    if (mStrip)
        framesToTexCoords();
}

IxoSerialImage IxoBMPTexture::IxoSerialTexture_parseBuffer(const IxoBuffer& fileData)
{
    IxoSerialImage image;
    const uint8_t* bytes = fileData.data();
    const int32_t  size  = fileData.size();
    if (!IxoDebug_assert(bytes != nullptr && size >= kMinFileBytes && bytes[0] == 'B' && bytes[1] == 'M',
                         "IxoSerialTexture_parseBuffer( ): not a BMP file!"))
        return image;
    const uint32_t offset       = readU32(bytes + kOffsetField);
    const int32_t  width        = readI32(bytes + kWidthField);
    const int32_t  rawHeight    = readI32(bytes + kHeightField);
    const int32_t  bitsPerPixel = readU16(bytes + kDepthField);
    // The absolute value of INT_MIN does not exist; 0 rows is no image.
    if (rawHeight == 0 || rawHeight == INT_MIN)
        return image;
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (width < 1 || width > kMaxSide || height > kMaxSide || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return image;
    if (mStrip && height < 2)
        return image;
    const int64_t rowBytes = int64_t(width) * (bitsPerPixel / 8);
    // Summed in 64 bits, so a huge offset cannot wrap round and pass; an offset that passes also
    // fits int32_t.
    if (int64_t(offset) + rowBytes * height > size)
        return image;

    image.bitsPerPixel = bitsPerPixel;
    image.width        = width;
    image.pixels       = &fileData;
    if (!mStrip) {
        setFrameGrid(1, 1, 1, 0);
        setFrame(0, 0, 0, 0, 0, 0, float(width), float(height), 0);
        // Set after setFrameGrid, which clears the flag.
        mFramesInPixels = true;
        image.height    = height;
        image.offset    = int32_t(offset);
        return image;
    }
    cutStrip(bytes + offset, width, bitsPerPixel / 8, height - 1);
    image.height = height - 1;
    image.offset = int32_t(offset + rowBytes);
    return image;
}

void IxoBMPTexture::cutStrip(const uint8_t* markerRow, int32_t width, int32_t bytesPerPixel,
                             int32_t frameHeight)
{
    std::vector<int32_t> starts;
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* pixel  = markerRow + x * bytesPerPixel;
        const uint8_t* before = pixel - bytesPerPixel;
        // The x == 0 test comes first so that nothing in front of the row is read.
        if (x == 0 || pixel[0] != before[0] || pixel[1] != before[1] || pixel[2] != before[2])
            starts.push_back(x);
    }
    const int32_t runs = static_cast<int32_t>(starts.size());
    setFrameGrid(runs, 1, 1, 0);
    for (int32_t i = 0; i < runs; ++i) {
        // Markers A A B B B A give starts 0, 2, 5 and, with the last run ending at width 6, frame
        // widths 2, 3, 1.
        const int32_t end = i + 1 < runs ? starts[i + 1] : width;
        setFrame(i, 0, 0, float(starts[i]), 0, 0, float(end - starts[i]), float(frameHeight), 0);
    }
    mFramesInPixels = true;
}
