// IxoObjectList: an insertion-ordered list of objects with ids and optional names.
#include "engine/core/IxoObjectList.h"

#include <algorithm>
#include <cstring>

// Keeps entries in a doubly linked chain. Both ways of adding go through one append at the tail,
// and clear and the destructor share one loop that takes nodes off the tail. The next free id
// never moves back, so clearing the list does not make it hand out earlier ids again. Deleting a
// node frees its name copy, while the object stays with its owner.
IxoObjectList::IxoObjectList() : IxoObject(0) {}

// A derived onRemove cannot run from here, so the nodes simply go.
IxoObjectList::~IxoObjectList()
{
    deleteNodes(false);
}

void IxoObjectList::append(int32_t id, const char* name, IxoObject* object)
{
    IxoObjectListNode* node = new IxoObjectListNode(id, name, object);
    node->mPrev             = mLast;
    if (mLast != nullptr)
        mLast->mNext = node;
    else
        mFirst = node;
    mLast = node;
    ++mCount;
}

int32_t IxoObjectList::add(const char* name, IxoObject* object)
{
    const int32_t id = mNextId;
    append(id, name, object);
    if (mNextId < INT32_MAX)
        ++mNextId;
    return id;
}

void IxoObjectList::addWithId(int32_t id, IxoObject* object)
{
    append(id, nullptr, object);
    const int64_t after = static_cast<int64_t>(id) + 1;
    // Worked out in 64 bits because id + 1 would overflow for INT32_MAX. With mNextId at 5, id 9
    // moves it to 10 and id 2 leaves it at 5.
    mNextId = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(mNextId, after), INT32_MAX));
}

IxoObjectListNode* IxoObjectList::findByName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (IxoObjectListNode* node = mFirst; node != nullptr; node = node->mNext)
        if (node->mEntry.name != nullptr && std::strcmp(node->mEntry.name, name) == 0)
            return node;
    return nullptr;
}

void IxoObjectList::onRemove(IxoObjectListEntry* /*entry*/) {}

void IxoObjectList::clear()
{
    deleteNodes(true);
}

void IxoObjectList::deleteNodes(bool notify)
{
    while (mLast != nullptr) {
        IxoObjectListNode* node = mLast;
        // The node is still linked and counted here, so the hook sees a complete entry, name
        // included.
        if (notify)
            onRemove(&node->mEntry);
        mLast = node->mPrev;
        if (mLast != nullptr)
            mLast->mNext = nullptr;
        else
            mFirst = nullptr;
        delete node;
        --mCount;
    }
    mCount = 0;
}
