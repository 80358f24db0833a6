// IxoObject: the common base of engine objects, with serial number and reference count.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// A queued message of the state machine (defined with the state machine).
struct IxoMessage;

// Every engine object: a serial number, a bookkeeping reference count and the first eight
// virtual operations that let any object receive a queued message or a command id.
// A count never deletes anything; the owner deletes the object through its destructor.
class IxoObject {
public:
    // The argument is ignored; every creator passes 0.
    explicit IxoObject(int32_t unused = 0);
    virtual ~IxoObject();

    IxoObject(const IxoObject&)            = delete;
    IxoObject& operator=(const IxoObject&) = delete;

    virtual bool     handleMessage(IxoMessage* message, int32_t param); // answers false
    virtual bool     command(int32_t id);                               // answers false
    virtual int32_t  queryValue(int32_t value);                         // answers 0
    virtual void     IxoObject_debugPrint();
    virtual int32_t* fillResult(int32_t* result); // stores 0, answers result
    virtual void     hook6(int32_t value);
    virtual void     hook7(int32_t value);

    void retain();
    void release();
    // Lowers the count only when it is at least 1, so that a new object handed to a slot
    // ends with the slot's one reference. Answers the object.
    IxoObject* dropInitialRef();

    // The serial number given to the most recently made object.
    static int32_t lastIDNum();

    const char* mIDString = nullptr; // never set by the engine; only the debug print shows it
    int32_t     mIDNum;
    int32_t     mRefCount = 1;
    uint32_t    mLock     = 0;
};

// Reference slots: a pointer field that holds one reference to the object it points to.
// The slot type may be any IxoObject class; the object converts to it.
namespace IxoRef {

// Retains the new object, then, when there is a slot, releases what it held and stores the
// object. Assigning null empties the slot without releasing what it held.
template <class T>
requires std::derived_from<T, IxoObject>
inline void assign(std::type_identity_t<T>* object, T** slot)
{
    if (object != nullptr)
        object->retain();
    if (slot == nullptr)
        return;
    if (object != nullptr && *slot != nullptr)
        (*slot)->release();
    *slot = object;
}

// No slot: the object is still retained, as with a slot.
inline void assign(IxoObject* object, std::nullptr_t)
{
    if (object != nullptr)
        object->retain();
}

// Releases the object the slot holds, if any, and empties the slot.
template <class T>
requires std::derived_from<T, IxoObject>
inline void clear(T** slot)
{
    if (slot == nullptr)
        return;
    if (*slot != nullptr)
        (*slot)->release();
    *slot = nullptr;
}

inline void clear(std::nullptr_t) {}

} // namespace IxoRef
