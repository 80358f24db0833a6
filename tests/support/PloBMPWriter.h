// PloBMPWriter: small BMP files for test fixtures (24-bit or 32-bit, bottom-up or top-down).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Colour of the pixel at (x, row), row 0 being the first stored row; 0xAARRGGBB.
using PloPixelFn = std::function<uint32_t(int x, int row)>;

struct PloBMPOptions {
    int  bitsPerPixel = 32;
    bool topDown      = false; // a negative height in the header; rows are still stored in order
    bool padRows      = false; // pad each row to 4 bytes as standard BMP writers do
};

// A BITMAPINFOHEADER file with the pixel data right after the 54-byte header.
std::vector<uint8_t> ploWriteBMP(int width, int height, const PloPixelFn& pixel,
                                 const PloBMPOptions& options = {});

// The file's bytes with every byte inverted, as a packed ".gvr" holds them.
std::vector<uint8_t> ploPacked(std::vector<uint8_t> bytes);

bool                 ploWriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ploReadFile(const std::string& path);

// Little-endian field access for patching headers.
void ploPutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void ploPutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
