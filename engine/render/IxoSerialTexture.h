// IxoSerialTexture: a texture read from the bytes of an image file.
#pragma once

#include "engine/core/IxoBuffer.h"
#include "engine/render/IxoTexture.h"

#include <cstdint>

// What a file format's reader hands to construct. All zero means the empty texture.
struct IxoSerialImage {
    int32_t          width        = 0;
    int32_t          height       = 0;
    int32_t          depth        = 0;
    int32_t          bitsPerPixel = 0;
    const IxoBuffer* pixels       = nullptr;
    int32_t          offset       = 0;
};

// The file's bytes are read while the texture is built and not kept: the texture holds its own
// copy of the pixels.
class IxoSerialTexture : public IxoTexture {
public:
    explicit IxoSerialTexture(bool wrap);

    // Reads the file format; answers the image, or all zero when the bytes are not usable.
    virtual IxoSerialImage IxoSerialTexture_parseBuffer(const IxoBuffer& fileData) = 0;

    bool mWrapFlag;

protected:
    // Parses the bytes and builds the texture from what the reader answered.
    void buildFrom(const IxoBuffer* fileData);
};
