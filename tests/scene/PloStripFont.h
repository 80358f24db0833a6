// PloStripFont: bitmap fonts made in memory, with glyph widths the test chooses.
#pragma once

#include "engine/core/IxoBuffer.h"
#include "engine/render/IxoBMPTexture.h"
#include "engine/render/IxoRenderState.h"
#include "tests/support/PloBMPWriter.h"

#include <memory>
#include <vector>

// Glyph n (code 32 + n) is widths[n] pixels wide and height pixels high. Each glyph is a solid
// block of its colour (white, '*' yellow) with its right-most column clear, so neighbours stay
// apart on screen; glyph 0, the space, is clear. The marker row alternates two colours.
inline std::unique_ptr<IxoBMPTexture> ploStripFont(const std::vector<int>& widths, int height = 16)
{
    std::vector<int> glyphAt;
    for (size_t g = 0; g < widths.size(); ++g)
        glyphAt.insert(glyphAt.end(), size_t(widths[g]), int(g));
    std::vector<int> runStart(widths.size(), 0);
    for (size_t g = 1; g < widths.size(); ++g)
        runStart[g] = runStart[g - 1] + widths[g - 1];
    const auto pixel = [&](int x, int row) -> uint32_t {
        const int g = glyphAt[size_t(x)];
        if (row == 0)
            return g % 2 == 0 ? 0xFFFF0000u : 0xFF0000FFu;
        const bool lastColumn = x == runStart[size_t(g)] + widths[size_t(g)] - 1;
        if (g == 0 || lastColumn)
            return 0x00000000u;
        return g == '*' - 32 ? 0xFFFFFF00u : 0xFFFFFFFFu;
    };
    const std::vector<uint8_t> bytes = ploWriteBMP(int(glyphAt.size()), height + 1, pixel);
    const IxoBuffer            file(int32_t(bytes.size()), bytes.data());
    return std::make_unique<IxoBMPTexture>(&file, true, false);
}

// count glyphs of one width, with the given exceptions {glyph, width}.
inline std::vector<int> ploGlyphWidths(int count, int width,
                                       std::initializer_list<std::pair<char, int>> others = {})
{
    std::vector<int> widths(size_t(count), width);
    for (const auto& [c, w] : others)
        widths[size_t(c - 32)] = w;
    return widths;
}

// A white, opaque, alpha-blended font state on the texture, handed over to its first holder.
inline IxoTextureState* ploFontState(IxoTexture* texture, float r = 1, float g = 1, float b = 1)
{
    IxoTextureState* state = new IxoTextureState(r, g, b, 1, texture, IxoRenderState::kBlendAlpha);
    state->dropInitialRef();
    return state;
}
