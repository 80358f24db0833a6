// IxoFontStrip: rasterises a bitmap font with FreeType, one glyph frame per character code.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/IxoArtDescription.h"
#include "tools/artgen/IxoArtImage.h"

namespace IxoFontStrip {

// Glyphs are white with their coverage in alpha, so the game tints text by its colour state.
// Each frame is as wide as its character's advance (there is no kerning) and as high as the
// font's line; frame n shows code first + n. Codes the font lacks show its missing-glyph box.
bool render(const IxoArtDescription& description, IxoArtImage& picture, std::vector<int>& frameWidths,
            std::string& error);

} // namespace IxoFontStrip
