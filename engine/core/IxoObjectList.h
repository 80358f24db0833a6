// IxoObjectList: an insertion-ordered list of objects with ids and optional names.
#pragma once

#include "engine/core/IxoObject.h"
#include "engine/core/IxoObjectListNode.h"

#include <cstdint>

// The list does not retain the objects it holds; it owns its nodes and the copies of names.
class IxoObjectList : public IxoObject {
public:
    static constexpr int32_t kFirstId = 1;

    IxoObjectList();
    ~IxoObjectList() override;

    // A new entry at the end with the next free id; answers the id.
    int32_t add(const char* name, IxoObject* object);
    // A new unnamed entry at the end; the next free id moves past id.
    void addWithId(int32_t id, IxoObject* object);
    // The first node, in insertion order, whose name equals the text; unnamed entries never match.
    IxoObjectListNode* findByName(const char* name) const;

    template <class Fn> void forEach(Fn&& fn, float dt)
    {
        for (IxoObjectListNode* node = mFirst; node != nullptr;) {
            IxoObjectListNode* next = node->mNext;
            fn(node->mEntry.object, dt);
            node = next;
        }
    }

    // Removes every entry, last first, calling onRemove for each; the next free id stays.
    void clear();
    // Called by clear for each entry it removes.
    virtual void onRemove(IxoObjectListEntry* entry);

    IxoObjectListNode* first() const { return mFirst; }
    int32_t            count() const { return mCount; }
    int32_t            nextId() const { return mNextId; }

private:
    void append(int32_t id, const char* name, IxoObject* object);
    void deleteNodes(bool notify);

    IxoObjectListNode* mFirst  = nullptr;
    IxoObjectListNode* mLast   = nullptr;
    int32_t            mNextId = kFirstId;
    int32_t            mCount  = 0;
};
