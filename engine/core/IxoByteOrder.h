// IxoByteOrder: the host's byte order and reversal of data written on the other one.
#pragma once

#include <bit>

static_assert(std::endian::native == std::endian::little, "the engine assumes a little-endian host");

// False: the host is little-endian.
bool isBigEndian();

// Count 2: the two bytes change places. Count 4 or more: each whole 4-byte word from the start has
// its bytes reversed and the trailing bytes stay. Counts 0, 1 and 3 (and a null buffer): nothing.
void swapByteOrder(void* buffer, int count);
