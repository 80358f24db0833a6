// IxoTween: a linear interpolation of one float over a duration, looping or not.
#pragma once

#include "engine/scene/IxoAnimation.h"

#include <cstdint>

// A started tween shows its from value at once and reaches its to value exactly on the frame its
// time runs out, calling its listener there; it clears running on the next frame and keeps
// writing to while enabled. A looping tween carries the overshoot into the next pass, wrapped
// into one duration however long the frame, and calls its listener once per frame that ends a
// pass. A duration of 0 or less finishes at once. The listener is held by reference, not owned.
class IxoTween : public IxoAnimation {
public:
    IxoTween(float* target, float duration, float from, float to, IxoObject* listener, int32_t eventId);
    ~IxoTween() override;

    float step(float dt, float current) override;
    void  onStart() override;
    void  onStop() override;

    bool isRunning() const { return mRunning; }
    void setStartValue(float value) { mFrom = value; }
    void setEndValue(float value) { mTo = value; }

    float      mDuration;
    float      mFrom;
    float      mTo;
    float      mRemaining = 0.0f;
    IxoObject* mListener  = nullptr;
    int32_t    mEventId;
    bool       mRunning = false;
    bool       mLooping = false;

protected:
    void setLooping(bool looping) override { mLooping = looping; }
};
