// IxoResourceMgr: the list of resources by id and name, created on demand and loaded in steps.
#include "engine/core/IxoResourceMgr.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResource.h"

// Turns an id or a name into a loaded resource: it searches the list, has the factory create what
// is missing, then passes the work to the resource's loadStep or loadBlocking. Resources call back
// here for their dependencies, so one outer call can descend through a chain of them. Stepping
// calls are repeated until they answer true; blocking calls run to a result or null.
IxoResourceMgr::IxoResourceMgr() : IxoObject(0) {}

IxoResourceMgr::~IxoResourceMgr()
{
    // The list does not own its objects, so they are deleted here. The nodes stay valid during the
    // walk because mResources is destroyed only after this body.
    for (IxoObjectListNode* node = mResources.first(); node != nullptr; node = node->mNext)
        delete node->mEntry.object;
}

IxoResource* IxoResourceMgr::findResource(int32_t id) const
{
    for (IxoObjectListNode* node = mResources.first(); node != nullptr; node = node->mNext)
        if (node->mEntry.id == id && node->mEntry.object != nullptr)
            return static_cast<IxoResource*>(node->mEntry.object);
    return nullptr;
}

IxoResource* IxoResourceMgr::findResource(const char* name) const
{
    IxoObjectListNode* node = mResources.findByName(name);
    return node != nullptr ? static_cast<IxoResource*>(node->mEntry.object) : nullptr;
}

// The factory may load other resources while it makes this one, so the list can grow during
// newResource; the new entry goes in only afterwards.
IxoResource* IxoResourceMgr::create(int32_t id)
{
    IxoResource* resource = mFactory != nullptr ? mFactory->newResource(id) : nullptr;
    // A failure is not remembered: the next request for the same id asks the factory again.
    if (!IxoDebug_assert(resource != nullptr, "loadResource( ): resource != 0"))
        return nullptr;
    mResources.addWithId(id, resource);
    return resource;
}

IxoResource* IxoResourceMgr::create(const char* name)
{
    IxoResource* resource =
        mFactory != nullptr && name != nullptr ? mFactory->newResourceByName(name) : nullptr;
    if (!IxoDebug_assert(resource != nullptr, "loadResource( ): resource != 0"))
        return nullptr;
    // The list copies the name and picks the entry's id itself. Entries made by id have no name,
    // so a search by name does not find them.
    mResources.add(name, resource);
    return resource;
}

bool IxoResourceMgr::loadResource(int32_t id)
{
    IxoResource* resource = findResource(id);
    if (resource == nullptr)
        resource = create(id);
    // A resource created just now gets its first step in this same call.
    return resource != nullptr && resource->loadStep();
}

bool IxoResourceMgr::loadResource(const char* name)
{
    IxoResource* resource = findResource(name);
    if (resource == nullptr)
        resource = create(name);
    return resource != nullptr && resource->loadStep();
}

IxoResource* IxoResourceMgr::loadResourceBlocking(int32_t id)
{
    IxoResource* resource = findResource(id);
    if (resource == nullptr)
        resource = create(id);
    // On a null product the resource stays listed, so a later call finds it instead of creating a
    // second one.
    if (resource == nullptr || resource->loadBlocking() == nullptr)
        return nullptr;
    return resource;
}

IxoResource* IxoResourceMgr::loadResourceBlocking(const char* name)
{
    IxoResource* resource = findResource(name);
    if (resource == nullptr)
        resource = create(name);
    if (resource == nullptr || resource->loadBlocking() == nullptr)
        return nullptr;
    return resource;
}

IxoObject* IxoResourceMgr::getProduct(int32_t id)
{
    // This can block: the first request for an id loads the resource and its dependencies before
    // answering.
    IxoResource* resource = loadResourceBlocking(id);
    return resource != nullptr ? resource->product() : nullptr;
}

bool IxoResourceMgr::loadIdDependencies(IxoArray<int32_t>* ids, int32_t start)
{
    if (ids == nullptr || start >= ids->size())
        return true;
    for (int32_t i = start < 0 ? 0 : start; i < ids->size(); ++i) {
        const int32_t id       = ids->get(i);
        IxoResource*  resource = findResource(id);
        if (resource == nullptr || !resource->loaded()) {
            // With ids 4, 7, 9 and only 4 loaded, this call steps 7 and leaves 9 alone. The answer
            // is false even if that step finishes 7, so true comes at the earliest one call after
            // the last resource is loaded.
            loadResource(id);
            return false;
        }
    }
    return true;
}

bool IxoResourceMgr::loadNameDependencies(IxoArray<const char*>* names)
{
    if (names == nullptr)
        return true;
    // No position is kept between calls; each one scans from the first name and passes over those
    // already loaded.
    for (int32_t i = 0; i < names->size(); ++i) {
        const char*  name     = names->get(i);
        IxoResource* resource = findResource(name);
        if (resource == nullptr || !resource->loaded()) {
            loadResource(name);
            return false;
        }
    }
    return true;
}
