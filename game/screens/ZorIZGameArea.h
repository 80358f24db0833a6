// ZorIZGameArea: the size of the game area, the window's client area and every screen's scene.
#pragma once

#include <cstdint>

// One unit a pixel, origin lower left.
constexpr int32_t kZorIZAreaWidth  = 484;
constexpr int32_t kZorIZAreaHeight = 508;
