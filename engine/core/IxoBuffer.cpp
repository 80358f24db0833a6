// IxoBuffer: an owned heap block of bytes.
#include "engine/core/IxoBuffer.h"

#include "engine/core/IxoDebug.h"

#include <cstdlib>
#include <cstring>

// Manages one malloc block together with its size. requestBuffer replaces the block and loses its
// contents, resize keeps them, and attach takes over a block from outside. freeBlock resets to
// null and size 0, which is also what a failed requestBuffer leaves.
IxoBuffer::IxoBuffer(int32_t size) : IxoObject(0) { requestBuffer(size); }

IxoBuffer::IxoBuffer(int32_t size, const void* data) : IxoObject(0)
{
    if (data == nullptr)
        return;
    requestBuffer(size);
    if (mData != nullptr)
        std::memcpy(mData, data, static_cast<size_t>(mSize));
}

IxoBuffer::~IxoBuffer() { freeBlock(); }

void IxoBuffer::freeBlock()
{
    std::free(mData);
    mData = nullptr;
    mSize = 0;
}

void IxoBuffer::requestBuffer(int32_t n)
{
    freeBlock();
    if (n <= 0)
        return;
    mData = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
    if (!IxoDebug_assert(mData != nullptr, "requestBuffer( ): buffer"))
        return;
    mSize = n;
}

void IxoBuffer::resize(int32_t n)
{
    if (n <= 0) {
        freeBlock();
        return;
    }
    // A failed realloc leaves the old block alive, so mData and mSize stay valid unchanged. Bytes
    // gained by growing are uninitialised.
    void* grown = std::realloc(mData, static_cast<size_t>(n));
    if (!IxoDebug_assert(grown != nullptr, "resize( ): buffer"))
        return;
    mData = static_cast<uint8_t*>(grown);
    mSize = n;
}

void IxoBuffer::setString(const char* text)
{
    if (mData == nullptr || text == nullptr)
        return;
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(INT32_MAX))
        return;
    const int32_t needed = static_cast<int32_t>(length) + 1;
    // The text "abc" needs 4 bytes: a 2-byte buffer grows to 4, while a 10-byte one keeps its size
    // and its last 6 bytes.
    if (mSize < needed) {
        resize(needed);
        if (mSize < needed)
            return;
    }
    std::memcpy(mData, text, static_cast<size_t>(needed));
}

// The block must come from malloc or realloc, because freeBlock later passes it to free. Attaching
// the block already held only changes the size.
void IxoBuffer::attach(void* block, int32_t size)
{
    if (block != mData)
        freeBlock();
    mData = static_cast<uint8_t*>(block);
    mSize = (mData != nullptr && size > 0) ? size : 0;
}

void IxoBuffer::invert()
{
    for (int32_t i = 0; i < mSize; ++i)
        mData[i] = static_cast<uint8_t>(255 - mData[i]);
}
