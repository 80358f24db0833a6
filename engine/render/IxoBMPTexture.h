// IxoBMPTexture: a texture read from a BMP file, whole or cut into frames by a marker row.
#pragma once

#include "engine/render/IxoSerialTexture.h"

// Reads "BM", the data offset (10), width (18), height (22, its absolute value) and bits per
// pixel (28, 24 or 32); rows are packed back to back in stored order, the first stored row
// becoming texture row 0. The header is checked against the bytes before anything is read:
// anything short, foreign or outside the limits gives the empty texture with no frames.
//
// A plain image has one frame of its whole size in pixels. In strip mode the first stored row
// is a marker row, not part of the image: every change of its colour (alpha ignored) starts a
// new frame, and the frames are turned into texture coordinates.
class IxoBMPTexture : public IxoSerialTexture {
public:
    static constexpr int32_t kMinFileBytes = 30;
    // The largest file an image of ours can be: 32-bit pixels at the largest side, and room for
    // any header the writers put before them. A longer file is no image and is never read.
    static constexpr uint64_t kMaxHeaderBytes = 64u << 10;
    static constexpr uint64_t kMaxFileBytes   = uint64_t(kMaxSide) * kMaxSide * 4 + kMaxHeaderBytes;

    IxoBMPTexture(const IxoBuffer* fileData, bool strip, bool wrap);

    IxoSerialImage IxoSerialTexture_parseBuffer(const IxoBuffer& fileData) override;

    bool mStrip;

private:
    void cutStrip(const uint8_t* markerRow, int32_t width, int32_t bytesPerPixel, int32_t frameHeight);
};
