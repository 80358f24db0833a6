// qeFlagMask: the 32-flag-byte masks of rule records.
#pragma once

#include "rules/format/KorPloInputStream.h"

#include <cstdint>

// A mask is written as 32 flag bytes, byte n setting bit n.
constexpr int kFlagMaskBits = 32;

inline uint32_t qeReadFlagMask(KorPloInputStream& in)
{
    uint32_t mask = 0;
    for (int n = 0; n < kFlagMaskBits; ++n)
        if (in.readBool())
            mask |= 1u << n;
    return mask;
}
