// IxoBuffer: an owned heap block of bytes.
#pragma once

#include "engine/core/IxoObject.h"

#include <cstdint>

// One allocator family (malloc, realloc, free) for every block the buffer owns, because resize
// reallocates; a block handed to attach must come from malloc too.
class IxoBuffer : public IxoObject {
public:
    explicit IxoBuffer(int32_t size = 0);
    // A copy of size bytes of data; null data gives an empty buffer.
    IxoBuffer(int32_t size, const void* data);
    ~IxoBuffer() override;

    // Frees the old block and allocates n bytes (contents undefined); n <= 0 leaves it empty.
    void requestBuffer(int32_t n);
    // Reallocates to n bytes keeping the contents; a failure keeps the old block. n <= 0 frees.
    void resize(int32_t n);
    // Copies the text with its terminator, growing the block when it is smaller. Does nothing
    // without a block or without a text.
    void setString(const char* text);
    // Takes a malloc'd block without copying; the block held before is freed.
    void attach(void* block, int32_t size);
    // Replaces every byte b by 255 - b.
    void invert();

    int32_t  size() const { return mSize; }
    uint8_t* data() const { return mData; }
    bool     empty() const { return mData == nullptr; }

private:
    void freeBlock();

    int32_t  mSize = 0;
    uint8_t* mData = nullptr;
};
