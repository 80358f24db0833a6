// IxoSerialTexture: a texture read from the bytes of an image file.
#include "engine/render/IxoSerialTexture.h"

IxoSerialTexture::IxoSerialTexture(bool wrap) : mWrapFlag(wrap) {}

void IxoSerialTexture::buildFrom(const IxoBuffer* fileData)
{
    const IxoBuffer      empty;
    const IxoSerialImage image = IxoSerialTexture_parseBuffer(fileData != nullptr ? *fileData : empty);
    construct(image.width, image.height, image.depth, image.bitsPerPixel, image.pixels, image.offset,
              mWrapFlag);
    // No pixels, no frames: callers that count frames then draw nothing.
    if (!usable())
        setFrameGrid(0, 0, 0, 0);
}
