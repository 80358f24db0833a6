// IxoTypeId: the registry that turns type names into small dense identifiers.
#pragma once

#include <cstdint>

// Names get identifiers 0, 1, 2, ... in the order of first registration; a repeat answers the
// existing identifier. Modules register their names before main runs, so the program's registry
// is constant-initialised and needs no constructor to run first.
class IxoTypeIdRegistry {
public:
    static constexpr int32_t kCapacity = 1024;

    constexpr IxoTypeIdRegistry() = default;
    ~IxoTypeIdRegistry();

    IxoTypeIdRegistry(const IxoTypeIdRegistry&)            = delete;
    IxoTypeIdRegistry& operator=(const IxoTypeIdRegistry&) = delete;

    // Answers the name's identifier, or -1 when the table is full or the name is null.
    int32_t registerTypeId(const char* name);
    // The name registered under the identifier, or null.
    const char* nameOf(int32_t id) const;
    // Frees every stored name; the table is empty again afterwards.
    void releaseAll();

private:
    char* mNames[kCapacity] = {};
};

// The program's registry.
int32_t     registerTypeId(const char* name);
const char* typeIdName(int32_t id);
// Called at shut-down.
void releaseTypeIds();
