/*
 * Lays a picture out as a little-endian BMP byte by byte and does the inversion that packs it. The
 * encoder fills a zeroed buffer: header fields at fixed offsets first, then the pixel rows through
 * one running write position. Frame widths that do not fit the picture give an empty result, which
 * inversion leaves empty, so a caller can test the packed bytes.
 */
#include "tools/artgen/IxoArtBMP.h"

namespace {

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at]     = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> IxoArtBMP::encode(const IxoArtImage& picture, const std::vector<int>& frameWidths,
                                       const uint32_t markers[2])
{
    const bool strip   = !frameWidths.empty();
    int        covered = 0;
    for (int width : frameWidths)
        covered += width;
    // Widths 10, 12 and 10 need a picture 32 wide. With another sum the marker row would not end
    // at a row boundary and the picture rows after it would shift.
    if (strip && covered != picture.width)
        return {};
    const int            rows       = picture.height + (strip ? 1 : 0);
    const size_t         rowBytes   = size_t(picture.width) * 4;
    const size_t         pixelBytes = rowBytes * size_t(rows);
    std::vector<uint8_t> out(kHeaderSize + pixelBytes, 0);

    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(out.size()));
    put32(out, 10, kHeaderSize);
    put32(out, 14, 124);
    put32(out, 18, uint32_t(picture.width));
    put32(out, 22, uint32_t(rows)); // positive: bottom-up, the first stored row is the bottom one
    put16(out, 26, 1);
    put16(out, 28, 32);
    put32(out, 30, 3); // bit fields
    put32(out, 34, uint32_t(pixelBytes));
    put32(out, 38, 2835); // 72 dpi
    put32(out, 42, 2835);
    // Red in bits 16 to 23 of a little-endian word is byte 2, so these masks match the blue,
    // green, red, alpha order that both loops below store.
    put32(out, 54, 0x00FF0000);
    put32(out, 58, 0x0000FF00);
    put32(out, 62, 0x000000FF);
    put32(out, 66, 0xFF000000);
    put32(out, 70, 0x73524742); // sRGB
    put32(out, 122, 4);         // rendering intent: images

    size_t at = kHeaderSize;
    if (strip) {
        int run = 0;
        for (int width : frameWidths) {
            uint32_t colour = markers[run % 2];
            for (int i = 0; i < width; ++i, at += 4) {
                out[at]     = uint8_t(colour);
                out[at + 1] = uint8_t(colour >> 8);
                out[at + 2] = uint8_t(colour >> 16);
                out[at + 3] = 255;
            }
            ++run;
        }
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x, at += 4) {
            const uint8_t* p = picture.pixel(x, y);
            out[at]          = p[2];
            out[at + 1]      = p[1];
            out[at + 2]      = p[0];
            out[at + 3]      = p[3];
        }
    }
    return out;
}

// Because 255 - (255 - b) is b, the same call packs and unpacks.
std::vector<uint8_t> IxoArtBMP::invert(std::vector<uint8_t> bytes)
{
    for (uint8_t& b : bytes)
        b = uint8_t(255 - b);
    return bytes;
}
