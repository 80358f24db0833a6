// IxoString: a text with a capacity up to which characters can be appended.
#pragma once

#include "engine/core/IxoBuffer.h"
#include "engine/core/IxoObject.h"

#include <cstdint>

// A capacity below 1 becomes the text's length; a capacity of 0 after that means the string
// has no block at all: it reads as empty and every edit leaves it so.
class IxoString : public IxoObject {
public:
    IxoString(const char* text, int32_t capacity);

    // Copies the text in, growing the block when needed; the capacity is unchanged.
    void setText(const char* text);
    // Appends while the length is below the capacity; a full string ignores it silently.
    void append(char c);
    void removeLast();

    const char* getText() const; // never null
    int32_t     length() const;
    int32_t     capacity() const { return mCapacity; }

private:
    IxoBuffer mBuffer;
    int32_t   mCapacity = 0;
};
