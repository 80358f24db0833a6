// PloBMPWriter: small BMP files for test fixtures (24-bit or 32-bit, bottom-up or top-down).
#include "tests/support/PloBMPWriter.h"

#include <cstdio>

// Builds BMP images in memory from a pixel callback and moves byte vectors to and from disk.
// ploWriteBMP sizes the whole zeroed buffer first, so the two put helpers can patch header fields
// in place, low byte first, and fields left unwritten stay 0. The helpers do not grow the vector:
// the bytes from the given offset on must already exist.
void ploPutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void ploPutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at]     = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> ploWriteBMP(int width, int height, const PloPixelFn& pixel, const PloBMPOptions& options)
{
    const int bytesPerPixel = options.bitsPerPixel / 8;
    int       rowBytes      = width * bytesPerPixel;
    // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes and the row becomes 12.
    if (options.padRows)
        rowBytes = (rowBytes + 3) / 4 * 4;
    const uint32_t       dataSize = static_cast<uint32_t>(rowBytes) * height;
    std::vector<uint8_t> bytes(54 + dataSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    ploPutU32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    ploPutU32(bytes, 10, 54);
    ploPutU32(bytes, 14, 40);
    ploPutU32(bytes, 18, static_cast<uint32_t>(width));
    ploPutU32(bytes, 22, static_cast<uint32_t>(options.topDown ? -height : height));
    ploPutU16(bytes, 26, 1);
    ploPutU16(bytes, 28, static_cast<uint16_t>(options.bitsPerPixel));
    ploPutU32(bytes, 34, dataSize);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = pixel(x, row);
            uint8_t*       p =
                &bytes[54 + static_cast<size_t>(row) * rowBytes + static_cast<size_t>(x) * bytesPerPixel];
            // Lowest byte first, so 0xFF112233 is stored as 33 22 11, followed by FF in a 32-bit
            // file.
            p[0] = static_cast<uint8_t>(argb);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb >> 16);
            if (bytesPerPixel == 4)
                p[3] = static_cast<uint8_t>(argb >> 24);
        }
    return bytes;
}

// Works on its by-value parameter. Inverting twice gives the first bytes back, so the same call
// also unpacks.
std::vector<uint8_t> ploPacked(std::vector<uint8_t> bytes)
{
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(255 - b);
    return bytes;
}

bool ploWriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; a failure while
    // flushing also gives false.
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> ploReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE*                file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t chunk[4096];
    size_t  got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}
