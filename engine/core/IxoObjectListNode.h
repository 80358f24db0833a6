// IxoObjectListNode: one entry of an IxoObjectList and its links.
#pragma once

#include "engine/core/IxoObject.h"

#include <cstdint>

// One entry: its id, its name (the list's own copy, or null) and the object (not retained).
struct IxoObjectListEntry {
    int32_t     id     = 0;
    const char* name   = nullptr;
    IxoObject*  object = nullptr;
};

class IxoObjectListNode : public IxoObject {
public:
    IxoObjectListNode(int32_t id, const char* name, IxoObject* object);
    ~IxoObjectListNode() override;

    IxoObjectListEntry mEntry;
    IxoObjectListNode* mNext = nullptr;
    IxoObjectListNode* mPrev = nullptr;
};
