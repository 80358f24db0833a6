/*
 * Replaces whole pixels, alpha included, without blending. Each target coordinate is tested, so
 * with x at -2 the first two source columns are skipped.
 */
#include "tools/artgen/IxoArtImage.h"

#include <cstring>

void IxoArtImage::paste(const IxoArtImage& source, int x, int y)
{
    for (int row = 0; row < source.height; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= height)
            continue;
        for (int col = 0; col < source.width; ++col) {
            int tx = x + col;
            if (tx >= 0 && tx < width)
                std::memcpy(pixel(tx, ty), source.pixel(col, row), 4);
        }
    }
}
