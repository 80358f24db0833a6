// IxoAnimation: the base of everything that drives one float over time.
#include "engine/scene/IxoAnimation.h"

// Runs the subclass's step on the float behind mTarget. apply does so while enabled; start and
// stop call their hook first, then write with a step of zero seconds.
IxoAnimation::IxoAnimation(float* target) : IxoObject(0), mTarget(target) {}

IxoAnimation::~IxoAnimation() = default;

void IxoAnimation::onStart() {}

void IxoAnimation::onStop() {}

void IxoAnimation::setLooping(bool /*looping*/) {}

void IxoAnimation::writeStep(float dt)
{
    if (mTarget != nullptr)
        *mTarget = step(dt, *mTarget);
    else
        step(dt, 0.0f);
}

void IxoAnimation::apply(float dt)
{
    if (mEnabled)
        writeStep(dt);
}

void IxoAnimation::start()
{
    mEnabled = true;
    onStart();
    if (mEnabled)
        writeStep(0.0f);
}

void IxoAnimation::stop()
{
    // Switched on even for a disabled animation, so that the end value is written; onStop can
    // prevent this by clearing the flag.
    mEnabled = true;
    onStop();
    if (mEnabled)
        writeStep(0.0f);
    mEnabled = false;
}

void IxoAnimation::startLooping()
{
    start();
    setLooping(true);
}
