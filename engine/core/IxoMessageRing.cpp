// IxoMessageRing: a fixed ring of queued messages.
#include "engine/core/IxoMessageRing.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoMath.h"

#include <new>

IxoMessageRing::IxoMessageRing(int32_t capacity) : IxoObject(0)
{
    const int64_t bytes = static_cast<int64_t>(capacity) * static_cast<int64_t>(sizeof(IxoMessage));
    if (capacity <= 0 || bytes > INT32_MAX)
        return;
    mBuffer.requestBuffer(static_cast<int32_t>(bytes));
    if (mBuffer.empty())
        return;
    mMessages = reinterpret_cast<IxoMessage*>(mBuffer.data());
    // The block is raw bytes with undefined contents, so a message is constructed in each slot
    // before use.
    for (int32_t i = 0; i < capacity; ++i)
        new (&mMessages[i]) IxoMessage();
    mSize = capacity;
}

// The slot counts as waiting at once and still holds an earlier message's values, so the caller
// must fill every field.
IxoMessage* IxoMessageRing::pushGetInPtr()
{
    if (mSize == 0)
        return nullptr;
    // The step is tried on a copy, so a full ring keeps its in index. With capacity 4, in 3 and
    // out 0, next wraps to 0 and the push is refused.
    int32_t next = mInIndex;
    wrapAdd(&next, 1, 0, mSize - 1);
    if (!IxoDebug_assert(next != mOutIndex, "pushGetInPtr( ): mInIndex != mOutIndex"))
        return nullptr;
    IxoMessage* slot = &mMessages[mInIndex];
    mInIndex         = next;
    return slot;
}

IxoMessage* IxoMessageRing::popGetOutPtr()
{
    if (empty())
        return nullptr;
    IxoMessage* slot = &mMessages[mOutIndex];
    wrapAdd(&mOutIndex, 1, 0, mSize - 1);
    return slot;
}

int32_t IxoMessageRing::count() const
{
    // With capacity 4, in 1 and out 3, the count is 1 + 4 - 3 = 2.
    return mInIndex >= mOutIndex ? mInIndex - mOutIndex : mInIndex + mSize - mOutIndex;
}
