// IxoResource: one thing the program loads, known by number or name, built in steps.
#pragma once

#include "engine/core/IxoArray.h"
#include "engine/core/IxoObject.h"
#include "engine/core/IxoString.h"

#include <cstdint>

class IxoResourceMgr;

// A resource first loads its dependencies, one step per call, and then builds its product.
// It owns its name and its dependency arrays. The class that makes a product owns it (a file
// resource its file data); the base keeps only a reference.
class IxoResource : public IxoObject {
public:
    static constexpr const char* kTypeFile       = "kIxoResTypeFile";
    static constexpr const char* kTypeBMPTexture = "kIxoResTypeBMPTexture";

    IxoResource(int32_t id, const char* name, const char* typeName, IxoResourceMgr* manager);
    ~IxoResource() override;

    // Makes the product once the dependencies are loaded, or answers null for "not yet". The
    // base asks the factory; a null answer there is final.
    virtual IxoObject* build();

    // One dependency step or one build step; answers whether the resource is loaded.
    bool loadStep();
    // Loads to the end; null when the resource or a dependency can never load.
    IxoObject* loadBlocking();
    // The resource takes ownership of the arrays.
    void       setIdDependencies(IxoArray<int32_t>* ids);
    void       setNameDependencies(IxoArray<const char*>* names);
    IxoObject* getDependencyProduct(int32_t id);

    int32_t         id() const { return mId; }
    const char*     name() const { return mName.getText(); }
    const char*     typeName() const { return mTypeName; }
    IxoObject*      product() const { return mProduct; }
    bool            loaded() const { return mLoaded; }
    IxoResourceMgr* manager() const { return mManager; }

protected:
    // Set by a build that can never succeed, so blocking loads end.
    bool mUnbuildable = false;

private:
    bool tryBuild();

    int32_t                mId;
    IxoString              mName;
    const char*            mTypeName;
    IxoObject*             mProduct          = nullptr;
    bool                   mLoaded           = false;
    IxoArray<int32_t>*     mIdDependencies   = nullptr;
    IxoArray<const char*>* mNameDependencies = nullptr;
    IxoResourceMgr*        mManager          = nullptr;
};
