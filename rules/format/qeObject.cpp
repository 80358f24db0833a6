// qeObject and qeObjectList: the named, numbered records of a rule set and the lists that own them.
#include "rules/format/qeObject.h"

#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/format/qeNameHash.h"

#include <cstring>

// Keeps objects in an intrusive doubly linked list: the links and the owner pointer live in each
// object, so appending and unlinking allocate nothing and need no search. Linking changes the
// ends, the count and the object's own pointers together, and a null owner marks an object as
// being in no list. Loading or setting a name also stores its hash, which lookups compare instead
// of the text.
qeObject::~qeObject()
{
    if (mOwner != nullptr)
        mOwner->unlink(this);
}

bool qeObject::loadPrefix(KorPloInputStream& in)
{
    uint8_t objectVersion = in.readU8();
    if (objectVersion >= 2)
        in.readU32();
    mName     = in.readString8Alloc();
    // The :: is needed because the member nameHash() hides the free function. An empty name is
    // hashed too.
    mNameHash = ::nameHash(mName.get());
    mId       = in.readU32();
    return true;
}

void qeObject::emitPrefix(QpfWriter& out, uint8_t objectVersion) const
{
    out.objectPrefix(mName.get(), mId, objectVersion);
}

void qeObject::setName(const char* name)
{
    mName.reset();
    if (name != nullptr && name[0] != '\0') {
        size_t length = std::strlen(name);
        mName.reset(new char[length + 1]);
        std::memcpy(mName.get(), name, length + 1);
    }
    mNameHash = ::nameHash(mName.get());
}

qeObjectList::~qeObjectList()
{
    clear();
}

void qeObjectList::append(qeObject* object)
{
    if (object == nullptr)
        return;
    // Must come before mLast is read below: if the object is this list's own tail, unlinking
    // changes mLast, and a stale value would link the object to itself.
    if (object->mOwner != nullptr)
        object->mOwner->unlink(object);
    object->mOwner    = this;
    object->mPrevious = mLast;
    object->mNext     = nullptr;
    if (mLast != nullptr)
        mLast->mNext = object;
    else
        mFirst = object;
    mLast = object;
    ++mCount;
}

void qeObjectList::adopt(std::unique_ptr<qeObject> object)
{
    // The list's links hold it from here; clear and the destructor destroy it.
    append(object.release());
}

void qeObjectList::unlink(qeObject* object)
{
    if (object == nullptr || object->mOwner != this)
        return;
    if (object->mPrevious != nullptr)
        object->mPrevious->mNext = object->mNext;
    else
        mFirst = object->mNext;
    if (object->mNext != nullptr)
        object->mNext->mPrevious = object->mPrevious;
    else
        mLast = object->mPrevious;
    object->mOwner    = nullptr;
    object->mPrevious = nullptr;
    object->mNext     = nullptr;
    --mCount;
}

void qeObjectList::clear()
{
    qeObject* object = mFirst;
    while (object != nullptr) {
        qeObject* next = object->mNext;
        // With no owner the destructor skips unlink, so the list is not relinked while it is being
        // torn down. The next pointer was saved above because delete ends the object's life.
        object->mOwner = nullptr;
        delete object;
        object = next;
    }
    mFirst = nullptr;
    mLast  = nullptr;
    mCount = 0;
}

qeObject* qeObjectList::findById(uint32_t id) const
{
    // With duplicate ids the one nearest the head wins.
    for (qeObject* object = mFirst; object != nullptr; object = object->mNext)
        if (object->mId == id)
            return object;
    return nullptr;
}

qeObject* qeObjectList::findByHash(uint32_t hash) const
{
    for (qeObject* object = mFirst; object != nullptr; object = object->mNext)
        if (object->mNameHash == hash)
            return object;
    return nullptr;
}
