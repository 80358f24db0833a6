// IxoByteOrder: the host's byte order and reversal of data written on the other one.
#include "engine/core/IxoByteOrder.h"

#include <cstdint>
#include <utility>

bool isBigEndian()
{
    return false;
}

void swapByteOrder(void* buffer, int count)
{
    if (buffer == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (count == 2) {
        std::swap(bytes[0], bytes[1]);
        return;
    }
    for (int word = 0; word < count / 4; ++word) {
        uint8_t* w = bytes + word * 4;
        std::swap(w[0], w[3]);
        std::swap(w[1], w[2]);
    }
}
