// IxoResourceMgr: the list of resources by id and name, created on demand and loaded in steps.
#pragma once

#include "engine/core/IxoArray.h"
#include "engine/core/IxoObject.h"
#include "engine/core/IxoObjectList.h"

#include <cstdint>

class IxoFactory;
class IxoResource;

// Owns every resource in its list. An id or name the factory cannot create is reported and
// adds nothing, so every load of it answers false or null and blocking loads end.
class IxoResourceMgr : public IxoObject {
public:
    IxoResourceMgr();
    ~IxoResourceMgr() override;

    // One load step, creating the resource first when it is not listed; answers whether loaded.
    bool loadResource(int32_t id);
    bool loadResource(const char* name);
    // Loads to the end; null when the resource or one of its dependencies cannot load.
    IxoResource* loadResourceBlocking(int32_t id);
    IxoResource* loadResourceBlocking(const char* name);
    IxoObject*   getProduct(int32_t id);

    // Advance the first resource, from start on, that is not loaded by one step and answer
    // false; true when all are loaded (or there is nothing from start on).
    bool loadIdDependencies(IxoArray<int32_t>* ids, int32_t start);
    bool loadNameDependencies(IxoArray<const char*>* names);

    IxoResource* findResource(int32_t id) const;
    IxoResource* findResource(const char* name) const;

    void                 setFactory(IxoFactory* factory) { mFactory = factory; }
    IxoFactory*          factory() const { return mFactory; }
    const IxoObjectList& resources() const { return mResources; }

private:
    IxoResource* create(int32_t id);
    IxoResource* create(const char* name);

    IxoObjectList mResources;
    IxoFactory*   mFactory = nullptr;
};
