// IxoResource: one thing the program loads, known by number or name, built in steps.
#include "engine/core/IxoResource.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResourceMgr.h"

// Takes one resource from listed to loaded. loadStep does a single piece of work per call, in the
// order id dependencies, name dependencies, build; loadBlocking goes through the same stages in a
// loop until the end. Both finish in tryBuild, which calls the virtual build and records the
// product. Dependencies are loaded through the manager, which calls back into the same methods of
// other resources.
IxoResource::IxoResource(int32_t id, const char* name, const char* typeName, IxoResourceMgr* manager)
    : IxoObject(0), mId(id), mName(name, 0), mTypeName(typeName)
{
    IxoRef::assign(manager, &mManager);
}

IxoResource::~IxoResource()
{
    delete mIdDependencies;
    delete mNameDependencies;
}

IxoObject* IxoResource::build()
{
    IxoFactory* factory = mManager != nullptr ? mManager->factory() : nullptr;
    IxoObject*  product = factory != nullptr ? factory->buildResource(mId) : nullptr;
    // Only this base version treats null as final. An override may answer null for "not yet" and
    // leave the flag alone, and is then asked again.
    if (!IxoDebug_assert(product != nullptr, "build( ): product != 0"))
        mUnbuildable = true;
    return product;
}

bool IxoResource::tryBuild()
{
    IxoObject* product = build();
    if (product != nullptr) {
        mLoaded = true;
        IxoRef::assign(product, &mProduct);
    }
    return mLoaded;
}

bool IxoResource::loadStep()
{
    if (mLoaded)
        return true;
    if (mUnbuildable || mManager == nullptr)
        return false;
    if (!mManager->loadIdDependencies(mIdDependencies, 0))
        return false;
    if (!mManager->loadNameDependencies(mNameDependencies))
        return false;
    return tryBuild();
}

IxoObject* IxoResource::loadBlocking()
{
    if (mManager == nullptr)
        return mProduct;
    // A further pass happens when build answered "not yet"; the dependencies are loaded by then,
    // so they cost only lookups.
    while (!mLoaded && !mUnbuildable) {
        for (int32_t i = 0; mIdDependencies != nullptr && i < mIdDependencies->size(); ++i)
            if (mManager->loadResourceBlocking(mIdDependencies->get(i)) == nullptr)
                return nullptr;
        for (int32_t i = 0; mNameDependencies != nullptr && i < mNameDependencies->size(); ++i)
            if (mManager->loadResourceBlocking(mNameDependencies->get(i)) == nullptr)
                return nullptr;
        tryBuild();
    }
    return mProduct;
}

void IxoResource::setIdDependencies(IxoArray<int32_t>* ids)
{
    // Handing back the array already held must not delete it, or the field would point to freed
    // memory.
    if (ids == mIdDependencies)
        return;
    delete mIdDependencies;
    mIdDependencies = ids;
}

void IxoResource::setNameDependencies(IxoArray<const char*>* names)
{
    if (names == mNameDependencies)
        return;
    delete mNameDependencies;
    mNameDependencies = names;
}

IxoObject* IxoResource::getDependencyProduct(int32_t id)
{
    return mManager != nullptr ? mManager->getProduct(id) : nullptr;
}
