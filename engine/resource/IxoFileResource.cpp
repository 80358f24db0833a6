// IxoFileResource: a resource whose product is the bytes of one file.
#include "engine/resource/IxoFileResource.h"

#include "engine/core/IxoDebug.h"

#include <cstring>

namespace {

// Starts a whole-file read on the first build call and asks the reader for its status on later
// ones until it is done or failed; setPath picks packed or plain reading from the path's text and
// makes a fresh reader.
constexpr const char* kPackedMark = ".gvr";

} // namespace

IxoFileResource::IxoFileResource(int32_t id, const char* name, IxoString* path, IxoResourceMgr* manager)
    : IxoResource(id, name, kTypeFile, manager)
{
    setPath(path);
}

IxoFileResource::~IxoFileResource()
{
    delete mFileData;
    delete mPath;
}

void IxoFileResource::setPath(IxoString* path)
{
    // The reader was handed mPath, so it is deleted before the string it was given.
    delete mFileData;
    mFileData = nullptr;
    // Passing the same string again keeps it and only replaces the reader, so the next build
    // starts over.
    if (path != mPath) {
        delete mPath;
        mPath = nullptr;
        IxoRef::assign(path, &mPath);
    }
    const bool packed = std::strstr(this->path(), kPackedMark) != nullptr;
    IxoRef::assign(static_cast<IxoFileData*>((new IxoFileData(mPath, packed))->dropInitialRef()), &mFileData);
}

IxoObject* IxoFileResource::build()
{
    if (mFileData->currentState(IxoFileData::kStatusSlot) == IxoFileData::kIdle) {
        mFileData->startRead(IxoFileData::kWholeFile);
        return nullptr;
    }
    const int32_t status = mFileData->status();
    if (status == IxoFileData::kDone)
        return mFileData;
    if (status == IxoFileData::kFailed) {
        // Named once, where the player sees it: a missing or unreadable file of the game.
        if (!mReported) {
            IxoDebug_assert(false, path());
            IxoDebug_output("Resource - cannot read the file %s\n", path());
        }
        mReported = true;
        return mFileData;
    }
    return nullptr;
}
