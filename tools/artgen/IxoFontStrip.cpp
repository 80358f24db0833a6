/*
 * Draws a range of character codes with FreeType and joins the glyphs into one picture, left to
 * right. The line height and the shared width of the tabular characters are fixed first, because
 * the glyph frames are sized from them. Each glyph is then placed on the baseline, whitened and,
 * if asked, shadowed by addShadow. The list of widths and the list of glyphs grow in step, so the
 * widths add up to the width of the picture.
 */
#include "tools/artgen/IxoFontStrip.h"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Owns the library and face for one font.
struct FontFace {
    FT_Library library = nullptr;
    FT_Face    face    = nullptr;
    // Runs on early returns too, when either pointer may still be null. The face goes first,
    // because closing the library frees its faces as well.
    ~FontFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

// Advances come in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel: 600 (9.375)
// gives 9, 608 (9.5) gives 10. A character that does not load counts as 0, so it cannot widen the
// tabular width.
int advanceOf(FT_Face face, int code)
{
    if (FT_Load_Char(face, FT_ULong(code), kLoadFlags) != 0)
        return 0;
    return int((face->glyph->advance.x + 32) >> 6);
}

// A dark copy of the glyph's coverage, offset right and down, under the glyph: white text then
// reads over bright effects too.
void addShadow(IxoArtImage& glyph, int offset)
{
    // Shadows are read from this copy, because glyph changes during the loop and would cast
    // shadows of its own shadow.
    const IxoArtImage plain = glyph;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (x < offset || y < offset)
                continue; // nothing casts a shadow here
            const float shadow = float(plain.pixel(x - offset, y - offset)[3]) / 255.0f;
            uint8_t*    p      = glyph.pixel(x, y);
            const float cover  = float(p[3]) / 255.0f;
            // White over black in straight alpha: the glyph hides the shadow by its own coverage,
            // and the grey level is the glyph's share of the result. Coverage 51 over a full
            // shadow gives level 51 and alpha 255.
            const float under  = shadow * (1.0f - cover);
            const float alpha  = cover + under;
            if (alpha <= 0.0f)
                continue;
            const uint8_t level = uint8_t(std::lround(255.0f * cover / alpha));
            p[0] = p[1] = p[2] = level;
            p[3]               = uint8_t(std::lround(255.0f * alpha));
        }
    }
}

} // namespace

bool IxoFontStrip::render(const IxoArtDescription& description, IxoArtImage& picture,
                          std::vector<int>& frameWidths, std::string& error)
{
    FontFace font;
    if (FT_Init_FreeType(&font.library) != 0 ||
        FT_New_Face(font.library, description.font.c_str(), 0, &font.face) != 0) {
        error = description.source + ": cannot open the font " + description.font;
        return false;
    }
    FT_Face face = font.face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(description.pixels)) != 0) {
        error = description.source + ": the font has no size " + std::to_string(description.pixels);
        return false;
    }
    // Rounded up, so a part of a pixel still gets a row: 1190/64 (18.6) gives 19. FreeType's
    // descender is negative below the baseline, hence the minus sign.
    int ascent = int((face->size->metrics.ascender + 63) >> 6);
    int descent =
        description.baseline >= 0 ? description.baseline : int((-face->size->metrics.descender + 63) >> 6);
    int height = ascent + descent;

    int tabularWidth = 0;
    for (char c : description.tabular)
        tabularWidth = std::max(tabularWidth, advanceOf(face, static_cast<unsigned char>(c)));

    frameWidths.clear();
    std::vector<IxoArtImage> glyphs;
    for (int code = description.firstCode; code <= description.lastCode; ++code) {
        // A condensed glyph is drawn through a narrowing transform, which narrows its advance too.
        const bool condensed = description.condensed.find(char(code)) != std::string::npos;
        // The matrix is 16.16 fixed point, where 0x10000 is 1: 80 percent gives 52428. The height
        // stays as it is.
        FT_Matrix  narrow    = {FT_Fixed(description.condensePercent * 0x10000 / 100), 0, 0, 0x10000};
        FT_Set_Transform(face, condensed ? &narrow : nullptr, nullptr);
        const FT_Error loaded = FT_Load_Char(face, FT_ULong(code), kLoadFlags | FT_LOAD_RENDER);
        FT_Set_Transform(face, nullptr, nullptr);
        if (loaded != 0) {
            error = description.source + ": cannot render code " + std::to_string(code);
            return false;
        }
        FT_GlyphSlot slot    = face->glyph;
        int          advance = int((slot->advance.x + 32) >> 6);
        int          shift   = 0;
        if (description.tabular.find(char(code)) != std::string::npos) {
            // Centres the glyph in the shared width: an advance of 7 in 12 shifts by 2 and leaves
            // 3 on the right.
            shift   = (tabularWidth - advance) / 2;
            advance = tabularWidth;
        }
        // At least one pixel, so that a character without an advance still has a frame and later
        // codes keep their index.
        int              width = std::max(1, advance + description.tracking);
        IxoArtImage      glyph(width, height);
        const FT_Bitmap& bitmap = slot->bitmap;
        // A blank glyph such as the space has no rows and passes. The copy below reads one byte
        // per pixel, rows downwards, so other formats are refused.
        if (bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0)) {
            error =
                description.source + ": code " + std::to_string(code) + " does not render as grey coverage";
            return false;
        }
        int left = std::max(0, slot->bitmap_left + shift + description.tracking / 2);
        // Row ascent is the baseline and bitmap_top is the glyph's height above it: 19 and 14
        // start the glyph at row 5.
        int top  = ascent - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int x = left + int(col);
                int y = top + int(row);
                if (x < 0 || x >= width || y < 0 || y >= height)
                    continue;
                uint8_t  coverage = bitmap.buffer[int(row) * bitmap.pitch + int(col)];
                uint8_t* p        = glyph.pixel(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3]               = std::max(p[3], coverage);
            }
        }
        // Empty pixels are white too, so filtering never pulls in a dark fringe.
        for (size_t i = 0; i < glyph.rgba.size(); i += 4)
            glyph.rgba[i] = glyph.rgba[i + 1] = glyph.rgba[i + 2] = 255;
        // Must follow the whitening above, which would wipe out the shadow's dark levels.
        if (description.shadow > 0)
            addShadow(glyph, description.shadow);
        frameWidths.push_back(width);
        glyphs.push_back(std::move(glyph));
    }
    int total = 0;
    for (int w : frameWidths)
        total += w;
    picture = IxoArtImage(total, height);
    int x   = 0;
    for (const IxoArtImage& glyph : glyphs) {
        picture.paste(glyph, x, 0);
        x += glyph.width;
    }
    return true;
}
