// PloPNGWriter: writes an 8-bit RGB picture as a PNG file, for test pictures a person looks at.
#include "tests/support/PloPNGWriter.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>

namespace {

// Most significant byte first, as PNG stores its numbers: 640 (0x280) becomes 00 00 02 80.
void putWord(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    // The length counts the data alone, without the type and the checksum.
    putWord(out, static_cast<uint32_t>(data.size()));
    // Marks the place after the length, because the checksum covers the type and the data but not
    // the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    putWord(out, static_cast<uint32_t>(crc));
}

} // namespace

bool ploWritePNG(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // The exact size check keeps the row copies below inside rgb: a 2 by 2 picture needs 12 bytes,
    // no more and no fewer.
    if (width <= 0 || height <= 0 || rgb.size() != rowBytes * static_cast<size_t>(height))
        return false;
    // Filter byte 0 before each row.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(height) * (rowBytes + 1));
    for (int row = 0; row < height; ++row) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<long>(row * rowBytes),
                   rgb.begin() + static_cast<long>((row + 1) * rowBytes));
    }
    // packedSize starts as the worst-case size and compress2 replaces it with the real one, so the
    // vector must be cut afterwards or IDAT would end in unused bytes.
    uLongf                     packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putWord(header, static_cast<uint32_t>(width));
    putWord(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closes the file even after a short write, and counts a failed close as a failed write.
    return std::fclose(file) == 0 && written;
}
