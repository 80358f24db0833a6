// IxoFactory: makes the game's resources on demand for the resource manager.
#pragma once

#include "engine/core/IxoObject.h"

#include <cstdint>

class IxoResource;
class IxoResourceMgr;

// The constructor makes the factory the manager's factory.
class IxoFactory : public IxoObject {
public:
    explicit IxoFactory(IxoResourceMgr* manager);
    ~IxoFactory() override;

    // The product of a resource whose class has no build of its own; null by default.
    virtual IxoObject* buildResource(int32_t id);
    // A new resource for the id, or null for an id the factory does not know.
    virtual IxoResource* newResource(int32_t id);
    virtual IxoResource* newResourceByName(const char* name);
    virtual int32_t      hook11(int32_t value);

    // The loaded product of a resource, loading it to the end first; null when it cannot load.
    IxoObject*      getProduct(int32_t id);
    IxoResourceMgr* manager() const { return mManager; }

private:
    IxoResourceMgr* mManager = nullptr;
};
