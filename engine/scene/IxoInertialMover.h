// IxoInertialMover: moves one float with a velocity and a constant acceleration.
#pragma once

#include "engine/scene/IxoAnimation.h"

// A Verlet-style integrator that keeps its own value and overwrites the target every step.
// Start and stop bring it to rest at the target's value, so owners start it first and then set
// the velocity and the acceleration.
class IxoInertialMover : public IxoAnimation {
public:
    IxoInertialMover(float* target, float acceleration);

    float step(float dt, float current) override;
    void  onStart() override;
    void  onStop() override;

    // The next step moves by velocity units per second.
    void setVelocity(float velocity);

    float mPrevious;
    float mCurrent;
    float mAcceleration; // units per second squared
    float mPreviousStepLength = 0.0f;

private:
    void rest();
};
