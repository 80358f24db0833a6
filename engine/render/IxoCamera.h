// IxoCamera: the projection of a view, and the orthographic camera every screen uses.
#pragma once

#include "engine/core/IxoObject.h"

#include <cstdint>

// Apply sets the depth test, loads the projection and leaves the model-view matrix current for
// the entities. The model-view matrix itself is never reset: balanced pushes keep it as the
// context began.
class IxoCamera : public IxoObject {
public:
    static constexpr int32_t kDepthTestOn = 256;

    explicit IxoCamera(bool depthTest);

    virtual void update(float dt);
    virtual void applyProjection() = 0;

    void apply();

    int32_t mDepthTest; // kDepthTestOn or 0
};

// Maps the rectangle {x, y, width, height} of scene units onto the viewport; (-1, -1, 2, 2) at
// construction. The game's screens use (0, 0, 484, 508): one unit per pixel, origin lower left.
class IxoOrthoCamera : public IxoCamera {
public:
    IxoOrthoCamera();

    void applyProjection() override;
    void setRect(int32_t x, int32_t y, int32_t width, int32_t height);

    int32_t mX = -1, mY = -1, mWidth = 2, mHeight = 2;
};
