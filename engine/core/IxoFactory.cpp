// IxoFactory: makes the game's resources on demand for the resource manager.
#include "engine/core/IxoFactory.h"

#include "engine/core/IxoResourceMgr.h"

IxoFactory::IxoFactory(IxoResourceMgr* manager) : IxoObject(0)
{
    IxoRef::assign(manager, &mManager);
    // This runs before any derived constructor, so a resource request made from here would reach
    // the base versions, which answer null.
    if (manager != nullptr)
        manager->setFactory(this);
}

IxoFactory::~IxoFactory()
{
    // A factory built later on the same manager takes this one's place, so the manager is cleared
    // only while it still names this one.
    if (mManager != nullptr && mManager->factory() == this)
        mManager->setFactory(nullptr);
}

IxoObject* IxoFactory::buildResource(int32_t /*id*/) { return nullptr; }

IxoResource* IxoFactory::newResource(int32_t /*id*/) { return nullptr; }

IxoResource* IxoFactory::newResourceByName(const char* /*name*/) { return nullptr; }

int32_t IxoFactory::hook11(int32_t /*value*/) { return 0; }

IxoObject* IxoFactory::getProduct(int32_t id) { return mManager != nullptr ? mManager->getProduct(id) : nullptr; }
