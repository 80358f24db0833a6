// IxoShared: letting go of a reference-counted shared object (render states, meshes).
#pragma once

#include "engine/core/IxoObject.h"

#include <concepts>

// Counts never delete on their own; a holder of a shared object lets go through here, and the
// last one to do so deletes it. A creator hands a new shared object on with dropInitialRef, so
// that the holders' references are the only ones.
namespace IxoShared {

// Stores the object in the slot with a reference, letting go of what the slot held before.
template <class T>
requires std::derived_from<T, IxoObject>
void hold(T* object, T** slot);

// Releases the object in the slot, deletes it when no reference is left, and empties the slot.
template <class T>
requires std::derived_from<T, IxoObject>
void letGo(T** slot)
{
    if (slot == nullptr || *slot == nullptr)
        return;
    T* object = *slot;
    *slot     = nullptr;
    object->release();
    if (object->mRefCount <= 0)
        delete object;
}

template <class T>
requires std::derived_from<T, IxoObject>
void hold(T* object, T** slot)
{
    if (slot == nullptr || *slot == object)
        return;
    if (object != nullptr)
        object->retain();
    letGo(slot);
    *slot = object;
}

// A new object handed straight to a holder: its creation reference becomes the slot's.
template <class T>
requires std::derived_from<T, IxoObject>
void adopt(T* object, T** slot)
{
    if (object != nullptr)
        object->dropInitialRef();
    hold(object, slot);
}

} // namespace IxoShared
