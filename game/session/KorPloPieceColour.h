// KorPloPieceColour: the colour of each piece type, also the colour of each level.
#pragma once

#include <cstdint>

struct KorPloColour {
    float r                                     = 0.0f;
    float g                                     = 0.0f;
    float b                                     = 0.0f;
    bool  operator==(const KorPloColour&) const = default;
};

constexpr int32_t kKorPloPieceColourCount = 7;

// Types 0..6; any other type is taken modulo 7 (a negative one from its absolute value).
inline KorPloColour getPieceColour(int32_t type)
{
    static constexpr KorPloColour kColours[kKorPloPieceColourCount] = {
        {0.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.0f},
        {1.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.5f},
    };
    const int32_t k = type % kKorPloPieceColourCount;
    return kColours[k < 0 ? -k : k];
}
