// IxoObjectListNode: one entry of an IxoObjectList and its links.
#include "engine/core/IxoObjectListNode.h"

#include <cstring>

IxoObjectListNode::IxoObjectListNode(int32_t id, const char* name, IxoObject* object) : IxoObject(0)
{
    mEntry.id     = id;
    mEntry.object = object;
    // Names are copied: callers often build them in buffers that do not outlive the entry.
    if (name != nullptr) {
        const size_t length = std::strlen(name);
        char*        copy   = new char[length + 1];
        std::memcpy(copy, name, length + 1);
        mEntry.name = copy;
    }
}

IxoObjectListNode::~IxoObjectListNode()
{
    delete[] mEntry.name;
}
