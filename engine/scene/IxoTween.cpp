// IxoTween: a linear interpolation of one float over a duration, looping or not.
#include "engine/scene/IxoTween.h"

#include <cmath>

IxoTween::IxoTween(float* target, float duration, float from, float to, IxoObject* listener, int32_t eventId)
    : IxoAnimation(target), mDuration(duration), mFrom(from), mTo(to), mEventId(eventId)
{
    IxoRef::assign(listener, &mListener);
}

IxoTween::~IxoTween()
{
    IxoRef::clear(&mListener);
}

void IxoTween::onStart()
{
    mRunning   = true;
    mRemaining = mDuration;
    mLooping   = false;
}

void IxoTween::onStop()
{
    mRemaining = 0.0f;
}

float IxoTween::step(float dt, float /*current*/)
{
    if (mRemaining <= 0.0f || mDuration <= 0.0f) {
        mRunning = false;
        return mTo;
    }
    mRemaining -= dt;
    if (mRemaining <= 0.0f) {
        if (mLooping) {
            // A frame longer than the duration must not end the loop: wrap into (0, duration].
            float wrapped = std::fmod(mRemaining, mDuration);
            if (wrapped <= 0.0f)
                wrapped += mDuration;
            mRemaining = wrapped;
        } else {
            mRemaining = 0.0f;
        }
        if (mListener != nullptr)
            mListener->command(mEventId);
    }
    return mTo + (mFrom - mTo) * mRemaining / mDuration;
}
