// IxoHandlerStack: the fixed-capacity stack of screens.
#pragma once

#include "engine/core/IxoBuffer.h"
#include "engine/core/IxoObject.h"

#include <cstdint>

class IxoHandler;

// All mSize positions are usable; a push onto a full stack is reported and stores nothing.
// Pop and top of an empty stack answer null.
class IxoHandlerStack : public IxoObject {
public:
    explicit IxoHandlerStack(int32_t capacity);

    void        push(IxoHandler* handler);
    IxoHandler* pop();
    IxoHandler* top() const;

    // Calls fn (handler, dt) or fn (handler) for each element, bottom first.
    template <class Fn> void forEach(Fn&& fn, float dt)
    {
        for (int32_t i = 0; i <= mTopIndex; ++i)
            fn(mElements[i], dt);
    }
    template <class Fn> void forEach(Fn&& fn)
    {
        for (int32_t i = 0; i <= mTopIndex; ++i)
            fn(mElements[i]);
    }

    int32_t capacity() const { return mSize; }
    int32_t topIndex() const { return mTopIndex; } // -1 when empty
    int32_t count() const { return mTopIndex + 1; }
    // The element at index (0 is the bottom), or null outside the stack.
    IxoHandler* at(int32_t index) const;

private:
    int32_t      mSize     = 0;
    int32_t      mTopIndex = -1;
    IxoBuffer    mBuffer;
    IxoHandler** mElements = nullptr;
};
