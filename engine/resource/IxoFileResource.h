// IxoFileResource: a resource whose product is the bytes of one file.
#pragma once

#include "engine/core/IxoResource.h"
#include "engine/core/IxoString.h"
#include "engine/resource/IxoFileData.h"

#include <cstdint>

// The product is the file data (its buffer holds the bytes). A path containing ".gvr" names
// a packed file. The resource owns its path and its file data.
class IxoFileResource : public IxoResource {
public:
    IxoFileResource(int32_t id, const char* name, IxoString* path, IxoResourceMgr* manager);
    ~IxoFileResource() override;

    // One reader step per call: the start, then one status request per call. A failed file
    // is named once on standard error with its path and still answers its (empty) file data,
    // so loading ends.
    IxoObject* build() override;

    void         setPath(IxoString* path);
    IxoFileData* fileData() const { return mFileData; }
    const char*  path() const { return mPath != nullptr ? mPath->getText() : ""; }

private:
    IxoFileData* mFileData = nullptr;
    IxoString*   mPath     = nullptr;
    bool         mReported = false;
};
