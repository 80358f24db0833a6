// IxoHandlerStack: the fixed-capacity stack of screens.
#include "engine/core/IxoHandlerStack.h"

#include "engine/core/IxoDebug.h"

#include <cstring>

IxoHandlerStack::IxoHandlerStack(int32_t capacity) : IxoObject(0)
{
    // The product is taken in 64 bits so that a huge capacity cannot overflow. A refused capacity
    // leaves mSize at 0, and push then refuses everything, since -1 < -1 is false.
    const int64_t bytes = static_cast<int64_t>(capacity) * static_cast<int64_t>(sizeof(IxoHandler*));
    if (capacity <= 0 || bytes > INT32_MAX)
        return;
    mBuffer.requestBuffer(static_cast<int32_t>(bytes));
    if (mBuffer.empty())
        return;
    std::memset(mBuffer.data(), 0, static_cast<size_t>(bytes));
    mElements = reinterpret_cast<IxoHandler**>(mBuffer.data());
    mSize     = capacity;
}

void IxoHandlerStack::push(IxoHandler* handler)
{
    // With capacity 3, pushes pass at top index -1, 0 and 1, filling positions 0 to 2.
    if (!IxoDebug_assert(mTopIndex < mSize - 1, "push( ): mTopIndex < mSize - 1"))
        return;
    mElements[++mTopIndex] = handler;
}

IxoHandler* IxoHandlerStack::pop()
{
    if (mTopIndex < 0)
        return nullptr;
    // Only the index moves; the screen is not deleted.
    return mElements[mTopIndex--];
}

IxoHandler* IxoHandlerStack::top() const
{
    return mTopIndex >= 0 ? mElements[mTopIndex] : nullptr;
}

IxoHandler* IxoHandlerStack::at(int32_t index) const
{
    return (index >= 0 && index <= mTopIndex) ? mElements[index] : nullptr;
}
