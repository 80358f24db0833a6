// IxoBMPTextureResource: a texture made from the BMP bytes of a file resource.
#pragma once

#include "engine/core/IxoResource.h"

#include <cstdint>

class IxoBMPTexture;

// Depends on one file resource (packed ".gvr" files arrive un-inverted). The product is an
// IxoBMPTexture, which this resource owns and deletes with itself; its user uploads it. A
// missing or broken file gives the empty texture, never a failed load. Once the texture is made
// the file's bytes are let go: an image file has no reader but its texture.
class IxoBMPTextureResource : public IxoResource {
public:
    IxoBMPTextureResource(int32_t id, const char* name, bool strip, bool wrap, int32_t fileId,
                          IxoResourceMgr* manager);
    ~IxoBMPTextureResource() override;

    IxoObject* build() override;

    IxoBMPTexture* texture() const { return mTexture; }

    int32_t mFileId;
    bool    mStrip;
    bool    mWrap;

private:
    IxoBMPTexture* mTexture = nullptr;
};
