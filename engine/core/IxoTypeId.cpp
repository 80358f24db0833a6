// IxoTypeId: the registry that turns type names into small dense identifiers.
#include "engine/core/IxoTypeId.h"

#include <cstring>

namespace {

// Constant-initialised: modules register from their static initialisers, before main.
constinit IxoTypeIdRegistry gRegistry;

} // namespace

IxoTypeIdRegistry::~IxoTypeIdRegistry()
{
    releaseAll();
}

int32_t IxoTypeIdRegistry::registerTypeId(const char* name)
{
    if (name == nullptr)
        return -1;
    // Slots fill from 0 and are emptied only all together, so the first null one proves the name
    // is new: registering "A", "B", "A" into an empty table gives 0, 1, 0.
    for (int32_t i = 0; i < kCapacity; ++i) {
        if (mNames[i] == nullptr) {
            const size_t length = std::strlen(name);
            // The table keeps its own copy, so the caller's text need not outlive the call.
            mNames[i]           = new char[length + 1];
            std::memcpy(mNames[i], name, length + 1);
            return i;
        }
        if (std::strcmp(mNames[i], name) == 0)
            return i;
    }
    return -1;
}

const char* IxoTypeIdRegistry::nameOf(int32_t id) const
{
    if (id < 0 || id >= kCapacity)
        return nullptr;
    return mNames[id];
}

void IxoTypeIdRegistry::releaseAll()
{
    for (char*& name : mNames) {
        delete[] name;
        // Nulling frees the slot for new names and keeps the destructor, which runs after any
        // releaseTypeIds, from deleting a name twice.
        name = nullptr;
    }
}

int32_t registerTypeId(const char* name)
{
    return gRegistry.registerTypeId(name);
}

const char* typeIdName(int32_t id)
{
    return gRegistry.nameOf(id);
}

void releaseTypeIds()
{
    gRegistry.releaseAll();
}
