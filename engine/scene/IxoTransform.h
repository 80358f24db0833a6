// IxoTransform: an entity's position, scale and rotation relative to its parent.
#pragma once

#include "engine/core/IxoObject.h"

// Owners and animations write the floats directly; the has-flags follow them at every apply.
// An identity transform sends nothing to OpenGL.
class IxoTransform : public IxoObject {
public:
    IxoTransform();

    // Pushes the model-view matrix and applies translate, rotate x, y, z, then scale; the extra
    // z angle joins the z rotation for this apply only.
    void apply();
    // Pops what apply pushed.
    void undo();

    bool  mHasTranslation = false;
    float mTranslation[3] = {0.0f, 0.0f, 0.0f};
    bool  mHasScale       = false;
    float mScale[3]       = {1.0f, 1.0f, 1.0f};
    bool  mHasRotation    = false;
    float mRotation[3]    = {0.0f, 0.0f, 0.0f}; // degrees about x, y, z
    float mExtraZAngle    = 0.0f;
    bool  mPushed         = false;
};
