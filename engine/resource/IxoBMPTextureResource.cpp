// IxoBMPTextureResource: a texture made from the BMP bytes of a file resource.
#include "engine/resource/IxoBMPTextureResource.h"

#include "engine/core/IxoDebug.h"
#include "engine/render/IxoBMPTexture.h"
#include "engine/resource/IxoFileData.h"

IxoBMPTextureResource::IxoBMPTextureResource(int32_t id, const char* name, bool strip, bool wrap,
                                             int32_t fileId, IxoResourceMgr* manager)
    : IxoResource(id, name, kTypeBMPTexture, manager), mFileId(fileId), mStrip(strip), mWrap(wrap)
{
    setIdDependencies(new IxoArray<int32_t>(&fileId, 1));
}

IxoBMPTextureResource::~IxoBMPTextureResource()
{
    delete mTexture;
}

IxoObject* IxoBMPTextureResource::build()
{
    if (mTexture != nullptr)
        return mTexture;
    IxoFileData* file = dynamic_cast<IxoFileData*>(getDependencyProduct(mFileId));
    mTexture          = new IxoBMPTexture(file != nullptr ? &file->buffer() : nullptr, mStrip, mWrap);
    mTexture->dropInitialRef();
    // A file that was read but holds no image we read is named once; one that could not be read
    // at all its file resource has named.
    if (file != nullptr && file->currentState(IxoFileData::kStatusSlot) == IxoFileData::kDone &&
        !mTexture->usable())
        IxoDebug_output("Resource - the file %s holds no image the game reads\n", file->path());
    // The texture copied the pixels; the file resource would otherwise hold the bytes for the
    // program's life.
    if (file != nullptr)
        file->buffer().requestBuffer(0);
    return mTexture;
}
