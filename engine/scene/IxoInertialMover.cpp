// IxoInertialMover: moves one float with a velocity and a constant acceleration.
#include "engine/scene/IxoInertialMover.h"

// Moves a float by Verlet integration: velocity is kept as the gap between mPrevious and mCurrent,
// covered in mPreviousStepLength seconds. Starting and stopping reread the target and drop that
// velocity; step ignores the target's present value.
IxoInertialMover::IxoInertialMover(float* target, float acceleration)
    : IxoAnimation(target), mPrevious(target != nullptr ? *target : 0.0f), mCurrent(mPrevious),
      mAcceleration(acceleration)
{
}

void IxoInertialMover::rest()
{
    mPreviousStepLength = 0.0f;
    mCurrent            = mTarget != nullptr ? *mTarget : 0.0f;
    mPrevious           = mCurrent;
}

void IxoInertialMover::onStart()
{
    rest();
}

void IxoInertialMover::onStop()
{
    rest();
}

void IxoInertialMover::setVelocity(float velocity)
{
    // Stored as a gap covered in one second. Set it after start, which would clear it.
    mPrevious           = mCurrent - velocity;
    mPreviousStepLength = 1.0f;
}

float IxoInertialMover::step(float dt, float /*current*/)
{
    if (mPreviousStepLength == 0.0f)
        mPreviousStepLength = dt;
    const float ratio   = mPreviousStepLength != 0.0f ? dt / mPreviousStepLength : 0.0f;
    // The gap is rescaled to the new step: 10 over 1 second with dt = 0.5 adds 5.
    const float next    = (mCurrent - mPrevious) * ratio + mCurrent + (dt * dt) * mAcceleration;
    mPrevious           = mCurrent;
    mCurrent            = next;
    mPreviousStepLength = dt;
    return next;
}
