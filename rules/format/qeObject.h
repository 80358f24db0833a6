// qeObject and qeObjectList: the named, numbered records of a rule set and the lists that own them.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>

class KorPloInputStream;
class QpfWriter;
class qeObjectList;

// Base of every listed record. A record class derives from it and adds
//     bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* context);
//     void emit(QpfWriter& out) const;   // beside load, the same fields in the same order
// whose first step is loadPrefix / emitPrefix; qeLoadReport::loadList creates, loads and appends it.
class qeObject {
public:
    qeObject() = default;
    virtual ~qeObject();
    qeObject(const qeObject&)            = delete;
    qeObject& operator=(const qeObject&) = delete;

    // The object prefix: u8 object version, a skipped u32 when the version is 2 or more, a string8
    // name (empty: no name) and a u32 id; then the name hash is stored. Reads past the end give
    // zeros, so this never fails by itself; answers true.
    bool loadPrefix(KorPloInputStream& in);
    // Writes the prefix of this object; version 2 or more writes the skipped word as 0.
    void emitPrefix(QpfWriter& out, uint8_t objectVersion = 1) const;

    uint32_t id() const { return mId; }
    uint32_t nameHash() const { return mNameHash; }
    // Null when the object has no name.
    const char* name() const { return mName.get(); }
    // For records built in code (tests, the rule compiler): sets the name (null or empty: none)
    // and its hash.
    void setName(const char* name);
    void setId(uint32_t id) { mId = id; }

    qeObjectList* owner() const { return mOwner; }
    qeObject*     previous() const { return mPrevious; }
    qeObject*     next() const { return mNext; }

private:
    friend class qeObjectList;

    qeObjectList*           mOwner    = nullptr;
    qeObject*               mPrevious = nullptr;
    qeObject*               mNext     = nullptr;
    uint32_t                mId       = 0;
    uint32_t                mNameHash = 0;
    std::unique_ptr<char[]> mName;
};

// A list of objects in file order. The list owns its objects: clear (and the destructor) destroy
// them; destroying an object unlinks it first.
class qeObjectList {
public:
    qeObjectList() = default;
    ~qeObjectList();
    qeObjectList(const qeObjectList&)            = delete;
    qeObjectList& operator=(const qeObjectList&) = delete;

    // Takes ownership of a new object and appends it at the tail; answers it.
    template <class T>
    requires std::derived_from<T, qeObject> T* append(std::unique_ptr<T> object)
    {
        T* added = object.get();
        adopt(std::move(object));
        return added;
    }
    // Appends at the tail an object that is in a list already, which is moved here.
    void append(qeObject* object);
    // Removes the object without destroying it, only when it names this list as its owner.
    void unlink(qeObject* object);
    // Destroys every object and empties the list.
    void clear();

    // First object with that id or name hash, or null.
    qeObject* findById(uint32_t id) const;
    qeObject* findByHash(uint32_t hash) const;
    // The same, cast to the list's record class.
    template <class T> T* findById(uint32_t id) const { return static_cast<T*>(findById(id)); }
    template <class T> T* findByHash(uint32_t hash) const { return static_cast<T*>(findByHash(hash)); }

    qeObject* first() const { return mFirst; }
    qeObject* last() const { return mLast; }
    int32_t   count() const { return mCount; }

private:
    void adopt(std::unique_ptr<qeObject> object);

    qeObject* mFirst = nullptr;
    qeObject* mLast  = nullptr;
    int32_t   mCount = 0;
};
