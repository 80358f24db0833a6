// IxoString: a text with a capacity up to which characters can be appended.
#include "engine/core/IxoString.h"

#include <cstring>

IxoString::IxoString(const char* text, int32_t capacity) : IxoObject(0)
{
    if (capacity < 1) {
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        capacity            = length < static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(length) : 0;
    }
    mCapacity = capacity;
    if (capacity < 1 || capacity == INT32_MAX)
        return;
    mBuffer.requestBuffer(capacity + 1);
    if (mBuffer.empty())
        return;
    mBuffer.data()[0] = '\0';
    mBuffer.setString(text);
}

void IxoString::setText(const char* text)
{
    mBuffer.setString(text);
}

void IxoString::append(char c)
{
    const int32_t used = length();
    // The block is always at least capacity + 1 bytes, so a string below capacity has room.
    if (mBuffer.empty() || used >= mCapacity || used + 1 >= mBuffer.size())
        return;
    mBuffer.data()[used]     = static_cast<uint8_t>(c);
    mBuffer.data()[used + 1] = '\0';
}

void IxoString::removeLast()
{
    const int32_t used = length();
    if (used > 0)
        mBuffer.data()[used - 1] = '\0';
}

const char* IxoString::getText() const
{
    return mBuffer.empty() ? "" : reinterpret_cast<const char*>(mBuffer.data());
}

int32_t IxoString::length() const
{
    if (mBuffer.empty())
        return 0;
    return static_cast<int32_t>(
        strnlen(reinterpret_cast<const char*>(mBuffer.data()), static_cast<size_t>(mBuffer.size())));
}
