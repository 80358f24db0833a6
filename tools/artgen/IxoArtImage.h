// IxoArtImage: a picture in memory while the art generator builds it, straight RGBA, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IxoArtImage {
    int                  width  = 0;
    int                  height = 0;
    std::vector<uint8_t> rgba; // width x height x 4, rows from the top, alpha not premultiplied

    IxoArtImage() = default;
    IxoArtImage(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}

    uint8_t*       pixel(int x, int y) { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const uint8_t* pixel(int x, int y) const
    {
        return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }

    // Copies every pixel of source to (x, y) on; what falls outside is cut off.
    void paste(const IxoArtImage& source, int x, int y);
};
