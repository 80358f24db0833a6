// IxoViewport: the window rectangle a view draws into.
#pragma once

#include "engine/core/IxoObject.h"

#include <cstdint>

class IxoViewport : public IxoObject {
public:
    IxoViewport(int32_t x, int32_t y, int32_t width, int32_t height);

    void apply();

    int32_t mX, mY, mWidth, mHeight; // window pixels
};
