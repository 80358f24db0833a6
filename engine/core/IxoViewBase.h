// IxoViewBase: what a screen needs of one of its views.
#pragma once

#include "engine/core/IxoObject.h"

// A view (viewport, camera and scene tree) lives in the render layer; the screen only updates
// and draws its views in order, and deletes them with itself.
class IxoViewBase : public IxoObject {
public:
    IxoViewBase() : IxoObject(0) {}

    virtual void update(float dt);
    virtual void draw();
};
