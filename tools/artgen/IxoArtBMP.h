// IxoArtBMP: writes pictures as the game reads them: 32-bit BGRA BMP, bottom-up, packed by inversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/artgen/IxoArtImage.h"

namespace IxoArtBMP {

constexpr int kHeaderSize = 14 + 124; // file header and a version-5 info header with an alpha mask

// The BMP of picture. With frame widths, a marker row is stored first (the bottom row in a
// viewer): each frame is one run of its marker colour, the two colours alternating, so the
// reader cuts the strip back into the same frames. Widths that do not add up to the
// picture width give no bytes.
std::vector<uint8_t> encode(const IxoArtImage& picture, const std::vector<int>& frameWidths,
                            const uint32_t markers[2]);

// Packs (or unpacks) a resource file: every byte inverted.
std::vector<uint8_t> invert(std::vector<uint8_t> bytes);

} // namespace IxoArtBMP
