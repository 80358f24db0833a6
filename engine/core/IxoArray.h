// IxoArray: a fixed-length array of plain elements with bound-checked access.
#pragma once

#include "engine/core/IxoBuffer.h"
#include "engine/core/IxoDebug.h"
#include "engine/core/IxoObject.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The elements live in an IxoBuffer, so they must be plain data. They start zeroed: nothing
// in the engine may read memory that was never written. An index outside the array is
// reported; get then answers a zero element, set does nothing and getPtr answers a scratch
// element, never null, so an unchecked caller cannot crash.
template <class T> class IxoArray : public IxoObject {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "IxoArray holds plain data only");

public:
    explicit IxoArray(int32_t count) : IxoObject(0) { allocate(count); }

    // count elements copied from a table (a null table leaves them zero).
    IxoArray(const T* table, int32_t count) : IxoObject(0)
    {
        allocate(count);
        if (table != nullptr && mSize > 0)
            std::memcpy(static_cast<void*>(mElements), table, sizeof(T) * static_cast<size_t>(mSize));
    }

    T get(int32_t pIndex) const
    {
        if (!IxoDebug_assert(pIndex >= 0 && pIndex < mSize, "get( ): pIndex >= 0 && pIndex < mSize"))
            return T{};
        return mElements[pIndex];
    }

    void set(int32_t pIndex, const T& value)
    {
        if (!IxoDebug_assert(pIndex >= 0 && pIndex < mSize, "set( ): pIndex >= 0 && pIndex < mSize"))
            return;
        mElements[pIndex] = value;
    }

    T* getPtr(int32_t pIndex)
    {
        if (!IxoDebug_assert(pIndex >= 0 && pIndex < mSize, "getPtr( ): pIndex >= 0 && pIndex < mSize")) {
            mScratch = T{};
            return &mScratch;
        }
        return &mElements[pIndex];
    }

    int32_t size() const { return mSize; }

private:
    void allocate(int32_t count)
    {
        const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
        if (count <= 0 || bytes > INT32_MAX)
            return;
        mBuffer.requestBuffer(static_cast<int32_t>(bytes));
        if (mBuffer.empty())
            return;
        std::memset(mBuffer.data(), 0, static_cast<size_t>(bytes));
        mElements = reinterpret_cast<T*>(mBuffer.data());
        mSize     = count;
    }

    int32_t   mSize = 0;
    IxoBuffer mBuffer;
    T*        mElements = nullptr;
    T         mScratch{};
};
