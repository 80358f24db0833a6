// IxoMessageRing: a fixed ring of queued messages.
#pragma once

#include "engine/core/IxoBuffer.h"
#include "engine/core/IxoMessage.h"
#include "engine/core/IxoObject.h"

#include <cstdint>

// Empty when the two indexes are equal, so a ring of capacity n holds at most n - 1 messages.
class IxoMessageRing : public IxoObject {
public:
    explicit IxoMessageRing(int32_t capacity);

    // The slot the next message goes into, advancing the in index; null with the assertion
    // when the ring is full (the waiting messages stay).
    IxoMessage* pushGetInPtr();
    // The oldest waiting message, advancing the out index; null when the ring is empty.
    IxoMessage* popGetOutPtr();

    bool    empty() const { return mInIndex == mOutIndex; }
    int32_t count() const;
    int32_t capacity() const { return mSize; }
    int32_t inIndex() const { return mInIndex; }
    int32_t outIndex() const { return mOutIndex; }

private:
    int32_t     mSize     = 0;
    int32_t     mInIndex  = 0;
    int32_t     mOutIndex = 0;
    IxoBuffer   mBuffer;
    IxoMessage* mMessages = nullptr;
};
